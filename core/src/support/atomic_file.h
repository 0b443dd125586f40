#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "support/os_error.h"
#include "support/result.h"
#include "support/unique_fd.h"

namespace qv {

/// Writes a new file's content through its descriptor.
using FileFiller = std::function<SysResult<Ok>(int fd)>;

/// How a new file is made.
struct NewFileOptions {
  /// Permission bits; none keeps those of the regular file the name holds, else those of any
  /// new file (0666 less the file-creation mask).
  std::optional<mode_t> mode;
  /// Whether an entry the name already holds is replaced; when not, the file is only created
  /// where the name is free (exactly one of several racing creators succeeds) and the write
  /// fails with EEXIST otherwise.
  bool replace = true;
};

/// A new file filled in a folder before anyone can see it: it has no name (or, where the file
/// system cannot make unnamed files, a short temporary one) until commit, so that a crash
/// while it is written leaves nothing behind. Dropped uncommitted, it is discarded.
class PendingFile {
 public:
  /// Starts a file in the folder `dir_fd` (which may be opened O_PATH) that is to be named
  /// `name`; `name` matters only for options.mode.
  static SysResult<PendingFile> create(int dir_fd, const std::string& name,
                                       const NewFileOptions& options);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  /// The descriptor to write the content to.
  int fd() const { return m_fd.get(); }

  /// Flushes the content to disk and gives it `name`, replacing an existing entry (a link is
  /// replaced, never followed) or only where the name is free. The name is on disk before
  /// this returns.
  SysResult<Ok> commit(const std::string& name, bool replace);

  /// Flushes the content to disk and links it under a fresh temporary name in the folder,
  /// answered, for callers that swap it into place themselves; the name is removed again if
  /// the file is dropped without commit.
  SysResult<std::string> link_temporary();

 private:
  PendingFile(int dir_fd, UniqueFd fd, std::string temporary_name)
      : m_dir_fd(dir_fd), m_fd(std::move(fd)), m_temporary(std::move(temporary_name)) {}

  SysResult<Ok> flush();

  int m_dir_fd;
  UniqueFd m_fd;
  // The file's current name in the folder; empty while it has none.
  std::string m_temporary;
};

/// Writes a file under `name` in the folder `dir_fd` as PendingFile does: a crash at any
/// moment leaves the old entry or the whole new file, never a part of either.
SysResult<Ok> write_file_at(int dir_fd, const std::string& name, const FileFiller& fill,
                            const NewFileOptions& options = {});

/// Replaces target with bytes as write_file_at does, readable by its owner only, for the
/// program's own files. Callers serialise writes of one target themselves.
Result<Ok> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

/// True for a name of the temporary files (".qv.XXXXXX.tmp"), and of the same shape named
/// after their target (".<target>.XXXXXX.tmp"), that a crash at the wrong moment may leave.
bool is_atomic_temporary(std::string_view file_name);

}  // namespace qv
