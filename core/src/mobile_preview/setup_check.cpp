/*
 * Gathers what a preview needs from a workspace and answers with one JSON object.
 * check_mobile_preview_setup resolves the workspace, searches it for projects, probes node and npx
 * together, and then looks for the Expo executable of the first project found. That last step
 * needs the search result, so it cannot be moved ahead. A tool that is missing, fails or takes too
 * long becomes a ToolingProbe with an error text inside the answer, while a workspace path that
 * cannot be resolved fails the whole command.
 */
#include "mobile_preview/setup_check.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "mobile_preview/expo_launch.h"
#include "mobile_preview/project_root.h"
#include "platform/process.h"
#include "support/os_error.h"
#include "support/run_blocking.h"
#include "support/utf8_text.h"

namespace qv::mobile_preview {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// As the platform writes a status: "exit status: 1", "signal: 9 (SIGKILL)".
std::string status_words(const ExitStatus& status) {
  // A status without an exit code must hold a signal, since the signal is read below without a
  // test.
  if (status.code) {
    return fmt::format("exit status: {}", *status.code);
  }
  // The abbreviation comes without its prefix ("KILL" for 9), and is null for a signal that has no
  // name.
  const char* name = sigabbrev_np(*status.signal);
  return name != nullptr ? fmt::format("signal: {} (SIG{})", *status.signal, name)
                         : fmt::format("signal: {}", *status.signal);
}

ToolingProbe probe_result(const std::string& program, const ProcessOutput& output) {
  // Only the exit status decides availability: a tool that succeeds but prints nothing is
  // available without a version. "v20.1.0\n" on the output is trimmed to "v20.1.0".
  if (output.status.success()) {
    std::string version(trim_unicode_whitespace(lossy_utf8(output.stdout_text)));
    ToolingProbe probe;
    probe.available = true;
    if (!version.empty()) {
      probe.version = std::move(version);
    }
    return probe;
  }
  std::string error(trim_unicode_whitespace(lossy_utf8(output.stderr_text)));
  // A tool that failed silently still needs a reason, so its status takes the place of the missing
  // text.
  if (error.empty()) {
    error = fmt::format("{} exited with status {}", program, status_words(output.status));
  }
  return unavailable(std::move(error));
}

asio::awaitable<ProcessOutput> run_to_end(Process& process) {
  using namespace asio::experimental::awaitable_operators;
  ProcessOutput output;
  // Both pipes are drained at the same time. Reading one to its end first could hang, with the
  // child blocked on writing to the other once that pipe is full.
  std::tie(output.stdout_text, output.stderr_text) =
      co_await (read_to_end(process.stdout_pipe()) && read_to_end(process.stderr_pipe()));
  output.status = co_await process.wait();
  co_return output;
}

Json probe_json(const ToolingProbe& probe) {
  // Absent fields are left out here, whereas candidate_json writes null for a missing packageName.
  Json json{{"available", probe.available}};
  if (probe.version) {
    json["version"] = *probe.version;
  }
  if (probe.error) {
    json["error"] = *probe.error;
  }
  return json;
}

Json candidate_json(const ProjectCandidate& candidate) {
  return Json{{"root", candidate.root},
              {"packageName", candidate.package_name ? Json(*candidate.package_name) : Json()},
              {"hasExpo", candidate.has_expo},
              {"hasExpoRouter", candidate.has_expo_router},
              {"hasReactNativeWeb", candidate.has_react_native_web},
              {"hasNodeModules", candidate.has_node_modules},
              {"hasLockfile", candidate.has_lockfile}};
}

std::optional<std::string> installed_version(const fs::path& package_folder) {
  std::ifstream file(package_folder / "package.json", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto package = nlohmann::json::parse(text.view(), nullptr, false);
  // The order of these tests matters: indexing with a key is valid only on an object, and on a
  // missing key it would insert a null. A file that could not be read leaves empty text, which the
  // parser has already discarded.
  if (!file || package.is_discarded() || !package.is_object() || !package.contains("version") ||
      !package["version"].is_string()) {
    return std::nullopt;
  }
  return package["version"].get<std::string>();
}

}  // namespace

ToolingProbe unavailable(std::string error) {
  ToolingProbe probe;
  probe.error = std::move(error);
  return probe;
}

asio::awaitable<ToolingProbe> probe_tool_version(std::string program, std::vector<std::string> args,
                                                 std::chrono::steady_clock::duration limit) {
  using namespace asio::experimental::awaitable_operators;
  const auto executor = co_await asio::this_coro::executor;
  ProcessOptions options;
  // Copied rather than moved, because the messages below still name the program.
  options.program = program;
  options.args = std::move(args);
  options.environment = inherited_environment();
  // A group of its own lets the processes the tool starts be ended along with it.
  options.new_process_group = true;
  auto spawned = Process::spawn(executor, options);
  if (!spawned) {
    co_return unavailable(fmt::format("{} not found: {}", program, os_error_text(spawned.error())));
  }
  // The reference points into spawned, which must therefore stay alive until the coroutine ends.
  Process& process = *spawned.value();
  asio::steady_timer timer(executor, limit);
  // Whichever finishes first cancels the other. The index follows the operands: 0 is the collected
  // output, 1 is the timer, so the limit covers reading the output as well as the exit.
  auto first = co_await (run_to_end(process) || timer.async_wait(asio::use_awaitable));
  if (first.index() == 1) {
    // The process goes with its handle, and whatever it started with it.
    co_return unavailable(fmt::format("{} version probe timed out", program));
  }
  co_return probe_result(program, std::get<0>(first));
}

ToolingProbe probe_expo_cli(const fs::path& workspace_root,
                            const std::optional<std::string>& selected_root) {
  if (!selected_root) {
    return unavailable("no Expo project candidate found");
  }
  const auto executable = find_workspace_expo_bin(workspace_root, fs::path(*selected_root));
  if (!executable) {
    return unavailable("workspace-local expo binary was not found");
  }
  // node_modules/.bin/expo -> node_modules/expo
  const fs::path package = executable->parent_path().parent_path() / "expo";
  // Finding the executable is enough for available; an unreadable package.json beside it only
  // leaves the version empty.
  ToolingProbe probe;
  probe.available = true;
  probe.version = installed_version(package);
  return probe;
}

asio::awaitable<Result<Json>> check_mobile_preview_setup(
    std::string workspace_path, asio::any_io_executor blocking,
    std::chrono::steady_clock::duration limit) {
  using namespace asio::experimental::awaitable_operators;
  std::error_code error;
  // The project roots are built by appending folder names to this canonical path, which is what
  // lets probe_expo_cli find them below it with lies_within.
  const fs::path root = fs::canonical(workspace_path, error);
  if (error) {
    co_return err("workspace path is not accessible: " + os_error_text(error));
  }
  auto discover = [root] { return discover_expo_projects(root); };
  // The directory walk blocks, so it runs on the blocking executor and this coroutine's own thread
  // stays free for other work.
  const auto candidates = co_await run_blocking(blocking, discover);
  // Both at once; built before the co_await, which must hold no braced temporaries (g++ 12).
  auto node_probe = probe_tool_version("node", version_probe_args(), limit);
  auto npx_probe = probe_tool_version("npx", version_probe_args(), limit);
  // Creating the two awaitables above ran nothing yet; they start here, side by side. With a limit
  // of 4 seconds each, two hanging tools cost about 4 seconds, not 8.
  auto [node, npx] = co_await (std::move(node_probe) && std::move(npx_probe));
  // The candidates come sorted by root, so the same set of projects gives the same selection.
  const std::optional<std::string> selected =
      candidates.empty() ? std::nullopt : std::optional<std::string>(candidates.front().root);
  auto look_for_expo = [root, selected] { return probe_expo_cli(root, selected); };
  const auto expo = co_await run_blocking(blocking, look_for_expo);
  Json listed = Json::array();
  for (const auto& candidate : candidates) {
    listed.push_back(candidate_json(candidate));
  }
  co_return Json{
      {"workspaceRoot", path_text(root)}, {"node", probe_json(node)},
      {"npx", probe_json(npx)},           {"expoCli", probe_json(expo)},
      {"candidates", std::move(listed)},  {"selected", selected ? Json(*selected) : Json()}};
}

}  // namespace qv::mobile_preview
