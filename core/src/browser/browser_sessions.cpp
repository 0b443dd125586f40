/*
 * Keeps the open sessions in a map behind one mutex and ties each browser's life to its entry.
 * Erasing an entry destroys its session, which ends the process and then deletes the folders
 * through OwnedFolder.
 */
#include "browser/browser_sessions.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace qv {
namespace browser {

OwnedFolder::~OwnedFolder() {
  // An empty path marks a folder never set or already moved away. Errors are swallowed, because an
  // exception leaving a destructor would end the program.
  if (!m_path.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
}

OwnedFolder& OwnedFolder::operator=(OwnedFolder&& other) noexcept {
  // The folder held so far moves into old and is removed on return. std::exchange leaves other's
  // path empty for certain, which a plain move does not promise, so the two never both delete it.
  OwnedFolder old(std::move(*this));
  m_path = std::exchange(other.m_path, {});
  return *this;
}

}  // namespace browser

namespace {

std::string not_found(const std::string& session_id) {
  return fmt::format("browser session not found: {}", session_id);
}

}  // namespace

BrowserRuntimeState::~BrowserRuntimeState() {
  close_all();
}

Result<std::string> BrowserRuntimeState::websocket_url(const std::string& session_id) const {
  const std::lock_guard lock(m_mutex);
  const auto found = m_sessions.find(session_id);
  if (found == m_sessions.end()) {
    return err(not_found(session_id));
  }
  // Returned as a copy, so it stays usable after the lock is released and the session is closed.
  return found->second.websocket_url;
}

bool BrowserRuntimeState::insert(const std::string& session_id,
                                 browser::BrowserProcessSession session) {
  const std::lock_guard lock(m_mutex);
  if (m_closed) {
    return false;  // the session is stopped as it goes out of scope here
  }
  m_sessions.insert_or_assign(session_id, std::move(session));
  return true;
}

void BrowserRuntimeState::update_page(const std::string& session_id, std::optional<std::string> url,
                                      std::optional<std::string> title) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_sessions.find(session_id);
  if (found != m_sessions.end()) {
    found->second.url = std::move(url);
    found->second.title = std::move(title);
  }
}

Result<Ok> BrowserRuntimeState::close(const std::string& session_id) {
  const std::lock_guard lock(m_mutex);
  auto found = m_sessions.find(session_id);
  if (found == m_sessions.end()) {
    return err(not_found(session_id));
  }
  // Stopped while the lock is held: a command that looks the id up afterwards finds nothing,
  // never a browser on its way down.
  m_sessions.erase(found);
  return Ok{};
}

void BrowserRuntimeState::close_all() {
  const std::lock_guard lock(m_mutex);
  // Set under the same lock as the clearing, so no insert can slip in between and leave a browser
  // running.
  m_closed = true;
  m_sessions.clear();
}

}  // namespace qv
