#pragma once

// The open browser sessions of the process. A session owns its browser's process group and its
// throw-away profile folder: letting go of one stops the browser, reaps it and deletes the
// profile.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/process.h"
#include "support/result.h"

namespace qv::browser {

/// A folder removed with everything in it when its owner lets it go.
class OwnedFolder {
 public:
  OwnedFolder() = default;
  explicit OwnedFolder(std::filesystem::path path) : m_path(std::move(path)) {}
  ~OwnedFolder();
  OwnedFolder(OwnedFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  OwnedFolder& operator=(OwnedFolder&& other) noexcept;
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

/// One running browser. Members are let go in reverse order: the process (killed with its whole
/// group and reaped) before the folders it was writing to.
struct BrowserProcessSession {
  /// The page target's DevTools address, as the browser reported it.
  std::string websocket_url;
  OwnedFolder profile_dir;
  /// The browser's own temporary folder (its TMPDIR), which goes with the profile.
  OwnedFolder temp_dir;
  /// The page as last known: set at creation, replaced after each navigation.
  std::optional<std::string> url;
  std::optional<std::string> title;
  std::unique_ptr<Process> child;
};

}  // namespace qv::browser

namespace qv {

/// Open browser sessions by id (browser family). The lock is held for a lookup, an insertion,
/// navigation's update and a close, which stops the browser while holding it; never while
/// DevTools traffic runs.
class BrowserRuntimeState {
 public:
  BrowserRuntimeState() = default;
  /// Closes every session left.
  ~BrowserRuntimeState();
  BrowserRuntimeState(const BrowserRuntimeState&) = delete;
  BrowserRuntimeState& operator=(const BrowserRuntimeState&) = delete;

  /// The session's DevTools address, or "browser session not found: <id>".
  Result<std::string> websocket_url(const std::string& session_id) const;

  /// Records a started session. Once close_all() has run (the application is quitting) the
  /// session is stopped at once instead, and the answer is false.
  bool insert(const std::string& session_id, browser::BrowserProcessSession session);

  /// Replaces the session's known page; a session closed meanwhile is no error.
  void update_page(const std::string& session_id, std::optional<std::string> url,
                   std::optional<std::string> title);

  /// Removes the session and stops it. Blocks until the browser is reaped and its profile is
  /// gone. "browser session not found: <id>" for an unknown id.
  Result<Ok> close(const std::string& session_id);

  /// Stops every session and refuses later ones: for the application's exit.
  void close_all();

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, browser::BrowserProcessSession> m_sessions;
  bool m_closed = false;
};

}  // namespace qv
