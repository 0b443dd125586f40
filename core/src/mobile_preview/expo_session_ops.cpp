// The commands that act on a registered server: stop, status and reload.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <string_view>
#include <utility>

#include "mobile_preview/expo_runner.h"
#include "mobile_preview/project_root.h"
#include "support/os_error.h"

namespace qv::mobile_preview {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// The bundler's key for reloading the app.
constexpr std::string_view kReloadKeys = "r\n";

// Leaves port and pid out altogether instead of sending them as null. Stop and status share this
// answer.
nlohmann::ordered_json not_running(const std::string& root_text) {
  return nlohmann::ordered_json{{"projectRoot", root_text},
                                {"running", false},
                                {"recentLogLines", nlohmann::ordered_json::array()}};
}

// A reload that could not be delivered is still a successful answer, not an Err; "attempted" tells
// whether a write was tried.
nlohmann::ordered_json soft_failure(bool attempted, std::string reason) {
  return nlohmann::ordered_json{
      {"attempted", attempted}, {"viaStdin", false}, {"softFailureReason", std::move(reason)}};
}

// Gives null both for an unknown project and for a start under way. The returned pointer shares
// ownership, so the session stays valid after the lock is gone, even if a stop takes it meanwhile.
asio::awaitable<ExpoSlot> find_session(MobilePreviewState& state, const fs::path& root) {
  auto sessions = co_await state.sessions.lock();
  const auto entry = sessions->find(root);
  co_return entry == sessions->end() ? nullptr : entry->second;
}

}  // namespace

asio::awaitable<ExpoSlot> take_running_session(MobilePreviewState& state, const fs::path& root) {
  auto sessions = co_await state.sessions.lock();
  const auto entry = sessions->find(root);
  // An empty entry is the reservation of a start under way; erasing it would let a second start
  // run beside the first.
  if (entry == sessions->end() || !entry->second) {
    co_return nullptr;
  }
  auto taken = std::move(entry->second);
  sessions->erase(entry);
  co_return taken;
}

asio::awaitable<Result<nlohmann::ordered_json>> stop_expo(std::shared_ptr<MobilePreviewState> state,
                                                          std::string workspace,
                                                          std::string project_root) {
  auto root = resolve_project_root(workspace, project_root);
  if (!root) {
    co_return Err{std::move(root).error()};
  }
  const std::string root_text = path_text(root.value());
  // Stopping a project that has no running server is no error: no event is sent, and the answer is
  // the same.
  if (const auto session = co_await take_running_session(*state, root.value())) {
    co_await stop_expo_process(*session, state->timings);
    emit_lifecycle(state->emit, server_event(root_text, "stopped", session->port, session->pid));
  }
  co_return not_running(root_text);
}

asio::awaitable<Result<nlohmann::ordered_json>> expo_status(
    std::shared_ptr<MobilePreviewState> state, std::string workspace, std::string project_root) {
  auto root = resolve_project_root(workspace, project_root);
  if (!root) {
    co_return Err{std::move(root).error()};
  }
  const std::string root_text = path_text(root.value());
  // Held until the function returns, because the session is read below through a reference into
  // the map's entry.
  auto sessions = co_await state->sessions.lock();
  const auto entry = sessions->find(root.value());
  if (entry == sessions->end() || !entry->second) {
    co_return not_running(root_text);
  }
  const ExpoSession& session = *entry->second;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  {
    // Taken while the map's lock is held. The pumps lock only the log buffer, never the map, so
    // the two orders cannot block each other.
    auto logs = co_await session.logs->lock();
    for (const auto& line : logs->lines) {
      lines.push_back(line);
    }
  }
  co_return nlohmann::ordered_json{{"projectRoot", root_text},
                                   {"running", true},
                                   {"port", session.port},
                                   {"pid", session.pid},
                                   {"recentLogLines", std::move(lines)}};
}

asio::awaitable<Result<nlohmann::ordered_json>> reload_expo(
    std::shared_ptr<MobilePreviewState> state, std::string workspace, std::string project_root) {
  auto root = resolve_project_root(workspace, project_root);
  if (!root) {
    co_return Err{std::move(root).error()};
  }
  const auto session = co_await find_session(*state, root.value());
  if (!session) {
    co_return soft_failure(false, "no active preview session");
  }
  // Kept during the whole write, so that two reloads do not mix and a stop cannot close the pipe
  // halfway through.
  auto input = co_await session->input->lock();
  // Empty after an earlier failed write, or when a stop emptied it after the session was looked up
  // above.
  if (!*input) {
    co_return soft_failure(false, "stdin not available; relying on Metro file watcher");
  }
  // The buffer points at a constant of static lifetime, so it outlives the suspended write.
  // as_tuple returns the error as a value instead of throwing it.
  auto [error, written] = co_await asio::async_write(**input, asio::buffer(kReloadKeys),
                                                     asio::as_tuple(asio::use_awaitable));
  if (error || written != kReloadKeys.size()) {
    // The pipe is of no further use: later reloads say so instead of trying again.
    input->reset();
    co_return soft_failure(true, "stdin write failed: " + os_error_text(error));
  }
  co_return nlohmann::ordered_json{{"attempted", true}, {"viaStdin", true}};
}

}  // namespace qv::mobile_preview
