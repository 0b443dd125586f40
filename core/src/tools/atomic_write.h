#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "support/atomic_file.h"
#include "tools/beneath.h"

namespace qv::tools {

/// Writes the target whole with the atomic file writer, in its parent folder opened beneath the
/// workspace root: readers see the old content or the new, a crash leaves nothing behind, and
/// a link planted at the name is replaced, never followed. An existing target keeps its
/// permission bits; a new one gets those of a new file. Without `replace` an existing entry is
/// left alone and the write fails with EEXIST.
SysResult<Ok> atomic_write(const Beneath& workspace, const std::filesystem::path& target,
                           std::string_view bytes, bool replace = true);

/// The same for the rest of an open file's content, the target getting `mode`'s permission
/// bits; answers the number of bytes copied.
SysResult<std::uint64_t> atomic_copy(const Beneath& workspace, int source_fd,
                                     const std::filesystem::path& target, mode_t mode,
                                     bool replace);

/// Copies the rest of source_fd's content to target_fd; answers the number of bytes copied.
SysResult<std::uint64_t> copy_content(int source_fd, int target_fd);

}  // namespace qv::tools
