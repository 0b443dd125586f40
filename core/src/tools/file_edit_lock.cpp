#include "tools/file_edit_lock.h"

#include <map>
#include <mutex>

namespace qv::tools {

// One mutex per file being edited, kept only while someone holds or waits for it.
struct EditLockEntry {
  std::mutex mutex;
  int users = 0;
};

namespace {

std::mutex registry_mutex;

// std::map keeps an entry's address while others come and go.
std::map<std::string, EditLockEntry>& registry() {
  static std::map<std::string, EditLockEntry> entries;
  return entries;
}

}  // namespace

FileEditLock::FileEditLock(const std::filesystem::path& canonical_path)
    : m_key(canonical_path.native()) {
  {
    const std::lock_guard guard(registry_mutex);
    m_entry = &registry()[m_key];
    ++m_entry->users;
  }
  m_entry->mutex.lock();
}

FileEditLock::~FileEditLock() {
  m_entry->mutex.unlock();
  const std::lock_guard guard(registry_mutex);
  if (--m_entry->users == 0) {
    registry().erase(m_key);
  }
}

}  // namespace qv::tools
