#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/json_decoder.h"
#include "support/tool_result.h"
#include "tools/running_commands.h"

namespace qv::tools {

/// The tool names whose calls run a shell command.
bool is_shell_tool(std::string_view name);

struct RunCommandArgs {
  std::string command;
  std::optional<std::string> working_dir;
  std::optional<std::uint64_t> timeout_ms;
  static constexpr std::string_view json_name = "RunCommandArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("command", &RunCommandArgs::command),
                           qv::json::field("working_dir", &RunCommandArgs::working_dir)
                               .alias("workingDir")
                               .alias("cwd"),
                           qv::json::field("timeout_ms", &RunCommandArgs::timeout_ms)
                               .alias("timeoutMs")
                               .alias("timeout"));
  }
};

/// Receives each piece of a command's output as it arrives: the stream ("stdout" or "stderr")
/// and at most 4096 bytes of it, lossily decoded.
using ChunkSink = std::function<void(std::string_view stream, std::string text)>;

/// Runs one of the agent's shell commands with /bin/sh -c in a workspace folder, in a process
/// group of its own, with a scrubbed environment and no input. Refused commands never start.
/// The run ends when the shell has exited and its output is closed, or at the time-out or a
/// cancellation, which kill the whole group; it answers {cancelled, durationMs, exitCode,
/// stderr, stderrTruncated, stdout, stdoutTruncated, timedOut}. A command that ran is a
/// success whatever its exit code. Registered under a non-empty request id while it runs.
boost::asio::awaitable<ToolExecResult> run_shell_command(std::string workspace, RunCommandArgs args,
                                                         ChunkSink sink, std::string request_id,
                                                         RunningCommands& registry);

}  // namespace qv::tools
