#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "tools/beneath.h"

namespace qv::tools {

/// Replaces the target with the bytes: they go to a temporary file created exclusively, under an
/// unpredictable name, beside the target, which is then renamed over it. An existing target
/// keeps its permission bits; a new one gets those of a new file. Readers see the old content or
/// the new, never half of it, and a link planted at any name is replaced, never followed.
SysResult<Ok> atomic_write(const Beneath& workspace, const std::filesystem::path& target,
                           std::string_view bytes);

/// The same for the rest of an open file's content, the target getting `mode`; answers the
/// number of bytes copied.
SysResult<std::uint64_t> atomic_copy(const Beneath& workspace, int source_fd,
                                     const std::filesystem::path& target, mode_t mode);

}  // namespace qv::tools
