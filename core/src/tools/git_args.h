/*
 * Describes the JSON arguments of each git tool as a plain struct plus a table that ties JSON keys
 * to members. The decoder gets json_name and the tuple from json_fields(), where alias() names a
 * second accepted key and or_default() marks a flag that may keep its initial value. The structs
 * check nothing beyond this mapping; blank text, clashing options and paths are dealt with by the
 * tool functions that receive them. A new member has to be added to the tuple as well, or it is
 * not decoded.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/json_decoder.h"

namespace qv::tools {

// The argument records of the git tools, as decoded from the agent's arguments. `cwd` (or
// `workingDir`) is the folder git runs in; absent means the workspace root.

struct GitStatusArgs {
  std::optional<std::string> cwd;
  static constexpr std::string_view json_name = "GitStatusArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("cwd", &GitStatusArgs::cwd).alias("workingDir"));
  }
};

// `path` and `file` are two names for one target: git_diff takes a single value from them through
// first_alias_value, and compares without a path limit if there is none.
struct GitDiffArgs {
  std::optional<std::string> path;
  std::optional<std::string> file;
  std::optional<std::string> cwd;
  bool staged = false;
  static constexpr std::string_view json_name = "GitDiffArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &GitDiffArgs::path),
                           qv::json::field("file", &GitDiffArgs::file),
                           qv::json::field("cwd", &GitDiffArgs::cwd).alias("workingDir"),
                           qv::json::field("staged", &GitDiffArgs::staged).or_default());
  }
};

// The sources add up: git_add stages the entries of `files` followed by the one value taken from
// `path` and `file`. With `all` set, these are ignored.
struct GitAddArgs {
  std::optional<std::string> path;
  std::optional<std::string> file;
  std::optional<std::vector<std::string>> files;
  std::optional<std::string> cwd;
  bool all = false;
  static constexpr std::string_view json_name = "GitAddArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("path", &GitAddArgs::path),
                           qv::json::field("file", &GitAddArgs::file),
                           qv::json::field("files", &GitAddArgs::files),
                           qv::json::field("cwd", &GitAddArgs::cwd).alias("workingDir"),
                           qv::json::field("all", &GitAddArgs::all).or_default());
  }
};

// `message` is neither optional nor marked or_default(), unlike the other fields; git_commit also
// refuses one that is blank. `files` are staged before the commit, on top of what the index
// already holds.
struct GitCommitArgs {
  std::string message;
  std::optional<std::vector<std::string>> files;
  std::optional<std::string> cwd;
  bool allow_empty = false;
  static constexpr std::string_view json_name = "GitCommitArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("message", &GitCommitArgs::message),
                           qv::json::field("files", &GitCommitArgs::files),
                           qv::json::field("cwd", &GitCommitArgs::cwd).alias("workingDir"),
                           qv::json::field("allow_empty", &GitCommitArgs::allow_empty)
                               .alias("allowEmpty")
                               .or_default());
  }
};

// A branch is accepted only together with a remote, which git_pull checks. Both flags may be set,
// and each then adds its own option.
struct GitPullArgs {
  std::optional<std::string> remote;
  std::optional<std::string> branch;
  std::optional<std::string> cwd;
  bool rebase = false;
  bool ff_only = false;
  static constexpr std::string_view json_name = "GitPullArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        qv::json::field("remote", &GitPullArgs::remote),
        qv::json::field("branch", &GitPullArgs::branch),
        qv::json::field("cwd", &GitPullArgs::cwd).alias("workingDir"),
        qv::json::field("rebase", &GitPullArgs::rebase).or_default(),
        qv::json::field("ff_only", &GitPullArgs::ff_only).alias("ffOnly").or_default());
  }
};

// `set_upstream` needs both remote and branch, while a push without it may leave out the branch or
// both.
struct GitPushArgs {
  std::optional<std::string> remote;
  std::optional<std::string> branch;
  bool set_upstream = false;
  bool force_with_lease = false;
  std::optional<std::string> cwd;
  static constexpr std::string_view json_name = "GitPushArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("remote", &GitPushArgs::remote),
                           qv::json::field("branch", &GitPushArgs::branch),
                           qv::json::field("set_upstream", &GitPushArgs::set_upstream)
                               .alias("setUpstream")
                               .or_default(),
                           qv::json::field("force_with_lease", &GitPushArgs::force_with_lease)
                               .alias("forceWithLease")
                               .or_default(),
                           qv::json::field("cwd", &GitPushArgs::cwd).alias("workingDir"));
  }
};

}  // namespace qv::tools
