#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::tools {

// The argument records of the file and listing tools, as decoded from the agent's arguments.
// Defaults are those of an absent key.

struct ReadFileArgs {
  std::string path;
  std::optional<std::uint64_t> start_line;
  std::optional<std::uint64_t> end_line;
};

struct CreateFileArgs {
  std::string path;
  std::string content;
  bool overwrite = true;
  bool create_directories = true;
};

struct UpdateFileArgs {
  std::string path;
  std::string content;
  std::optional<bool> backup;  // absent means true
};

enum class InsertPosition { Before, After };

struct InsertAtLineArgs {
  std::string path;
  std::uint64_t line = 0;
  std::string content;
  InsertPosition position = InsertPosition::Before;
};

struct DeleteFileArgs {
  std::string path;
};

struct FileExistsArgs {
  std::string path;
};

struct GetFileInfoArgs {
  std::string path;
  bool include_content = false;
};

/// The record of both copy_file and move_file.
struct CopyFileArgs {
  std::optional<std::string> source_path;
  std::optional<std::string> destination_path;
  bool overwrite = false;
  bool create_directories = true;
};

using MoveFileArgs = CopyFileArgs;

struct DeleteDirectoryArgs {
  std::string path;
  bool recursive = false;
};

struct CreateDirectoryArgs {
  std::string path;
  bool recursive = true;
};

struct ListFilesArgs {
  std::string path = ".";
  bool recursive = false;
};

}  // namespace qv::tools
