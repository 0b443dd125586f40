#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/call_args.h"

namespace qv::commands {

/// A program command's arguments, read key by key in the command's reading order; a missing
/// required key reads "command <command> missing required key <key>".
class CommandArgs : public CallArgs {
 public:
  CommandArgs(std::string command, CallPayload payload)
      : CallArgs(std::move(command), std::move(payload), MissingKeyText::command_key) {}
  /// Arguments that only survey the keys the command reads (see CallArgs).
  CommandArgs(std::string command, std::shared_ptr<std::vector<ArgKey>> survey)
      : CallArgs(std::move(command), std::move(survey), MissingKeyText::command_key) {}
};

}  // namespace qv::commands
