/*
 * Runs the life of a project's server around one map entry per project root. A start puts in an
 * empty entry as its reservation, launches the process with its two log pumps and its exit waiter,
 * then fills the entry with the session. Whoever takes the session out of the map, be it a stop, a
 * restart or the exit waiter, is the one that deals with it, so no two of them handle the same
 * session. The map's lock is released before a process is launched or stopped.
 */
#include "mobile_preview/expo_runner.h"

#include <csignal>
#include <utility>

#include "mobile_preview/expo_launch.h"
#include "mobile_preview/log_pump.h"
#include "mobile_preview/project_root.h"
#include "support/os_error.h"

namespace qv::mobile_preview {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

using Sessions = std::map<fs::path, ExpoSlot>;

// Clears the session from the state if it is still there; the session it cleared, if any.
asio::awaitable<ExpoSlot> remove_session(MobilePreviewState& state, const fs::path& root,
                                         const ExpoChild* child) {
  auto sessions = co_await state.sessions.lock();
  const auto entry = sessions->find(root);
  // Comparing the child protects a newer session: after a restart the same root holds another
  // child, and the old server's waiter must leave that entry alone.
  if (entry == sessions->end() || !entry->second || entry->second->child.get() != child) {
    co_return nullptr;
  }
  auto removed = std::move(entry->second);
  sessions->erase(entry);
  co_return removed;
}

// The exit waiter: the one task that waits for the server; reports its end once the start
// has registered it.
asio::awaitable<void> wait_expo_exit(std::shared_ptr<MobilePreviewState> state,
                                     std::shared_ptr<ExpoChild> child, fs::path root,
                                     std::string root_text) {
  const auto outcome = co_await child->watched.watch();
  co_await child->start_settled.wait();
  const auto removed = co_await remove_session(*state, root, child.get());
  LifecycleEvent event = server_event(std::move(root_text), "exited", std::nullopt, std::nullopt);
  // A stop or restart takes the session out before it signals the server, so the "exited" event
  // that follows carries no port or pid. They are filled in only when the server ended by itself.
  if (removed) {
    event.port = removed->port;
    event.pid = removed->pid;
  }
  if (!outcome) {
    event.phase = "error";
    event.message = "expo wait failed: " + os_error_text(outcome.error());
  } else if (outcome.value().code) {
    event.exit_code = *outcome.value().code;
  }
  emit_lifecycle(state->emit, event);
}

// Reserves the project for this start, so two starts never both run a server for it.
asio::awaitable<bool> reserve(MobilePreviewState& state, const fs::path& root) {
  auto sessions = co_await state.sessions.lock();
  // An existing entry is left untouched, be it a running session or another start's empty
  // reservation, and the answer is then false.
  co_return sessions->try_emplace(root, nullptr).second;
}

asio::awaitable<void> release_reservation(MobilePreviewState& state, const fs::path& root) {
  auto sessions = co_await state.sessions.lock();
  // Only an empty entry is erased, so a registered session cannot be lost here.
  if (const auto entry = sessions->find(root); entry != sessions->end() && !entry->second) {
    sessions->erase(entry);
  }
}

ProcessOptions expo_process(const fs::path& executable, const fs::path& root, std::uint16_t port,
                            bool clear_cache) {
  ProcessOptions options;
  options.program = executable.string();
  options.args = expo_start_args(port, clear_cache);
  options.environment = expo_environment(inherited_environment());
  options.working_dir = root.string();
  // A stop signals the whole group, which reaches processes the server has started itself; with a
  // group of its own, the signal does not hit this program.
  options.new_process_group = true;
  // The reload command writes its key to this pipe, and a stop closes it.
  options.stdin_mode = StdioMode::Pipe;
  return options;
}

// The root has been resolved and reserved by start_expo; the workspace is still the text the
// caller gave.
struct Launch {
  std::string workspace;
  fs::path root;
  std::optional<std::uint16_t> preferred;
  bool clear_cache = false;
};

// Everything of a start after the reservation: the port, the executable, the process, its
// pumps and waiter, the registration.
asio::awaitable<Result<StartedServer>> launch(std::shared_ptr<MobilePreviewState> state,
                                              Runtime& runtime, Launch launch) {
  auto port = choose_expo_port(launch.preferred);
  if (!port) {
    co_return Err{std::move(port).error()};
  }
  std::error_code error;
  fs::path workspace_root = fs::canonical(launch.workspace, error);
  // A workspace that cannot be made canonical is no failure yet: the path is used as given, and
  // the search for the executable decides.
  if (error) {
    workspace_root = launch.workspace;
  }
  const auto executable = find_workspace_expo_bin(workspace_root, launch.root);
  if (!executable) {
    co_return err("workspace-local expo binary was not found; run the project's install first");
  }
  auto spawned = Process::spawn(
      runtime.executor(), expo_process(*executable, launch.root, port.value(), launch.clear_cache));
  if (!spawned) {
    co_return err("failed to spawn expo: " + os_error_text(spawned.error()));
  }
  // The pipes and the pid are taken through this reference before the process object is handed to
  // ExpoChild below.
  auto& process = *spawned.value();
  auto session = std::make_shared<ExpoSession>();
  session->project_root = launch.root;
  session->project_root_text = path_text(launch.root);
  session->input = std::make_shared<AsyncMutex<std::optional<asio::writable_pipe>>>(
      std::move(process.stdin_pipe()));
  session->logs = std::make_shared<AsyncMutex<RecentLogBuffer>>();
  session->pid = static_cast<std::uint32_t>(process.pid());
  session->port = port.value();
  asio::readable_pipe out(std::move(process.stdout_pipe()));
  asio::readable_pipe errors(std::move(process.stderr_pipe()));
  session->child = std::make_shared<ExpoChild>(std::move(spawned).value());
  // The pumps start before the session is registered, so early output is captured too. They share
  // ownership of the log buffer and can go on reading after the session has left the map.
  runtime.spawn(pump_expo_log(state->emit, session->project_root_text, std::move(out),
                              session->logs, "stdout"),
                "expo stdout pump");
  runtime.spawn(pump_expo_log(state->emit, session->project_root_text, std::move(errors),
                              session->logs, "stderr"),
                "expo stderr pump");
  runtime.spawn(wait_expo_exit(state, session->child, launch.root, session->project_root_text),
                "expo exit waiter");
  {
    // The block ends the lock before the event is sent. Until this assignment the entry is the
    // empty reservation, which status reports as not running and a stop passes over.
    auto sessions = co_await state->sessions.lock();
    (*sessions)[launch.root] = session;
  }
  emit_lifecycle(state->emit,
                 server_event(session->project_root_text, "started", session->port, session->pid));
  // No path returns between spawning the waiter and this line, so a waiter that was started is
  // also released.
  session->child->start_settled.open();
  co_return StartedServer{session->project_root_text, session->port, session->pid};
}

}  // namespace

nlohmann::ordered_json started_json(const StartedServer& started) {
  return nlohmann::ordered_json{
      {"projectRoot", started.project_root}, {"port", started.port}, {"pid", started.pid}};
}

asio::awaitable<Result<StartedServer>> start_expo(std::shared_ptr<MobilePreviewState> state,
                                                  Runtime& runtime, std::string workspace,
                                                  std::string project_root,
                                                  std::optional<std::uint16_t> preferred,
                                                  bool clear_cache) {
  auto root = resolve_project_root(workspace, project_root);
  if (!root) {
    co_return Err{std::move(root).error()};
  }
  // From here on the empty entry belongs to this call, and a failed launch has to give it back.
  if (!co_await reserve(*state, root.value())) {
    co_return err("mobile preview is already running for this project");
  }
  Launch request{std::move(workspace), root.value(), preferred, clear_cache};
  auto started = co_await launch(state, runtime, std::move(request));
  // Without this, the empty entry would stay behind and every later start of the project would be
  // refused as already running. After a success the entry holds the session and stays.
  if (!started) {
    co_await release_reservation(*state, root.value());
  }
  co_return started;
}

asio::awaitable<Result<StartedServer>> restart_expo(std::shared_ptr<MobilePreviewState> state,
                                                    Runtime& runtime, std::string workspace,
                                                    std::string project_root, bool clear_cache) {
  // The root is needed here only to find the old session. start_expo resolves it again from the
  // same two texts, so they are not moved from before that call.
  auto root = resolve_project_root(workspace, project_root);
  if (!root) {
    co_return Err{std::move(root).error()};
  }
  std::optional<std::uint16_t> preferred;
  // When another start is under way nothing is taken, and start_expo below then answers that the
  // preview is already running.
  if (const auto old = co_await take_running_session(*state, root.value())) {
    co_await stop_expo_process(*old, state->timings);
    emit_lifecycle(state->emit,
                   server_event(old->project_root_text, "restarting", old->port, old->pid));
    // The old port came from choose_expo_port, so it passes the range check; if it is still busy,
    // the first free port of the range is used instead.
    preferred = old->port;
  }
  co_return co_await start_expo(std::move(state), runtime, std::move(workspace),
                                std::move(project_root), preferred, clear_cache);
}

asio::awaitable<void> stop_expo_process(const ExpoSession& session, const ExpoTimings& timings) {
  {
    // Waits for a reload that is still writing, as that holds the same lock. The block releases it
    // before the signals and the waits.
    auto input = co_await session.input->lock();
    input->reset();
  }
  WatchedProcess& watched = session.child->watched;
  (void)watched.process().kill_group_while_unreaped(SIGTERM);
  // With the default timings a stubborn server takes up to 4 seconds here and 2 more after the
  // kill. The result of the second wait is ignored, so the caller goes on after it either way.
  if (co_await watched.wait_ended(timings.stop_grace)) {
    co_return;
  }
  (void)watched.process().kill_group_while_unreaped(SIGKILL);
  (void)co_await watched.wait_ended(timings.kill_wait);
}

asio::awaitable<void> stop_all_expo(std::shared_ptr<MobilePreviewState> state) {
  Sessions taken;
  {
    auto sessions = co_await state->sessions.lock();
    // Starts under way keep their places and register when they are done.
    for (auto entry = sessions->begin(); entry != sessions->end();) {
      if (entry->second) {
        // The iterator steps on before its node is extracted; left on the node, it would follow it
        // into the other map.
        taken.insert(sessions->extract(entry++));
      } else {
        ++entry;
      }
    }
  }
  // The servers are stopped one after another, so the waits add up: three that ignore the polite
  // signal can take 3 x 6 = 18 seconds with the default timings.
  for (const auto& [root, session] : taken) {
    co_await stop_expo_process(*session, state->timings);
    emit_lifecycle(state->emit, server_event(session->project_root_text, "stopped", session->port,
                                             session->pid));
  }
}

}  // namespace qv::mobile_preview
