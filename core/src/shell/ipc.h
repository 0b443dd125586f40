#pragma once

#include <functional>
#include <memory>
#include <string>

#include "support/call_args.h"

namespace qv::shell {

class PageOutbox;

/// One call from a page, admitted by the bridge.
struct CommandCall {
  std::string name;          // "workspace_open", or "plugin:<plugin>|<command>"
  CallPayload args;          // a JSON object, parsed once when the call arrived
  std::string window_label;  // the calling window
  /// The calling page: channels passed in the arguments write back to it.
  std::shared_ptr<PageOutbox> page;
};

/// The one answer to a call: a JSON value or an error text. Copyable; the first answer wins and
/// later ones are ignored. Callable from any thread. If every copy is destroyed unanswered, the
/// call is rejected, so a page never waits for ever.
class Reply {
 public:
  /// Delivers the answer; `ok` tells a JSON value from an error text. Called exactly once, on
  /// the thread that answered.
  using Deliver = std::function<void(bool ok, std::string text)>;

  explicit Reply(Deliver deliver);

  void resolve(std::string value_json) const;
  void reject(std::string message) const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

/// Receives the program's own commands (everything that is not "plugin:..."). Start-up
/// installs the command dispatcher here.
using InvokeHandler = std::function<void(CommandCall call, Reply reply)>;

/// The rejection text for a command nobody handles.
std::string command_not_found(std::string_view name);

}  // namespace qv::shell
