#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack.h"

namespace qv::pack {

/// What the generated table is called and where its bytes live.
struct TableNames {
  std::string function;  // qv::generated::<function>() returns the table
  std::filesystem::path blob_path;
};

/// The concatenated brotli streams, in the order of files.
std::string table_blob(const std::vector<PackedFile>& files);

/// C++ source of the record table and the script hashes; files must be sorted by URL path.
std::string table_source(const std::vector<PackedFile>& files, const TableNames& names);

/// Assembly that places the blob in read-only data under the table's blob symbol.
std::string table_assembly(const TableNames& names);

}  // namespace qv::pack
