/*
 * Connects the mobile preview commands to the Expo operations. Handlers decode the workspace and
 * project folders, pass them on with the shared MobilePreviewState, and answer the operation's
 * JSON or its error text. Commands of the same shape share one coroutine: on_project takes the
 * operation as a function pointer, and restart_expo takes the cache flag. The setup check stands
 * apart, as it needs neither a project nor the state.
 */
#include "commands/mobile_preview.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "commands/record_args.h"
#include "mobile_preview/expo_runner.h"
#include "mobile_preview/setup_check.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
using State = std::shared_ptr<MobilePreviewState>;

/// The two arguments every server command names.
struct ProjectArgs {
  std::string workspace_path;
  std::string project_root;

  static constexpr std::string_view json_name = "ProjectArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspacePath", &ProjectArgs::workspace_path),
                           json::field("projectRoot", &ProjectArgs::project_root));
  }
};

// A record of its own rather than an extension of ProjectArgs, so json_fields lists the four keys
// in reading order and the members can be unpacked by a structured binding.
struct StartArgs {
  std::string workspace_path;
  std::string project_root;
  // The one key a caller may leave out: read_record_args reads a std::optional member through
  // CommandArgs::optional.
  std::optional<std::uint16_t> preferred_port;
  // The initial value does not make the key optional. As a plain bool it is read through required,
  // so a call without clearCache is rejected.
  bool clear_cache = false;

  static constexpr std::string_view json_name = "StartArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspacePath", &StartArgs::workspace_path),
                           json::field("projectRoot", &StartArgs::project_root),
                           json::field("preferredPort", &StartArgs::preferred_port),
                           json::field("clearCache", &StartArgs::clear_cache));
  }
};

// Shared by start and restart, so the page gets the same JSON shape from both.
Answer started_answer(Result<mobile_preview::StartedServer> started) {
  if (!started) {
    return Err{std::move(started).error()};
  }
  return mobile_preview::started_json(started.value());
}

awaitable<Answer> start_expo(State state, CommandRequest request) {
  auto args = read_record_args<StartArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // Binds in member order; workspace and root are both strings, so a change of order in StartArgs
  // would swap them without a compile error.
  auto& [workspace, root, preferred, clear] = args.value();
  co_return started_answer(co_await mobile_preview::start_expo(
      std::move(state), request.runtime, std::move(workspace), std::move(root), preferred, clear));
}

// The flag comes from the table row, not from the page, so the page sends only the two project
// keys.
awaitable<Answer> restart_expo(State state, bool clear_cache, CommandRequest request) {
  auto args = read_record_args<ProjectArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  co_return started_answer(co_await mobile_preview::restart_expo(
      std::move(state), request.runtime, std::move(args.value().workspace_path),
      std::move(args.value().project_root), clear_cache));
}

/// A command over one project whose answer the operation gives whole.
using ProjectOperation = awaitable<Result<nlohmann::ordered_json>> (*)(State, std::string,
                                                                       std::string);

// The operation's result type is the same as Answer, so its value or error passes through
// unchanged.
awaitable<Answer> on_project(State state, ProjectOperation operation, CommandRequest request) {
  auto args = read_record_args<ProjectArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  co_return co_await operation(std::move(state), std::move(args.value().workspace_path),
                               std::move(args.value().project_root));
}

awaitable<Answer> check_setup(CommandRequest request) {
  auto workspace = request.args.required<std::string>("workspacePath");
  if (!workspace) {
    co_return Err{std::move(workspace).error()};
  }
  co_return co_await mobile_preview::check_mobile_preview_setup(
      std::move(workspace).value(), request.runtime.blocking_executor());
}

// The lambda copies state for each call instead of moving it, since the stored handler serves
// later calls too. The copy moves on into the operation, which then shares ownership.
TaskHandler project_command(const State& state, ProjectOperation operation) {
  return [state, operation](CommandRequest request) {
    return on_project(state, operation, std::move(request));
  };
}

TaskHandler restart_command(const State& state, bool clear_cache) {
  return [state, clear_cache](CommandRequest request) {
    return restart_expo(state, clear_cache, std::move(request));
  };
}

}  // namespace

std::vector<CommandEntry> mobile_preview_commands(const State& state) {
  // The restart and clear-cache rows run the same coroutine and differ only in the flag.
  // check_setup captures nothing, so it is stored directly as a function.
  return {
      {"mobile_preview_check_setup", TaskHandler(check_setup)},
      {"mobile_preview_start_expo", TaskHandler([state](CommandRequest request) {
         return start_expo(state, std::move(request));
       })},
      {"mobile_preview_stop_expo", project_command(state, mobile_preview::stop_expo)},
      {"mobile_preview_status", project_command(state, mobile_preview::expo_status)},
      {"mobile_preview_reload", project_command(state, mobile_preview::reload_expo)},
      {"mobile_preview_restart", restart_command(state, false)},
      {"mobile_preview_clear_cache", restart_command(state, true)},
  };
}

}  // namespace qv::commands
