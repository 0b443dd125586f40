#pragma once

#include <filesystem>
#include <string>

namespace qv::tools {

struct EditLockEntry;

/// Held while a tool reads, changes and writes back one file, so that edits of the same file by
/// tool calls running at once follow each other instead of losing each other's changes. Files
/// are told apart by their canonical path.
class FileEditLock {
 public:
  explicit FileEditLock(const std::filesystem::path& canonical_path);
  ~FileEditLock();
  FileEditLock(const FileEditLock&) = delete;
  FileEditLock& operator=(const FileEditLock&) = delete;

 private:
  std::string m_key;
  EditLockEntry* m_entry;
};

}  // namespace qv::tools
