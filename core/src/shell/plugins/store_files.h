#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::shell {

/// The JSON key-value files of the store plugin: one JSON object per file, all in one folder.
/// A store is named by a plain file name ("prefs.json"); a name that could reach outside the
/// folder is refused. Thread-safe: loads and saves of one file never overlap.
class StoreFiles {
 public:
  explicit StoreFiles(std::filesystem::path folder);

  /// The file a store name stands for, or why the name is refused.
  Result<std::filesystem::path> resolve(std::string_view name) const;

  /// The file's object; an empty object when the file does not exist yet.
  Result<nlohmann::json> load(std::string_view name);

  /// Replaces the whole file with contents (an object), atomically: a crash leaves the previous
  /// file or the new one, whole. Creates the folder when needed.
  Result<Ok> save(std::string_view name, const nlohmann::json& contents);

  /// Deletes temporary files that an interrupted save left in the folder. Call while no other
  /// process saves there (at start-up of the single running instance).
  void remove_interrupted_saves();

 private:
  std::mutex& file_mutex(const std::filesystem::path& file);

  std::filesystem::path m_folder;
  std::mutex m_table_mutex;
  std::map<std::filesystem::path, std::unique_ptr<std::mutex>> m_file_mutexes;
};

}  // namespace qv::shell
