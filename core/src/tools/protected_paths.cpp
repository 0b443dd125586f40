/*
 * Judges paths by their text and names the reason a tool must leave one alone. One family of rules
 * tests the last component and the whole lower-cased path for credentials; another,
 * case-sensitive, looks for manifests, git's files and installed packages. ProtectedWalk applies
 * the first family during a descent, carrying a flag and one folder's text instead of the full
 * path. Only relative_display_path consults the file system.
 */
#include "tools/protected_paths.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "support/utf8_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

// The text the path rules test: lossy, lower-cased, every backslash read as "/".
std::string path_rule_text(std::string_view raw_path) {
  std::string text =
      unicode_lower(is_valid_utf8(raw_path) ? std::string(raw_path) : lossy_utf8(raw_path));
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The text after the last dot of a file name; none for "..", for a name without a dot and for a
// name whose only dot leads it (".pem").
std::optional<std::string> ascii_lower_extension(std::string_view name) {
  // The last dot counts: "server.key" gives "key", "server.key.bak" gives "bak".
  const auto dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  const auto extension = name.substr(dot + 1);
  // Only the extension has to be valid UTF-8, so bad bytes before the dot do not hide it.
  if (!is_valid_utf8(extension)) {
    return std::nullopt;
  }
  return ascii_lower(extension);
}

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& candidates) {
  return std::find(candidates.begin(), candidates.end(), value) != candidates.end();
}

bool contains_or_ends_with(std::string_view text, std::string_view folder) {
  // The match must end at a "/" or at the end of the path: "/.ssh" is found in "/home/.ssh" and
  // "/home/.ssh/known_hosts", but not in "/home/.sshrc".
  const std::string inner = fmt::format("{}/", folder);
  return text.find(inner) != std::string_view::npos || text.ends_with(folder);
}

std::optional<std::string_view> name_reason(std::string_view raw_name) {
  // An invalid name becomes empty and fails the exact comparisons; the extension test works on the
  // raw name instead.
  const std::string name = is_valid_utf8(raw_name) ? unicode_lower(raw_name) : std::string();
  if (name == ".env" || (name.size() >= 5 && name.starts_with(".env."))) {
    return "environment file";
  }
  constexpr std::array<std::string_view, 5> credential_files = {"id_rsa", "id_ecdsa", "id_ed25519",
                                                                ".npmrc", ".pypirc"};
  if (is_one_of(name, credential_files)) {
    return "credential file";
  }
  constexpr std::array<std::string_view, 4> key_extensions = {"pem", "key", "pfx", "p12"};
  const auto extension = ascii_lower_extension(raw_name);
  if (extension && is_one_of(std::string_view(*extension), key_extensions)) {
    return "private key or certificate file";
  }
  return std::nullopt;
}

// The path rules on path_rule_text.
std::optional<std::string_view> path_reason(std::string_view text) {
  constexpr std::array<std::string_view, 4> credential_folders = {"/config/secrets", "/.ssh",
                                                                  "/.aws", "/.gnupg"};
  const bool credential_folder =
      std::any_of(credential_folders.begin(), credential_folders.end(),
                  [&](std::string_view folder) { return contains_or_ends_with(text, folder); });
  // Unlike the folders above, this is a plain substring test, so "/.git/config.worktree" matches
  // too.
  if (credential_folder || text.find("/.git/config") != std::string::npos) {
    return "credential configuration path";
  }
  constexpr std::array<std::string_view, 3> sensitive_words = {"password", "secret", "token"};
  // The words are sought in the whole path, so a folder named "tokens" protects everything below
  // it.
  if (std::any_of(sensitive_words.begin(), sensitive_words.end(),
                  [&](std::string_view word) { return text.find(word) != std::string::npos; })) {
    return "sensitive filename";
  }
  return std::nullopt;
}

// Component-wise, so that /a/bc is not taken to lie under /a/b.
std::optional<fs::path> remainder_under(const fs::path& root, const fs::path& path) {
  // The comparison is purely lexical: "." is stepped over, ".." is not resolved. Root "/a/b" and
  // path "/a/./b/c" leave "c"; a path that ends before the root does is not under it.
  auto candidate = path.begin();
  for (const auto& component : root) {
    if (component.empty()) {
      continue;
    }
    while (candidate != path.end() && (candidate->empty() || *candidate == ".")) {
      ++candidate;
    }
    if (candidate == path.end() || *candidate != component) {
      return std::nullopt;
    }
    ++candidate;
  }
  fs::path remainder;
  for (; candidate != path.end(); ++candidate) {
    if (!candidate->empty() && *candidate != ".") {
      remainder /= *candidate;
    }
  }
  return remainder;
}

}  // namespace

std::string_view last_path_component(std::string_view path) {
  // Cuts components off the end until one counts: for "/a/b/./" the empty one and "." are dropped
  // and "b" is answered.
  while (!path.empty()) {
    const auto slash = path.rfind('/');
    const auto component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    if (component.empty() || component == ".") {
      continue;
    }
    return component == ".." ? std::string_view{} : component;
  }
  return {};
}

std::optional<std::string_view> protected_path_reason(std::string_view path) {
  // Name rules go first, so "/w/.ssh/id_rsa" is reported as a credential file rather than by its
  // folder.
  if (auto reason = name_reason(last_path_component(path))) {
    return reason;
  }
  return path_reason(path_rule_text(path));
}

bool is_protected_path(std::string_view path) {
  return protected_path_reason(path).has_value();
}

ProtectedWalk::ProtectedWalk(std::string_view absolute_folder)
    : m_below_protected(path_reason(path_rule_text(absolute_folder)).has_value()) {
  const auto slash = absolute_folder.rfind('/');
  // The folder has to come without a trailing slash, as the text after the last one becomes the
  // tail. For "/" the tail stays empty.
  if (slash != std::string_view::npos && slash + 1 < absolute_folder.size()) {
    m_tail = "/" + path_rule_text(absolute_folder.substr(slash + 1));
  }
}

ProtectedWalk::ProtectedWalk(bool below_protected, std::string tail)
    : m_below_protected(below_protected), m_tail(std::move(tail)) {}

bool ProtectedWalk::is_protected(std::string_view name) const {
  // The flag covers matches made higher up. A new path match must involve this name, and the
  // longest rules span two components, as in "/.git/config", so tail and name are enough. A rule
  // of three components would need a longer tail.
  return m_below_protected || name_reason(name).has_value() ||
         path_reason(joined_tail(name)).has_value();
}

ProtectedWalk ProtectedWalk::enter(std::string_view name) const {
  std::string tail = joined_tail(name);
  // Only path rules are inherited. A folder named ".env" is protected by its name, yet its entries
  // are judged on their own, as protected_path_reason does.
  const bool below_protected = m_below_protected || path_reason(tail).has_value();
  // Drops the parent's part, but only after the test has seen both: of "/work/src", "/src" goes
  // on.
  tail.erase(0, m_tail.size());
  return ProtectedWalk(below_protected, std::move(tail));
}

std::string ProtectedWalk::joined_tail(std::string_view name) const {
  return m_tail + "/" + path_rule_text(name);
}

std::optional<std::string_view> desktop_denied_reason(std::string_view path) {
  constexpr std::array<std::string_view, 5> manifests = {
      "package.json", "package-lock.json", "yarn.lock", "pnpm-lock.yaml", "Cargo.lock"};
  if (is_one_of(last_path_component(path), manifests)) {
    return "project manifest / lock file";
  }
  // Tested before node_modules, so a repository inside a package is reported as git's.
  if (auto reason = git_internals_reason(path)) {
    return reason;
  }
  if (contains_or_ends_with(lossy_utf8(path), "/node_modules")) {
    return "node_modules contents";
  }
  return std::nullopt;
}

std::optional<std::string_view> git_internals_reason(std::string_view path) {
  // The component must match exactly: "/w/.gitignore" and "/w/project.git" are left alone.
  if (contains_or_ends_with(lossy_utf8(path), "/.git")) {
    return ".git internals";
  }
  return std::nullopt;
}

std::string git_internals_refusal() {
  return "destination denied on desktop: .git internals";
}

std::string protected_refusal(std::string_view operation, std::string_view reason) {
  return fmt::format("Quorvantel blocks {} on protected files: {}", operation, reason);
}

std::optional<std::string> relative_display_path(const fs::path& workspace, const fs::path& path) {
  std::error_code error;
  // Only the workspace is canonicalised. A `path` that still runs through a link may not begin
  // with the root's text, and then nothing is answered.
  const fs::path root = fs::canonical(workspace, error);
  if (error) {
    return std::nullopt;
  }
  auto remainder = remainder_under(root, path);
  if (!remainder) {
    return std::nullopt;
  }
  return lossy_utf8(remainder->native());
}

}  // namespace qv::tools
