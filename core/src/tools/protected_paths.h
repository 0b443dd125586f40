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

/// The yes/no form of protected_path_reason, for the workspace editor, listing and TODO scan.
bool is_protected_path(std::string_view path);

/// Why a path must not be deleted, moved away or overwritten: "project manifest / lock file",
/// ".git internals" or "node_modules contents". Case-sensitive.
std::optional<std::string_view> desktop_denied_reason(std::string_view path);

/// "Quorvantel blocks <operation> on protected files: <reason>".
std::string protected_refusal(std::string_view operation, std::string_view reason);

/// The path relative to the canonical workspace root as lossy text ("" for the root itself), or
/// nothing when the workspace cannot be canonicalised or the path is not under it.
std::optional<std::string> relative_display_path(const std::filesystem::path& workspace,
                                                 const std::filesystem::path& path);

}  // namespace qv::tools
