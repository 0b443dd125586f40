#pragma once

#include <string>
#include <string_view>

#include "shell/packed_assets.h"
#include "support/result.h"

namespace qv::shell {

/// What the asset protocol answers for one request.
struct AssetResponse {
  std::string body;
  std::string_view content_type;
  /// The content security policy; set on HTML answers only.
  std::string content_security_policy;
  /// The record that was served (differs from the request after a fall-back).
  std::string_view served_path;
};

/// The content type of a file, chosen by its extension.
std::string_view content_type_for(std::string_view path);

/// The policy with the sources added to one of its directives ("connect-src"); a directive the
/// policy lacks is added as "<directive> 'self' <sources>".
std::string policy_with_sources(std::string_view policy, std::string_view directive,
                                std::string_view sources);

/// The policy with the hash sources added to its script-src directive.
std::string policy_with_script_hashes(std::string_view policy, std::string_view hash_sources);

/// The packed page's file naming the origins it may connect to (the configured gateway and
/// release host), space-separated; the page build writes it.
inline constexpr std::string_view kConnectSourcesFile = "/connect-src.txt";

/// The sources of the table's connect-sources file, blanks collapsed; empty when the table has
/// none or the file holds anything but source expressions.
std::string packed_connect_sources(const PackedTable& table);

/// Unpacks one record of a packed table. Fails only on a damaged table.
Result<std::string> unpack(const PackedTable& table, const PackedRecord& record);

/// Finds a record by exact path; nullptr when there is none.
const PackedRecord* find_record(const PackedTable& table, std::string_view path);

/// Serves the packed front-end: lookup by exact path, then path + ".html", then
/// path + "/index.html", else the entry page "/index.html". Files are unpacked per request.
class AssetServer {
 public:
  AssetServer(const PackedTable& table, std::string_view base_policy);

  Result<AssetResponse> serve(std::string_view request_path) const;

 private:
  const PackedRecord* lookup(std::string_view request_path) const;

  const PackedTable& m_table;
  std::string m_policy;  // base policy plus the hashes of every packed script
};

}  // namespace qv::shell
