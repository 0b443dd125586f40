/*
 * Answers page requests from a table of Brotli-packed files and builds the content security policy
 * that goes with HTML. The constructor extends the base policy once, with the table's script
 * hashes and its packed connect sources. Each serve call then resolves the path to a record,
 * unpacks it and, for HTML, adds that record's inline script hashes to a copy of the policy.
 * Nothing changes after construction.
 */
#include "shell/asset_server.h"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

#include "support/logging.h"

namespace qv::shell {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::shell::assets";
constexpr std::string_view kEntryPage = "/index.html";

// The leading dots keep ".js" from matching "x.mjs", so the order does not matter. Keep the count
// equal to the entries: a larger one leaves empty extensions at the end, and an empty suffix
// matches every path.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kContentTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".ico", "image/vnd.microsoft.icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".txt", "text/plain"},
    {".xml", "application/xml"},
    {".mp4", "video/mp4"},
    {".mp3", "audio/mpeg"},
}};

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string joined_hashes(std::span<const std::string_view> hashes) {
  std::string out;
  for (const auto hash : hashes) {
    out += out.empty() ? "" : " ";
    out += hash;
  }
  return out;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  for (const auto& [extension, type] : kContentTypes) {
    if (ends_with(path, extension)) {
      return type;
    }
  }
  return "application/octet-stream";
}

// Copies the policy part by part and appends the sources to the first matching directive, as
// browsers ignore a repeated one. Adding S to script-src in "img-src data:" finds no match and
// gives "img-src data:; script-src 'self' S".
std::string policy_with_sources(std::string_view policy, std::string_view directive,
                                std::string_view sources) {
  // Without this, having no sources could still add a directive holding just 'self' and so change
  // the policy.
  if (sources.empty()) {
    return std::string(policy);
  }
  // The trailing space keeps "script-src" from matching "script-src-elem".
  const std::string prefix = std::string(directive) + " ";
  std::string out;
  bool added = false;
  std::size_t start = 0;
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) {
      end = policy.size();
    }
    std::string_view part = policy.substr(start, end - start);
    out += part;
    // Parts after a "; " begin with a blank, which must be skipped before the name is compared.
    const auto name_start = part.find_first_not_of(' ');
    if (!added && name_start != std::string_view::npos &&
        part.substr(name_start).starts_with(prefix)) {
      out += ' ';
      out += sources;
      added = true;
    }
    if (end < policy.size()) {
      out += ';';
    }
    start = end + 1;
  }
  if (!added) {
    out += "; ";
    out += prefix;
    out += "'self' ";
    out += sources;
  }
  return out;
}

std::string policy_with_script_hashes(std::string_view policy, std::string_view hash_sources) {
  return policy_with_sources(policy, "script-src", hash_sources);
}

// The output buffer is sized from the record, and out_size goes in as its capacity and comes back
// as the bytes written. A stream that decodes to more or fewer bytes than record.size therefore
// counts as damaged.
Result<std::string> unpack(const PackedTable& table, const PackedRecord& record) {
  std::string out(record.size, '\0');
  std::size_t out_size = out.size();
  const auto status = BrotliDecoderDecompress(record.packed_size, table.blob + record.offset,
                                              &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != record.size) {
    return err("packed asset " + std::string(record.path) + " is damaged");
  }
  return out;
}

// Binary search: the records must be sorted by path in byte order. lower_bound returns the first
// path not less than the key, hence the equality test.
const PackedRecord* find_record(const PackedTable& table, std::string_view path) {
  const auto it = std::lower_bound(
      table.records.begin(), table.records.end(), path,
      [](const PackedRecord& record, std::string_view key) { return record.path < key; });
  return it != table.records.end() && it->path == path ? &*it : nullptr;
}

// One bad character drops the whole list, not just that source; the empty result then leaves the
// policy as it was. "a  b\n" becomes "a b".
std::string packed_connect_sources(const PackedTable& table) {
  const auto* record = find_record(table, kConnectSourcesFile);
  if (record == nullptr) {
    return {};
  }
  auto text = unpack(table, *record);
  if (!text) {
    log::warn(kLogTarget, "the packed connect sources are unreadable", {{"error", text.error()}});
    return {};
  }
  std::string sources;
  for (const char c : text.value()) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    // One policy directive's sources: a separator would start a directive of its own.
    if (c == ';' || c == ',' || (!blank && (c < 0x21 || c > 0x7e))) {
      log::warn(kLogTarget, "the packed connect sources hold a character no source may hold");
      return {};
    }
    if (!blank) {
      sources += c;
    } else if (!sources.empty() && sources.back() != ' ') {
      sources += ' ';
    }
  }
  while (!sources.empty() && sources.back() == ' ') {
    sources.pop_back();
  }
  return sources;
}

// The table is kept by reference and must outlive the server.
AssetServer::AssetServer(const PackedTable& table, std::string_view base_policy)
    : m_table(table),
      m_policy(policy_with_sources(
          policy_with_script_hashes(base_policy, joined_hashes(table.script_hashes)), "connect-src",
          packed_connect_sources(table))) {}

// "docs/" is normalized to "/docs", then tried as "/docs", "/docs.html" and "/docs/index.html". An
// unknown path gets the entry page, so nullptr means that the entry page itself is missing.
const PackedRecord* AssetServer::lookup(std::string_view request_path) const {
  std::string path(request_path);
  if (path.empty() || path == "/") {
    return find_record(m_table, kEntryPage);
  }
  if (path.front() != '/') {
    path.insert(path.begin(), '/');
  }
  if (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  for (const auto& candidate : {path, path + ".html", path + "/index.html"}) {
    if (const auto* record = find_record(m_table, candidate)) {
      return record;
    }
  }
  log::debug(kLogTarget, "asset not found; falling back to the entry page", {{"path", path}});
  return find_record(m_table, kEntryPage);
}

Result<AssetResponse> AssetServer::serve(std::string_view request_path) const {
  const auto* record = lookup(request_path);
  if (record == nullptr) {
    return err("the packed front-end has no entry page");
  }
  auto body = unpack(m_table, *record);
  if (!body) {
    return err(std::move(body).error());
  }
  // The type follows the record found, not the request: "/docs" answered by "/docs.html" is
  // text/html. served_path is a view of the record's path, so it must not outlive the table.
  AssetResponse response{std::move(body).value(), content_type_for(record->path), {}, record->path};
  if (ends_with(record->path, ".html")) {
    response.content_security_policy =
        policy_with_script_hashes(m_policy, record->inline_script_hashes);
  }
  return response;
}

}  // namespace qv::shell
