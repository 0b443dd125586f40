#pragma once

#include "shell/ipc.h"
#include "support/call_args.h"

namespace qv::shell {

/// A plugin command's arguments, read key by key; a missing required key reads
/// "missing field `<key>`".
class PluginArgs : public CallArgs {
 public:
  explicit PluginArgs(const CommandCall& call)
      : CallArgs(call.name, call.args, MissingKeyText::field) {}
};

using qv::first_failure;

}  // namespace qv::shell
