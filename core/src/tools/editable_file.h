#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/tool_paths.h"

namespace qv::tools {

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

/// The whole text of an opened file of at most MAX_TOOL_FILE_BYTES, its size judged from its
/// metadata before anything is read: "file is too large (...)", or "read failed: {}" (also
/// for text that is not valid UTF-8).
Result<std::string, std::string> read_tool_text(const OpenedFile& opened);

/// An edit: the file's new text made from its current text, or a failure text.
using TextEdit = std::function<Result<std::string, std::string>(const std::string& text)>;

/// Applies an edit to an existing text file ("write" for the protected-file rule, never under
/// ".git"), holding the file's edit lock from the read to the write. A file over
/// MAX_TOOL_FILE_BYTES is refused from its metadata before it is read ("file is too large
/// ..."), a result over it unwritten ("resulting file is too large ..."); a failed write is
/// "write failed: {}". Answers the edited file.
Result<ConfinedPath, std::string> edit_text_file(std::string_view workspace,
                                                 std::string_view requested, const TextEdit& edit);

/// "<what> is too large (<size> bytes); max is 2097152 bytes".
std::string too_large_text(std::string_view what, std::uint64_t size);

}  // namespace qv::tools
