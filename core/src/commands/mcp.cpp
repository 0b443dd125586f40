/*
 * Runs the MCP commands over one shared McpRuntimeState. Each handler reads its arguments, rejects
 * the call with the first argument error, and otherwise awaits the operation of the mcp namespace.
 * Those operations take the state by reference, so the shared_ptr in each handler's coroutine
 * frame keeps it alive until the call ends.
 */
#include "commands/mcp.h"

#include <string>
#include <utility>

#include "commands/record_args.h"
#include "support/json_decoder.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
using State = std::shared_ptr<McpRuntimeState>;

// The keys are read in json_fields order: a call lacking both serverId and toolName is rejected
// for serverId.
struct McpExecuteToolArgs {
  std::string server_id;
  std::string tool_name;
  // Not a std::optional, so read_record_args requires the key even for a tool that takes no
  // arguments.
  nlohmann::json args;

  static constexpr std::string_view json_name = "McpExecuteToolArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("serverId", &McpExecuteToolArgs::server_id),
                           json::field("toolName", &McpExecuteToolArgs::tool_name),
                           json::field("args", &McpExecuteToolArgs::args));
  }
};

// The whole configuration is one object under "config", unlike mcp_execute_tool, whose fields are
// separate top-level keys.
awaitable<Answer> mcp_start_server(State state, CommandRequest request) {
  auto config = request.args.required<mcp::McpServerConfig>("config");
  if (!config) {
    co_return Err{std::move(config).error()};
  }
  auto started = co_await mcp::mcp_start_server(*state, std::move(config).value());
  if (!started) {
    co_return Err{std::move(started).error()};
  }
  co_return Answer(std::move(started).value());
}

awaitable<Answer> mcp_execute_tool(State state, CommandRequest request) {
  auto call = read_record_args<McpExecuteToolArgs>(request.args);
  if (!call) {
    co_return Err{std::move(call).error()};
  }
  // Binds by position. server_id and tool_name are both strings, so reordering the record's
  // members would still compile and pass them swapped.
  auto& [server_id, tool_name, args] = call.value();
  auto result = co_await mcp::mcp_execute_tool(*state, std::move(server_id), std::move(tool_name),
                                               std::move(args));
  if (!result) {
    co_return Err{std::move(result).error()};
  }
  co_return Answer(nlohmann::ordered_json(std::move(result).value()));
}

// The only rejection made here is for a bad serverId; once the stop has been awaited the answer is
// null.
awaitable<Answer> mcp_stop_server(State state, CommandRequest request) {
  auto server_id = request.args.required<std::string>("serverId");
  if (!server_id) {
    co_return Err{std::move(server_id).error()};
  }
  co_await mcp::stop_mcp_server(*state, std::move(server_id).value());
  co_return Answer(nullptr);
}

}  // namespace

std::vector<CommandEntry> mcp_commands(const State& state) {
  return {
      {"mcp_start_server", TaskHandler([state](CommandRequest request) {
         return mcp_start_server(state, std::move(request));
       })},
      {"mcp_execute_tool", TaskHandler([state](CommandRequest request) {
         return mcp_execute_tool(state, std::move(request));
       })},
      {"mcp_stop_server", TaskHandler([state](CommandRequest request) {
         return mcp_stop_server(state, std::move(request));
       })},
  };
}

}  // namespace qv::commands
