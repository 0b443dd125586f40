/*
 * Implements the git tools as sequences of git commands whose output is turned into JSON. Each
 * tool settles its working folder first, builds an argument list from the checked arguments, runs
 * git there and passes a failure on as an error text. Outside a repository git_status still
 * answers with a record, while the other tools fail. Nothing is kept between calls, and a
 * multi-step tool such as git_commit does not undo earlier steps when a later one fails.
 */
#include "tools/git_tools.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "support/utf8_text.h"
#include "tools/git_runner.h"
#include "tools/tool_args.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

using nlohmann::json;

// The working folder of a git tool that needs a repository.
Result<fs::path> repository_dir(std::string_view workspace, const std::optional<std::string>& cwd) {
  auto dir = resolve_working_dir(workspace, cwd);
  if (!dir) {
    return dir;
  }
  // Only the success of this lookup matters. Git runs in the requested folder, not at the top
  // level, because paths are later made relative to that folder.
  if (auto top = git_toplevel_or_error(dir.value()); !top) {
    return err(std::move(top.error()));
  }
  return dir;
}

// Reads a whole field as a decimal count. std::from_chars takes no plus sign, so one is removed
// first: "+3" gives 3. A minus sign, trailing characters as in "12x", an empty field or a number
// beyond 64 bits gives nothing.
std::optional<std::uint64_t> unsigned_count(std::string_view field) {
  if (field.starts_with('+')) {
    field.remove_prefix(1);
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || field.empty()) {
    return std::nullopt;
  }
  return value;
}

json or_null(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Returns both streams because git reports much of a pull's or push's progress on standard error
// even when it succeeds.
ToolOutcome git_output_answer(Result<GitOutput> output) {
  if (!output) {
    return err(std::move(output.error()));
  }
  return json{{"stderr", std::move(output.value().stderr_text)},
              {"stdout", std::move(output.value().stdout_text)}};
}

// The remote and branch arguments of pull and push: a branch only after a remote.
Result<Ok> append_remote_and_branch(std::vector<std::string>& args,
                                    const std::optional<std::string>& remote,
                                    const std::optional<std::string>& branch,
                                    std::string_view no_remote_text) {
  auto checked_remote = validate_git_ref_arg(remote, "remote");
  if (!checked_remote) {
    return Err{std::move(checked_remote.error())};
  }
  if (!checked_remote.value()) {
    // Git reads the first name after the options as the remote, so a branch on its own would be
    // taken for one. A blank branch counts as absent, and then nothing is appended and git uses
    // its configured defaults.
    if (branch && !trim_unicode_whitespace(*branch).empty()) {
      return err(std::string(no_remote_text));
    }
    return Ok{};
  }
  args.push_back(*checked_remote.value());
  auto checked_branch = validate_git_ref_arg(branch, "branch");
  if (!checked_branch) {
    // The remote is already in `args` at this point, so callers must drop the list on an error, as
    // both do.
    return Err{std::move(checked_branch.error())};
  }
  if (checked_branch.value()) {
    args.push_back(*checked_branch.value());
  }
  return Ok{};
}

}  // namespace

ToolOutcome git_status(std::string_view workspace, const GitStatusArgs& args) {
  auto dir = resolve_working_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  auto top = git_toplevel_or_error(dir.value());
  if (!top) {
    // A folder outside a repository is a normal answer here, with the same keys as the full record
    // plus a message.
    return json{{"ahead", nullptr},       {"behind", nullptr},
                {"branch", nullptr},      {"isGitRepository", false},
                {"message", top.error()}, {"repositoryRoot", nullptr},
                {"status", ""},           {"upstream", nullptr}};
  }
  json ahead = nullptr;
  json behind = nullptr;
  // The left count is commits only HEAD has, the right one those only the upstream has: "2\t5"
  // means 2 ahead and 5 behind. Without an upstream git fails, and both stay null instead of
  // failing the tool.
  if (auto counts =
          git_output_trimmed(dir.value(), {"rev-list", "--left-right", "--count", "HEAD...@{u}"})) {
    std::istringstream fields(*counts);
    std::string first;
    std::string second;
    fields >> first >> second;
    auto left = unsigned_count(first);
    auto right = unsigned_count(second);
    if (left && right) {
      ahead = *left;
      behind = *right;
    }
  }
  // The one query after the repository check whose failure fails the tool. Its output is passed on
  // untrimmed, since a line such as " M a.c" begins with a meaningful space.
  auto status = run_git(dir.value(), {"status", "--porcelain"});
  if (!status) {
    return err(std::move(status.error()));
  }
  auto branch = git_output_trimmed(dir.value(), {"branch", "--show-current"});
  // On a detached HEAD the first command prints nothing, which git_output_trimmed turns into no
  // value; the second then answers "HEAD".
  if (!branch) {
    branch = git_output_trimmed(dir.value(), {"rev-parse", "--abbrev-ref", "HEAD"});
  }
  auto upstream = git_output_trimmed(dir.value(),
                                     {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}"});
  return json{{"ahead", ahead},
              {"behind", behind},
              {"branch", or_null(branch)},
              {"isGitRepository", true},
              {"repositoryRoot", top.value()},
              {"status", std::move(status.value().stdout_text)},
              {"upstream", or_null(upstream)}};
}

ToolOutcome git_diff(std::string_view workspace, const GitDiffArgs& args) {
  auto dir = repository_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  std::vector<std::string> git_args{"diff"};
  if (args.staged) {
    git_args.emplace_back("--staged");
  }
  if (auto path = first_alias_value(args.path, args.file)) {
    auto relative = validate_git_path(workspace, dir.value(), *path);
    if (!relative) {
      return err(std::move(relative.error()));
    }
    // Ends the options and revisions, so a file named like a branch or starting with a dash is
    // still read as a path.
    git_args.emplace_back("--");
    git_args.push_back(std::move(relative.value()));
  }
  auto output = run_git(dir.value(), std::move(git_args));
  if (!output) {
    return err(std::move(output.error()));
  }
  return json{{"diff", std::move(output.value().stdout_text)}};
}

ToolOutcome git_add(std::string_view workspace, const GitAddArgs& args) {
  auto dir = repository_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  std::vector<std::string> candidates;
  for (const std::string& file : args.files.value_or(std::vector<std::string>{})) {
    // Blank entries are skipped, so a list of nothing but blanks, with no path or file, ends in
    // the "requires" error unless `all` is set.
    if (std::string_view trimmed = trim_unicode_whitespace(file); !trimmed.empty()) {
      candidates.emplace_back(trimmed);
    }
  }
  if (auto path = first_alias_value(args.path, args.file)) {
    candidates.push_back(std::move(*path));
  }
  std::vector<std::string> git_args{"add"};
  std::vector<std::string> staged;
  // Wins over named paths, which are then not even validated, and the answer's "files" stays an
  // empty list.
  if (args.all) {
    git_args.emplace_back("-A");
  } else if (!candidates.empty()) {
    auto paths = validate_git_paths(workspace, dir.value(), candidates);
    if (!paths) {
      return err(std::move(paths.error()));
    }
    staged = std::move(paths.value());
    git_args.emplace_back("--");
    // Copied, not moved, as `staged` is also the answer. It lists the paths relative to the
    // working folder, not as the caller wrote them.
    git_args.insert(git_args.end(), staged.begin(), staged.end());
  } else {
    return err("git_add requires a path, file, files, or all=true");
  }
  if (auto output = run_git(dir.value(), std::move(git_args)); !output) {
    return err(std::move(output.error()));
  }
  return json{{"files", staged}};
}

ToolOutcome git_commit(std::string_view workspace, const GitCommitArgs& args) {
  auto dir = repository_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  const std::string message(trim_unicode_whitespace(args.message));
  // Checked before anything is staged, so a blank message leaves the index as it was.
  if (message.empty()) {
    return err("commit message is empty");
  }
  if (args.files && !args.files->empty()) {
    // Entries go to validation unfiltered, so unlike in git_add a blank one is an error. All are
    // checked before git add runs: one bad path means none is staged.
    auto paths = validate_git_paths(workspace, dir.value(), *args.files);
    if (!paths) {
      return err(std::move(paths.error()));
    }
    std::vector<std::string> add_args{"add", "--"};
    add_args.insert(add_args.end(), paths.value().begin(), paths.value().end());
    if (auto added = run_git(dir.value(), std::move(add_args)); !added) {
      return err(std::move(added.error()));
    }
  }
  // No paths are given to the commit itself, so it takes everything in the index, including what
  // was staged before this call.
  std::vector<std::string> commit_args{"commit", "-m", message};
  if (args.allow_empty) {
    commit_args.emplace_back("--allow-empty");
  }
  auto committed = run_git(dir.value(), std::move(commit_args));
  if (!committed) {
    return err(std::move(committed.error()));
  }
  // Has to follow the commit, as HEAD names the new commit only then.
  auto head = run_git(dir.value(), {"rev-parse", "HEAD"});
  if (!head) {
    return err(std::move(head.error()));
  }
  const std::string hash(trim_unicode_whitespace(head.value().stdout_text));
  return json{{"commitHash", hash.empty() ? json(nullptr) : json(hash)},
              {"summary", std::string(trim_unicode_whitespace(committed.value().stdout_text))}};
}

ToolOutcome git_pull(std::string_view workspace, const GitPullArgs& args) {
  auto dir = repository_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  std::vector<std::string> git_args{"pull"};
  if (args.rebase) {
    git_args.emplace_back("--rebase");
  }
  if (args.ff_only) {
    git_args.emplace_back("--ff-only");
  }
  // Comes after the flags so that the names end up last: rebase with "origin" and "main" gives
  // pull --rebase origin main.
  if (auto added = append_remote_and_branch(git_args, args.remote, args.branch,
                                            "git_pull branch requires remote");
      !added) {
    return err(std::move(added.error()));
  }
  return git_output_answer(run_git(dir.value(), std::move(git_args)));
}

ToolOutcome git_push(std::string_view workspace, const GitPushArgs& args) {
  auto dir = repository_dir(workspace, args.cwd);
  if (!dir) {
    return err(std::move(dir.error()));
  }
  std::vector<std::string> git_args{"push"};
  if (args.set_upstream) {
    git_args.emplace_back("-u");
  }
  // Lets git overwrite the remote branch only while it still stands where the local tracking ref
  // last saw it.
  if (args.force_with_lease) {
    git_args.emplace_back("--force-with-lease");
  }
  auto blank = [](const std::optional<std::string>& text) {
    return !text || trim_unicode_whitespace(*text).empty();
  };
  // Needed besides the check in append_remote_and_branch, which accepts a remote without a branch:
  // "origin" alone would pass there and run push -u origin.
  if (args.set_upstream && (blank(args.remote) || blank(args.branch))) {
    return err("git_push setUpstream requires remote and branch");
  }
  if (auto added = append_remote_and_branch(git_args, args.remote, args.branch,
                                            "git_push branch requires remote");
      !added) {
    return err(std::move(added.error()));
  }
  return git_output_answer(run_git(dir.value(), std::move(git_args)));
}

}  // namespace qv::tools
