/*
 * Confines requested paths to the workspace, refuses protected ones, and opens and reads regular
 * files beneath the root. Tools start with confine_for, which resolves the request, attaches the
 * canonical root and applies the protection rules to the names the path resolves to. The resulting
 * ConfinedPath then goes to the probe or open functions, which go through its Beneath handle and
 * check the file type on a descriptor. read_limited finally takes the bytes from such a
 * descriptor.
 */
#include "tools/tool_paths.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "support/os_error.h"
#include "tools/protected_paths.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

Confinement with_root(WorkspacePath resolved, std::string_view workspace) {
  if (!resolved) {
    return Err{resolved.error()};
  }
  std::error_code error;
  // Canonicalising needs an existing workspace; a failure is reported as RootUnreadable, apart
  // from errors about the requested path.
  fs::path root = fs::canonical(fs::path(workspace), error);
  if (error) {
    return Err{WorkspacePathError{WorkspacePathError::Kind::RootUnreadable, error}};
  }
  // "a/./b/" names the entry b in a, as the workspace-relative request meant it.
  fs::path normal;
  // "a/./b/" iterates as "a", ".", "b" and an empty last component, and becomes "a/b". Without
  // this, filename() would be empty for a trailing slash, and resolved_forms relies on it.
  for (const auto& component : resolved.value()) {
    if (!component.empty() && component != ".") {
      normal /= component;
    }
  }
  return ConfinedPath{Beneath(std::move(root)), std::move(normal)};
}

// The protected-file refusal for the operation, then for a change the ".git" refusal.
std::optional<std::string> refusal_for(const fs::path& path, std::string_view operation,
                                       Access access) {
  // The order sets the text: a path that breaks both rules gets the protected-file refusal.
  // Looking inside ".git" is not refused here.
  if (auto reason = reason_for_any_form(path, protected_path_reason)) {
    return protected_refusal(operation, *reason);
  }
  if (access == Access::Changes && reason_for_any_form(path, git_internals_reason)) {
    return git_internals_refusal();
  }
  return std::nullopt;
}

}  // namespace

Confinement confine_existing(std::string_view workspace, std::string_view requested) {
  return with_root(resolve_path_in_workspace(fs::path(workspace), requested), workspace);
}

Confinement confine_new(std::string_view workspace, std::string_view requested) {
  return with_root(resolve_new_path_in_workspace(fs::path(workspace), requested), workspace);
}

Result<ConfinedPath, std::string> confine_for(std::string_view workspace,
                                              std::string_view requested, Existence existence,
                                              std::string_view not_found_text,
                                              std::string_view operation, Access access) {
  auto confined = existence == Existence::Existing ? confine_existing(workspace, requested)
                                                   : confine_new(workspace, requested);
  if (!confined) {
    return err(confined.error().text(not_found_text));
  }
  // Judged on the confined path, not on the request's text, so different spellings of one path
  // meet the same rules.
  if (auto refusal = refusal_for(confined.value().path, operation, access)) {
    return err(std::move(*refusal));
  }
  return std::move(confined.value());
}

// With "docs" linking to ".git", "/w/docs/config" also yields "/w/.git/config". With the file
// "/w/notes" linking to "/w/.env", the last form is "/w/.env". weakly_canonical accepts a missing
// tail, so new files work too; a form that cannot be resolved is left out.
std::vector<fs::path> resolved_forms(const fs::path& path) {
  std::vector<fs::path> forms{path};
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
  if (!error) {
    forms.push_back(folder / path.filename());
  }
  const fs::path whole = fs::weakly_canonical(path, error);
  if (!error) {
    forms.push_back(whole);
  }
  return forms;
}

std::optional<std::string_view> reason_for_any_form(
    const fs::path& path, std::optional<std::string_view> (*rule)(std::string_view path)) {
  for (const auto& form : resolved_forms(path)) {
    // The forms are destroyed on return, so a rule must return text that outlives its argument,
    // such as a literal, and not a view into the path.
    if (auto reason = rule(form.native())) {
      return reason;
    }
  }
  return std::nullopt;
}

std::string display_path(std::string_view workspace, const fs::path& path,
                         std::string_view requested) {
  return relative_display_path(fs::path(workspace), path).value_or(std::string(requested));
}

std::string os_failure(std::string_view prefix, const std::error_code& error) {
  return std::string(prefix) + ": " + os_error_text(error);
}

Result<struct stat, OpenFileError> probe_regular_file(const ConfinedPath& file) {
  using Kind = OpenFileError::Kind;
  // O_PATH reads the metadata without opening the file itself, so a FIFO never blocks the tool.
  auto probe = file.workspace.open(file.path, O_PATH | O_NOFOLLOW);
  // With O_PATH and O_NOFOLLOW a final link is opened as the link itself, so it fails the
  // regular-file test below instead of being followed.
  struct stat info {};
  if (!probe || ::fstat(probe.value().get(), &info) != 0) {
    // A failed open carries its own error; a failed fstat leaves its error in errno.
    return Err{OpenFileError{Kind::Metadata, probe ? last_error() : probe.error()}};
  }
  if (!S_ISREG(info.st_mode)) {
    return Err{OpenFileError{Kind::NotRegular, {}}};
  }
  return info;
}

Result<OpenedFile, OpenFileError> open_regular_file(const ConfinedPath& file) {
  using Kind = OpenFileError::Kind;
  // Probing first keeps FIFOs and devices from being opened, since opening them can block or have
  // effects.
  if (auto probed = probe_regular_file(file); !probed) {
    return Err{probed.error()};
  }
  // O_NONBLOCK keeps the open from hanging if a FIFO took the file's place after the probe.
  auto fd = file.workspace.open(file.path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!fd) {
    return Err{OpenFileError{Kind::Read, fd.error()}};
  }
  // The entry may have been replaced between the two opens; judge what was actually opened.
  struct stat info {};
  if (::fstat(fd.value().get(), &info) != 0) {
    return Err{OpenFileError{Kind::Metadata, last_error()}};
  }
  if (!S_ISREG(info.st_mode)) {
    return Err{OpenFileError{Kind::NotRegular, {}}};
  }
  // The metadata comes from this descriptor and not from the probe, so it describes the file that
  // will be read.
  return OpenedFile{std::move(fd.value()), info};
}

std::string open_failure_text(const OpenFileError& failure, std::string_view not_regular) {
  switch (failure.kind) {
    case OpenFileError::Kind::Metadata:
      return os_failure("metadata error", failure.error);
    case OpenFileError::Kind::Read:
      return os_failure("read failed", failure.error);
    case OpenFileError::Kind::NotRegular:
      // NotRegular holds no system error, so the caller's wording is used alone.
      break;
  }
  return std::string(not_regular);
}

SysResult<std::string> read_limited(int fd, std::size_t limit) {
  // Read through a chunk on the stack: growing the string to read into it would zero-fill
  // every new byte first, 64 KiB even for a file of a few bytes.
  std::array<char, std::size_t{64} * 1024> chunk;
  std::string bytes;
  while (bytes.size() <= limit) {
    // The loop condition keeps this at 1 or more, so a read of 0 bytes really means the end. With
    // limit 10 and a 25-byte file, 11 bytes are read and the loop stops; a 10-byte file ends with
    // a read of 0. limit must be below the largest size_t, or limit + 1 wraps to 0.
    const std::size_t wanted = std::min(chunk.size(), limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, chunk.data(), wanted);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // Bytes read before the error are dropped, so the caller gets a whole result or none.
      return Err{last_error()};
    }
    if (got == 0) {
      break;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace qv::tools
