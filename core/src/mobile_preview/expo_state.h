#pragma once

#include <boost/asio/writable_pipe.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "mobile_preview/preview_events.h"
#include "mobile_preview/recent_log.h"
#include "platform/watched_process.h"
#include "support/async_latch.h"
#include "support/async_rw_lock.h"

namespace qv::mobile_preview {

/// How long a stop waits: for the group to end after the polite signal, then after the kill.
struct ExpoTimings {
  std::chrono::steady_clock::duration stop_grace = std::chrono::seconds(4);
  std::chrono::steady_clock::duration kill_wait = std::chrono::seconds(2);
};

/// An Expo server's process, watched by its exit waiter alone.
struct ExpoChild {
  explicit ExpoChild(std::unique_ptr<Process> process) : watched(std::move(process)) {}

  WatchedProcess watched;
  /// Opened by the start once the session is registered: only then does the waiter clear it
  /// and report the end, so that a server that ends at once leaves no session behind and its
  /// "exited" follows its "started".
  AsyncLatch start_settled;
};

/// One running Expo development server.
struct ExpoSession {
  std::filesystem::path project_root;
  /// The project root as events and answers carry it.
  std::string project_root_text;
  std::shared_ptr<ExpoChild> child;
  /// The server's standard input; emptied (and closed) by a stop or a failed write.
  std::shared_ptr<AsyncMutex<std::optional<boost::asio::writable_pipe>>> input;
  /// Shared with the two log pumps.
  std::shared_ptr<AsyncMutex<RecentLogBuffer>> logs;
  /// Also the id of its process group.
  std::uint32_t pid = 0;
  std::uint16_t port = 0;
};

/// A project's entry: its running session, or none while a start for it is under way.
using ExpoSlot = std::shared_ptr<ExpoSession>;

}  // namespace qv::mobile_preview

namespace qv {

/// Running Expo servers by canonical project root (mobile preview family). The lock is held
/// for one lookup, insertion or removal at a time, and by the status command while it copies a
/// session's lines: never while a server starts or stops.
struct MobilePreviewState {
  AsyncMutex<std::map<std::filesystem::path, mobile_preview::ExpoSlot>> sessions;
  /// Where the lifecycle and log events go; start-up points it at every window.
  mobile_preview::EmitPreviewEvent emit;
  mobile_preview::ExpoTimings timings;
};

}  // namespace qv
