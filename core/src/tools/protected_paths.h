#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::tools {

/// Why the agent's tools must not touch a path at all: "environment file", "credential file",
/// "private key or certificate file", "credential configuration path" or "sensitive filename".
/// Takes an absolute path as raw bytes; case-insensitive.
std::optional<std::string_view> protected_path_reason(std::string_view path);

/// The last component with "/" as the only separator, trailing separators and "." ignored;
/// empty for a root or a path ending in "..".
std::string_view last_path_component(std::string_view path);

/// The yes/no form of protected_path_reason, for the workspace editor and TODO scan.
bool is_protected_path(std::string_view path);

/// The yes/no form of protected_path_reason for the entries met in a walk down from a folder,
/// answering for each entry exactly as for its absolute path at a cost that does not grow with
/// the depth: a folder whose path matches a path rule passes that on to everything below it
/// (each such rule still matches once more is added), and the rest of a match can only reach
/// into the folder's last component, so that is all an entry's test looks at besides its name.
class ProtectedWalk {
 public:
  /// The walk's starting folder, an absolute path.
  explicit ProtectedWalk(std::string_view absolute_folder);

  /// Whether the folder's entry `name` is protected.
  bool is_protected(std::string_view name) const;

  /// The same test for the entries of the folder's subfolder `name`.
  ProtectedWalk enter(std::string_view name) const;

 private:
  ProtectedWalk(bool below_protected, std::string tail);
  std::string joined_tail(std::string_view name) const;

  // The folder's own path matches a path rule, and so does every path below it.
  bool m_below_protected = false;
  // "/" and the folder's last component in the path rules' text; empty for "/".
  std::string m_tail;
};

/// Why a path must not be deleted, moved away or overwritten: "project manifest / lock file",
/// ".git internals" or "node_modules contents". Case-sensitive.
std::optional<std::string_view> desktop_denied_reason(std::string_view path);

/// ".git internals" for a path with a component named ".git" (git's folder, or a ".git" file
/// pointing git elsewhere): git runs what it finds there (hooks, fsmonitor commands), so the
/// file tools never write, move or remove such a path; the git tools do git's own work.
std::optional<std::string_view> git_internals_reason(std::string_view path);

/// The refusal of a change under git's own files: "destination denied on desktop: .git
/// internals".
std::string git_internals_refusal();

/// "Quorvantel blocks <operation> on protected files: <reason>".
std::string protected_refusal(std::string_view operation, std::string_view reason);

/// The path relative to the canonical workspace root as lossy text ("" for the root itself), or
/// nothing when the workspace cannot be canonicalised or the path is not under it.
std::optional<std::string> relative_display_path(const std::filesystem::path& workspace,
                                                 const std::filesystem::path& path);

}  // namespace qv::tools
