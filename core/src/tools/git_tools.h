#pragma once

#include <string_view>

#include "tools/git_args.h"
#include "tools/tool_paths.h"

// The agent's git tools: each runs git in the working folder chosen by `cwd` and answers a
// result object or git's own failure text.
namespace qv::tools {

/// Branch, upstream, ahead/behind and porcelain status; outside a repository an answer with
/// isGitRepository false rather than a failure.
ToolOutcome git_status(std::string_view workspace, const GitStatusArgs& args);

/// git diff (or diff --staged), of one path when given.
ToolOutcome git_diff(std::string_view workspace, const GitDiffArgs& args);

/// git add of the given paths, or add -A with `all`.
ToolOutcome git_add(std::string_view workspace, const GitAddArgs& args);

/// Stages the given files, commits with the message and answers the new commit.
ToolOutcome git_commit(std::string_view workspace, const GitCommitArgs& args);

ToolOutcome git_pull(std::string_view workspace, const GitPullArgs& args);

ToolOutcome git_push(std::string_view workspace, const GitPushArgs& args);

}  // namespace qv::tools
