#include "commands/tools.h"

#include <string>
#include <utility>

#include "commands/record_args.h"
#include "support/json_decoder.h"
#include "support/tool_result.h"
#include "tools/tool_dispatcher.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;

struct ExecToolArgs {
  /// Required of the page, not used here.
  std::string request_id;
  std::string workspace;
  std::string name;
  json::Value args;

  static constexpr std::string_view json_name = "ExecToolArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("requestId", &ExecToolArgs::request_id),
                           json::field("workspace", &ExecToolArgs::workspace),
                           json::field("name", &ExecToolArgs::name),
                           json::field("args", &ExecToolArgs::args));
  }
};

// A tool run is blocking work for its whole length, so it goes to the blocking pool; the call
// is answered when the run has ended. Once the arguments are read, failures travel inside the
// envelope and the call always resolves.
awaitable<Answer> exec_tool(CommandRequest request) {
  auto decoded = read_record_args<ExecToolArgs>(request.args);
  if (!decoded) {
    co_return Err{std::move(decoded).error()};
  }
  // The run borrows the arguments from this frame, which outlives the awaited run; a lambda
  // owning strings is destroyed twice by g++ 12's coroutine lowering inside co_spawn.
  const ExecToolArgs& call = decoded.value();
  ToolExecResult result = co_await request.runtime.run_blocking(
      [&call] { return tools::execute_tool(call.workspace, call.name, call.args); });
  co_return Answer(to_json(result));
}

}  // namespace

std::vector<CommandEntry> tool_commands() {
  return {
      {"exec_tool",
       TaskHandler([](CommandRequest request) { return exec_tool(std::move(request)); })},
  };
}

}  // namespace qv::commands
