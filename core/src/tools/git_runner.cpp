/*
 * Runs git as a child process and checks folders, names and paths before they become its
 * arguments. A tool first gets a canonical folder from resolve_working_dir, then passes names and
 * paths through the validators, and last calls run_git. The path functions rely on that order,
 * since they compare and relativize canonical paths. Failures travel back as ready-made texts for
 * the tool's answer.
 */
#include "tools/git_runner.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/process.h"
#include "support/os_error.h"
#include "support/path_containment.h"
#include "support/utf8_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

std::string trimmed(std::string_view text) {
  return std::string(trim_unicode_whitespace(text));
}

// Compares whole path components, not characters: with root /w/app, /w/app/src is inside but
// /w/app2 is not, as "app" and "app2" differ. The root itself counts as inside. Both paths must be
// canonical, or ".." and links would make the answer meaningless.
bool is_within(const fs::path& root, const fs::path& path) {
  auto [in_root, in_path] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return in_root == root.end();
}

// check_git_path_in_workspace: the canonical path, when it exists inside the workspace.
Result<fs::path> git_path_in_workspace(std::string_view workspace, const fs::path& path) {
  std::error_code error;
  const fs::path root = fs::canonical(fs::path(workspace), error);
  if (error) {
    return err("workspace canonicalize error: " + os_error_text(error));
  }
  // Canonicalizing follows links before the containment test, so a link inside the workspace that
  // leads out of it is refused. It also fails for a missing path, which gets the same text as an
  // outside one.
  const fs::path canonical = fs::canonical(path.is_absolute() ? path : root / path, error);
  if (error || !is_within(root, canonical)) {
    return err("git path is outside the workspace");
  }
  return canonical;
}

}  // namespace

Result<GitOutput> run_git(const fs::path& dir, std::vector<std::string> args) {
  ProcessOptions options;
  options.program = "git";
  options.args = std::move(args);
  options.environment = inherited_environment();
  // Set after the inherited environment is copied in, so it replaces a value the user may have.
  // Git then fails instead of waiting for credentials on a terminal.
  options.environment["GIT_TERMINAL_PROMPT"] = "0";
  options.working_dir = dir.string();
  auto ran = run_to_completion(std::move(options));
  if (!ran) {
    return err("git failed to start: " + os_error_text(ran.error()));
  }
  const ProcessOutput& output = ran.value();
  if (!output.status.success()) {
    if (std::string text = trimmed(lossy_utf8(output.stderr_text)); !text.empty()) {
      return err(std::move(text));
    }
    // Some failures are explained only on standard output, such as "nothing to commit" from git
    // commit.
    if (std::string text = trimmed(lossy_utf8(output.stdout_text)); !text.empty()) {
      return err(std::move(text));
    }
    return err("git exited with status " + exit_status_text(output.status));
  }
  return GitOutput{lossy_utf8(output.stdout_text), lossy_utf8(output.stderr_text)};
}

std::optional<std::string> git_output_trimmed(const fs::path& dir, std::vector<std::string> args) {
  auto output = run_git(dir, std::move(args));
  if (!output) {
    return std::nullopt;
  }
  std::string text = trimmed(output.value().stdout_text);
  return text.empty() ? std::nullopt : std::optional(std::move(text));
}

Result<fs::path> resolve_working_dir(std::string_view workspace,
                                     const std::optional<std::string>& dir) {
  const std::string_view requested = dir ? trim_unicode_whitespace(*dir) : std::string_view();
  std::error_code error;
  if (requested.empty() || requested == ".") {
    fs::path root = fs::canonical(fs::path(workspace), error);
    if (error) {
      return err("workspace canonicalize error: " + os_error_text(error));
    }
    return root;
  }
  auto resolved = resolve_path_in_workspace(fs::path(workspace), requested);
  if (!resolved) {
    switch (resolved.error().kind) {
      case WorkspacePathError::Kind::Outside:
        return err("workingDir is outside the workspace");
      case WorkspacePathError::Kind::NotFound:
        return err("workingDir not found");
      case WorkspacePathError::Kind::RootUnreadable:
        return err("IO error: " + os_error_text(resolved.error().system_error));
    }
  }
  // The error-code overload returns false when the check itself fails, so that case gets this text
  // too instead of throwing.
  if (!fs::is_directory(resolved.value(), error)) {
    return err("workingDir is not a directory");
  }
  return std::move(resolved.value());
}

Result<std::string> git_toplevel_or_error(const fs::path& dir) {
  auto output = run_git(dir, {"rev-parse", "--show-toplevel"});
  if (!output) {
    // A failure of any kind in run_git ends in this one text; git's own words are dropped.
    return err(std::string(NOT_A_GIT_REPOSITORY));
  }
  return trimmed(output.value().stdout_text);
}

Result<std::optional<std::string>> validate_git_ref_arg(const std::optional<std::string>& value,
                                                        std::string_view label) {
  const std::string_view name = value ? trim_unicode_whitespace(*value) : std::string_view();
  if (name.empty()) {
    return std::optional<std::string>();
  }
  // Tested after trimming, so " -x" is caught as "-x". A NUL would cut the name short where it is
  // passed on as a C string.
  if (name.front() == '-' || name.find('\0') != std::string_view::npos) {
    return err(fmt::format("git {} is invalid", label));
  }
  return std::optional<std::string>(name);
}

Result<std::string> validate_git_path(std::string_view workspace, const fs::path& dir,
                                      std::string_view text) {
  const std::string_view requested = trim_unicode_whitespace(text);
  if (requested.empty()) {
    return err("git path must not be empty");
  }
  // With workspace /w and dir /w/app, "src/a.c" is looked up as /w/app/src/a.c, then as
  // /w/src/a.c, which comes back as "../src/a.c". An absolute path has just one reading and gets
  // no second try.
  auto checked = git_path_in_workspace(
      workspace, requested.front() == '/' ? fs::path(requested) : dir / fs::path(requested));
  if (!checked && requested.front() != '/') {
    checked = git_path_in_workspace(workspace, fs::path(requested));
  }
  if (!checked) {
    return err(std::move(checked.error()));
  }
  // Purely textual, so `dir` must be canonical like the checked path. Naming `dir` itself gives
  // ".".
  return checked.value().lexically_relative(dir).string();
}

Result<std::vector<std::string>> validate_git_paths(std::string_view workspace, const fs::path& dir,
                                                    const std::vector<std::string>& texts) {
  std::vector<std::string> paths;
  for (const std::string& text : texts) {
    auto path = validate_git_path(workspace, dir, text);
    if (!path) {
      return Err{std::move(path.error())};
    }
    paths.push_back(std::move(path.value()));
  }
  return paths;
}

}  // namespace qv::tools
