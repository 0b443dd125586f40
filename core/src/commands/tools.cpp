#include "commands/tools.h"

#include <string>
#include <utility>

#include "support/json_decoder.h"
#include "support/tool_result.h"
#include "tools/tool_dispatcher.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;

// A tool run is blocking work for its whole length, so it goes to the blocking pool; the call
// is answered when the run has ended. Once the arguments are read, failures travel inside the
// envelope and the call always resolves.
awaitable<Answer> exec_tool(CommandRequest request) {
  auto request_id = request.args.required<std::string>("requestId");
  if (!request_id) {
    co_return Err{std::move(request_id).error()};
  }
  auto workspace = request.args.required<std::string>("workspace");
  if (!workspace) {
    co_return Err{std::move(workspace).error()};
  }
  auto name = request.args.required<std::string>("name");
  if (!name) {
    co_return Err{std::move(name).error()};
  }
  auto args = request.args.required<json::Value>("args");
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // The run borrows the arguments from this frame, which outlives the awaited run; a lambda
  // owning strings is destroyed twice by g++ 12's coroutine lowering inside co_spawn.
  const std::string& workspace_text = workspace.value();
  const std::string& tool_name = name.value();
  const json::Value& tool_args = args.value();
  ToolExecResult result =
      co_await request.runtime.run_blocking([&workspace_text, &tool_name, &tool_args] {
        return tools::execute_tool(workspace_text, tool_name, tool_args);
      });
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
