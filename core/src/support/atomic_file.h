#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace qv {

/// Replaces target with bytes so that a crash at any moment leaves either the old file or the
/// new one, never a part of either: the bytes go to an exclusively created temporary file
/// beside the target, which is flushed to disk and then renamed over it. The new file is
/// readable by its owner only. Callers serialise writes of one target themselves.
Result<Ok> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

/// True for a name write_file_atomically gives its temporary files (".<target>.XXXXXX.tmp").
bool is_atomic_temporary(std::string_view file_name);

}  // namespace qv
