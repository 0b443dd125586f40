#pragma once

// The workspace's own Expo executable run as a web development server on a local port: one
// server per project, its log captured, its end noticed, stopped through its process group.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mobile_preview/expo_state.h"
#include "support/result.h"
#include "support/runtime.h"

namespace qv::mobile_preview {

/// What start, restart and clear-cache answer: {projectRoot, port, pid}.
struct StartedServer {
  std::string project_root;
  std::uint16_t port = 0;
  std::uint32_t pid = 0;
};
nlohmann::ordered_json started_json(const StartedServer& started);

/// Starts the project's server; the failure texts are the start command's rejections. Its log
/// pumps and exit waiter are tasks of runtime.
boost::asio::awaitable<Result<StartedServer>> start_expo(std::shared_ptr<MobilePreviewState> state,
                                                         Runtime& runtime, std::string workspace,
                                                         std::string project_root,
                                                         std::optional<std::uint16_t> preferred,
                                                         bool clear_cache);

/// Stops the project's running server (offering its port to the new one) and starts it again;
/// a project that is not running is simply started.
boost::asio::awaitable<Result<StartedServer>> restart_expo(
    std::shared_ptr<MobilePreviewState> state, Runtime& runtime, std::string workspace,
    std::string project_root, bool clear_cache);

/// Closes the server's input, asks its process group to end, and kills the group when it has
/// not ended within the grace time. Never fails. The caller has removed the session already.
boost::asio::awaitable<void> stop_expo_process(const ExpoSession& session,
                                               const ExpoTimings& timings);

/// Takes the project's running session out of the state; a start under way keeps its place.
boost::asio::awaitable<ExpoSlot> take_running_session(MobilePreviewState& state,
                                                      const std::filesystem::path& root);

/// The stop command: answers the project's status (not running) after stopping its server.
boost::asio::awaitable<Result<nlohmann::ordered_json>> stop_expo(
    std::shared_ptr<MobilePreviewState> state, std::string workspace, std::string project_root);

/// {projectRoot, running, port?, pid?, recentLogLines}.
boost::asio::awaitable<Result<nlohmann::ordered_json>> expo_status(
    std::shared_ptr<MobilePreviewState> state, std::string workspace, std::string project_root);

/// Presses "r" on the server's input: {attempted, viaStdin, softFailureReason?}.
boost::asio::awaitable<Result<nlohmann::ordered_json>> reload_expo(
    std::shared_ptr<MobilePreviewState> state, std::string workspace, std::string project_root);

/// Takes every session out of the state and stops each, reporting "stopped": what quitting the
/// app does.
boost::asio::awaitable<void> stop_all_expo(std::shared_ptr<MobilePreviewState> state);

}  // namespace qv::mobile_preview
