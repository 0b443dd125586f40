#pragma once

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "common/temp_dir.h"

namespace qv::bench {

/// A generated workspace of 200 folders of 1,000 empty files each (200,000 files, named
/// "f0000.<extension>" and on) below the folder `top`, removed at exit.
class GeneratedTree {
 public:
  static constexpr int kFolders = 200;
  static constexpr int kFilesPerFolder = 1000;

  explicit GeneratedTree(const std::string& top, const std::string& extension = "txt") {
    for (int folder = 0; folder < kFolders; ++folder) {
      const std::filesystem::path dir = m_root.path() / top / fmt::format("d{:03}", folder);
      std::filesystem::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file) {
        const auto name = dir / fmt::format("f{:04}.{}", file, extension);
        ::close(::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      }
    }
  }

  std::string root() const { return m_root.path().string(); }
  const qv::testing::TempDir& dir() const { return m_root; }

 private:
  qv::testing::TempDir m_root;
};

}  // namespace qv::bench
