#pragma once

// The bridge between the shell's IPC and the program's commands. The shell hands every call of
// a program command (one that is not the shell's or a plugin's own) to Dispatcher::dispatch:
//
//   dispatcher.dispatch({"workspace_read_file", R"({"workspace":"/w","path":"a.txt"})", "main"},
//                       [](qv::Result<std::string, std::string> answer) { ... });
//
// The reply receives the answer's JSON text or the rejection text, exactly once, on any thread
// (a task answers on a runtime worker): the shell posts it to the main loop itself.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command.h"
#include "support/call_args.h"
#include "support/result.h"
#include "support/runtime.h"

namespace qv::dispatch {

/// One page call of a program command.
struct CommandCall {
  std::string name;
  /// The arguments object: JSON text, or the document the page's call was parsed into.
  CallPayload payload;
  std::string window_label;
  /// Opens a channel argument to the calling page; empty where no page made the call.
  commands::OpenChannel open_channel = {};
};

/// The one answer of a call: the value's JSON text, or the rejection text.
using Reply = std::function<void(Result<std::string, std::string>)>;

/// Routes calls by exact name to the command table. Stateless beyond the table: it keeps no
/// record of running tasks, and calls are not ordered against each other.
class Dispatcher {
 public:
  /// runtime runs the task commands and must outlive every call.
  Dispatcher(Runtime& runtime, const std::vector<commands::CommandEntry>& table);

  /// Starts the call's command and answers through reply; false, without answering, when no
  /// command has that name. A command that runs now has answered when this returns.
  bool dispatch_command(CommandCall call, Reply reply);

  /// dispatch_command, rejecting an unknown name with "Command <name> not found".
  void dispatch(CommandCall call, const Reply& reply);

 private:
  using Handler = std::variant<commands::NowHandler, commands::TaskHandler>;

  Runtime& m_runtime;
  std::unordered_map<std::string_view, Handler> m_table;
};

}  // namespace qv::dispatch
