#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "support/path_containment.h"
#include "support/result.h"
#include "tools/beneath.h"

namespace qv::tools {

/// What a tool answers: its result object, or the failure text.
using ToolOutcome = Result<nlohmann::json, std::string>;

/// The largest file the file tools read, write, copy or produce: 2 MiB.
inline constexpr std::size_t MAX_TOOL_FILE_BYTES = 2'097'152;

/// A path confined to the workspace, with access beneath its canonical root.
struct ConfinedPath {
  Beneath workspace;
  std::filesystem::path path;
};

using Confinement = Result<ConfinedPath, WorkspacePathError>;

/// resolve_path_in_workspace: the canonical path of an existing entry.
Confinement confine_existing(std::string_view workspace, std::string_view requested);

/// resolve_new_path_in_workspace: the root-joined path of an entry that may not exist yet.
Confinement confine_new(std::string_view workspace, std::string_view requested);

/// Whether the tool's path must exist already (resolve_path_in_workspace) or may be new.
enum class Existence { Existing, MayBeNew };

/// Whether the tool only looks at the path or changes what is there.
enum class Access { Looks, Changes };

/// The path a tool may use for the operation: confined to the workspace, not protected and,
/// for a change, not inside git's own files. Fails with the tool's text: not_found_text for a
/// path that is not found, else the containment, protected-file or ".git" refusal.
Result<ConfinedPath, std::string> confine_for(std::string_view workspace,
                                              std::string_view requested, Existence existence,
                                              std::string_view not_found_text,
                                              std::string_view operation,
                                              Access access = Access::Looks);

/// The names a confined path goes by: as confined, with its folder resolved through links, and
/// wholly resolved through a final link. A rule about where a path lies holds for each, since
/// a write goes where the folder resolves and a read or check where the whole path does.
std::vector<std::filesystem::path> resolved_forms(const std::filesystem::path& path);

/// The first reason `rule` gives for any of the path's resolved forms.
std::optional<std::string_view> reason_for_any_form(
    const std::filesystem::path& path,
    std::optional<std::string_view> (*rule)(std::string_view path));

/// The display path, else the request's own text.
std::string display_path(std::string_view workspace, const std::filesystem::path& path,
                         std::string_view requested);

/// "<prefix>: <os error>".
std::string os_failure(std::string_view prefix, const std::error_code& error);

/// An existing regular file opened for reading, and its metadata.
struct OpenedFile {
  UniqueFd fd;
  struct stat info {};
};

/// Why open_regular_file failed; callers word NotRegular themselves.
struct OpenFileError {
  enum class Kind { Metadata, NotRegular, Read };
  Kind kind;
  std::error_code error;
};

/// The metadata of a confined regular file, read without opening it.
Result<struct stat, OpenFileError> probe_regular_file(const ConfinedPath& file);

/// Opens a confined path for reading without following a link swapped in after containment;
/// FIFOs and devices are never opened.
Result<OpenedFile, OpenFileError> open_regular_file(const ConfinedPath& file);

/// "metadata error: {}" or "read failed: {}"; `not_regular` for the remaining kind.
std::string open_failure_text(const OpenFileError& failure, std::string_view not_regular);

/// Reads until the end, or one byte past `limit` so that the caller can tell it is too large.
SysResult<std::string> read_limited(int fd, std::size_t limit);

}  // namespace qv::tools
