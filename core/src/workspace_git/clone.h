#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/json_decoder.h"
#include "support/result.h"

// Cloning one of the connected GitHub account's repositories into a folder the user picks.
namespace qv::workspace_git {

struct CloneGitRepoArgs {
  std::string clone_url;
  std::string name;

  static constexpr std::string_view json_name = "CloneGitRepoArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("cloneUrl", &CloneGitRepoArgs::clone_url),
                           json::field("name", &CloneGitRepoArgs::name));
  }
};

/// A clone the checks let through: what git is given.
struct CloneRequest {
  /// The trimmed URL, an https GitHub owner/repository address without credentials.
  std::string url;
  /// The repository's name made fit to name a folder.
  std::string folder_name;
};

/// The checks made before the user is asked for a folder, each with its refusal text.
Result<CloneRequest> check_clone_request(const CloneGitRepoArgs& args);

/// Clones into parent/<folder name> with `git clone -- <url> <destination>` and answers the
/// canonical destination; an existing destination is refused before git runs.
Result<std::filesystem::path> clone_repository(const CloneRequest& request,
                                               const std::filesystem::path& parent);

}  // namespace qv::workspace_git
