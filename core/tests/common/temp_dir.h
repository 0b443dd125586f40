#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace qv::testing {

/// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& relative) const { return m_path / relative; }

  /// Creates a file (and its folders) holding text.
  std::filesystem::path write(const std::string& relative, const std::string& text = "") const;

 private:
  std::filesystem::path m_path;
};

/// The file's whole bytes; empty when it cannot be read.
std::string file_contents(const std::filesystem::path& file);

/// The names in a folder, to show that nothing was added, removed or left behind.
std::set<std::string> entry_names(const std::filesystem::path& folder);

}  // namespace qv::testing
