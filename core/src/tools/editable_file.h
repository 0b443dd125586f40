#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "tools/tool_paths.h"

namespace qv::tools {

/// For tools that read a file of any size and limit what they write instead.
inline constexpr std::size_t UNLIMITED_READ = std::numeric_limits<std::size_t>::max() / 2;

/// An existing workspace file that passed containment and the protected-file rule, opened for
/// reading.
struct EditableFile {
  ConfinedPath file;
  OpenedFile opened;
};

/// Confines, applies the protected-file rule with the operation word and opens a regular file;
/// fails with the file tools' texts ("file not found or not readable", "metadata error: {}",
/// "path is not a regular file", "read failed: {}").
Result<EditableFile, std::string> open_editable_file(std::string_view workspace,
                                                     std::string_view requested,
                                                     std::string_view operation);

/// The file's text; "read failed: {}" also for text that is not valid UTF-8. Beyond `limit`
/// the bytes are answered unchecked so that the caller can refuse them as too large.
Result<std::string, std::string> read_utf8_text(int fd, std::size_t limit);

/// The whole text of an existing file that an edit tool rewrites ("write" for the protected-file
/// rule); the file may be of any size.
struct EditableText {
  ConfinedPath file;
  std::string text;
};

Result<EditableText, std::string> read_editable_text(std::string_view workspace,
                                                     std::string_view requested);

/// Writes an edit's result atomically; a result over MAX_TOOL_FILE_BYTES is refused unwritten
/// ("resulting file is too large ..."), a failed write is "write failed: {}".
Result<Ok, std::string> write_edited_text(const ConfinedPath& file, std::string_view text);

/// "<what> is too large (<size> bytes); max is 2097152 bytes".
std::string too_large_text(std::string_view what, std::uint64_t size);

}  // namespace qv::tools
