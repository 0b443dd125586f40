#include "commands/tools.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "commands/record_args.h"
#include "support/json_decoder.h"
#include "support/tool_result.h"
#include "tools/shell_command.h"
#include "tools/tool_dispatcher.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;

struct ExecToolArgs {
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

struct CancelToolArgs {
  std::string request_id;

  static constexpr std::string_view json_name = "CancelToolArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("requestId", &CancelToolArgs::request_id));
  }
};

// Each piece of a command's output becomes one "tool-chunk" event for every page.
tools::ChunkSink chunk_events(const EmitEvent& emit_event, const std::string& request_id) {
  if (!emit_event) {
    return {};
  }
  return [emit_event, request_id](std::string_view stream, std::string text) {
    emit_event(
        "tool-chunk",
        nlohmann::json{{"data", std::move(text)}, {"requestId", request_id}, {"stream", stream}});
  };
}

// A shell command waits on its process without holding a thread, so it runs on the runtime
// itself; its output streams to the pages while it runs.
awaitable<ToolExecResult> run_shell(const ExecToolArgs& call, const ToolServices& services) {
  auto args = json::decode<tools::RunCommandArgs>(call.args);
  if (!args) {
    co_return ToolExecResult::failure(
        fmt::format("invalid args for {}: {}", call.name, args.error()));
  }
  co_return co_await tools::run_shell_command(call.workspace, std::move(args.value()),
                                              chunk_events(services.emit_event, call.request_id),
                                              call.request_id, *services.running_commands);
}

// Any other tool is blocking work for its whole length, so it goes to the blocking pool; the
// call is answered when the run has ended. Once the arguments are read, failures travel inside
// the envelope and the call always resolves.
awaitable<Answer> exec_tool(CommandRequest request, ToolServices services) {
  auto decoded = read_record_args<ExecToolArgs>(request.args);
  if (!decoded) {
    co_return Err{std::move(decoded).error()};
  }
  // The run borrows the arguments from this frame, which outlives the awaited run.
  const ExecToolArgs& call = decoded.value();
  if (tools::is_shell_tool(call.name)) {
    co_return Answer(to_json(co_await run_shell(call, services)));
  }
  ToolExecResult result = co_await request.runtime.run_blocking(
      [&call] { return tools::execute_tool(call.workspace, call.name, call.args); });
  co_return Answer(to_json(result));
}

awaitable<Answer> cancel_tool(CommandRequest request,
                              std::shared_ptr<tools::RunningCommands> running) {
  auto decoded = read_record_args<CancelToolArgs>(request.args);
  if (!decoded) {
    co_return Err{std::move(decoded).error()};
  }
  co_return Answer(to_json(running->cancel(decoded.value().request_id)));
}

}  // namespace

std::vector<CommandEntry> tool_commands(const ToolServices& services) {
  return {
      {"exec_tool", TaskHandler([services](CommandRequest request) {
         return exec_tool(std::move(request), services);
       })},
      {"cancel_tool", TaskHandler([running = services.running_commands](CommandRequest request) {
         return cancel_tool(std::move(request), running);
       })},
  };
}

}  // namespace qv::commands
