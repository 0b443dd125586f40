#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qv::shell {

/// One file of a packed table: a brotli stream inside the table's blob.
struct PackedRecord {
  std::string_view path;  // URL path, beginning with "/"
  std::size_t offset;     // of the stream in the blob
  std::size_t packed_size;
  std::size_t size;  // unpacked
  /// For an HTML page: the content-policy hash sources of its inline scripts, space-separated.
  std::string_view inline_script_hashes;
};

/// A table made by tools/pack-assets at build time; records are sorted by path.
struct PackedTable {
  std::span<const PackedRecord> records;
  const unsigned char* blob;
  /// "'sha256-...'" of every packed script file.
  std::span<const std::string_view> script_hashes;
};

}  // namespace qv::shell

namespace qv::generated {

/// The built front-end (or its test fixture), as linked into the executable.
const shell::PackedTable& page_assets();
/// The shell's own resources: the page bridge script and the packaged configuration.
const shell::PackedTable& shell_resources();

}  // namespace qv::generated
