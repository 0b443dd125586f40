#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::pack {

/// One file to pack: its URL path (always beginning with "/") and where it is read from.
struct InputFile {
  std::string url_path;
  std::filesystem::path source;
};

/// A file after packing: one brotli stream plus what the content policy needs of it.
struct PackedFile {
  std::string url_path;
  std::string compressed;
  std::size_t size = 0;
  /// Hash source of the file itself when it is a script ("'sha256-...'"), else empty.
  std::string script_hash;
  /// Hash sources of the inline scripts of an HTML page.
  std::vector<std::string> inline_script_hashes;
};

/// Every regular file under root, with URL paths relative to it, sorted by URL path.
std::vector<InputFile> collect_folder(const std::filesystem::path& root);

/// Reads, compresses (brotli at quality) and hashes one file. Throws on a read failure.
PackedFile pack_file(const InputFile& input, int quality);

/// Packs all inputs on a few threads; the result keeps the order of inputs.
std::vector<PackedFile> pack_all(const std::vector<InputFile>& inputs, int quality);

/// A text that changes whenever an input's path, size or modification time, or the settings,
/// change: lets the build skip packing when nothing moved.
std::string fingerprint(const std::vector<InputFile>& inputs, const std::string& settings);

}  // namespace qv::pack
