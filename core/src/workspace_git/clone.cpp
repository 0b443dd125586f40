/*
 * Checks a clone request and then carries it out, in two calls so that a folder can be chosen in
 * between. check_clone_request works on text alone and yields the URL and folder name that
 * clone_repository relies on without checking them again. clone_repository joins the name to the
 * chosen parent, runs git and answers the new folder's canonical path.
 */
#include "workspace_git/clone.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "workspace_git/folder_names.h"
#include "workspace_git/git_runner.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

// Compared byte for byte: lower-case scheme and host, no port, no user part.
constexpr std::string_view kRequiredStart = "https://github.com/";

// Takes off repeated prefixes, not just one. The prefix must not be empty: every text starts with
// the empty string, so the loop would not end.
std::string_view strip_leading(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) {
    text.remove_prefix(prefix.size());
  }
  return text;
}

// "tool.git.git" becomes "tool" with the suffix ".git". An empty suffix would loop forever.
std::string_view strip_trailing(std::string_view text, std::string_view suffix) {
  while (text.ends_with(suffix)) {
    text.remove_suffix(suffix.size());
  }
  return text;
}

// Only the ends are touched: "..a.b.." gives "a.b" (first 2, last 4, length 3). Text made up of
// nothing but the unwanted character gives an empty view.
std::string_view strip_both_ends(std::string_view text, char unwanted) {
  const std::size_t first = text.find_first_not_of(unwanted);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(unwanted) - first + 1);
}

// Exactly "<owner>/<repository>" once the start and any ".git" ending are taken off; a query or
// fragment stays part of the repository and is left to git.
bool names_owner_and_repository(std::string_view url) {
  const std::string_view path = strip_trailing(strip_leading(url, kRequiredStart), ".git");
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos || path.find('/', slash + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view owner = path.substr(0, slash);
  const std::string_view repository = path.substr(slash + 1);
  return !owner.empty() && !repository.empty() && owner.front() != '-' && repository.front() != '-';
}

Result<std::string> check_url(std::string_view clone_url) {
  const std::string_view url = trim_unicode_whitespace(clone_url);
  if (!url.starts_with(kRequiredStart)) {
    return err(
        "Only HTTPS GitHub repository URLs from the connected user's GitHub account are "
        "allowed.");
  }
  // Program arguments end at the first NUL, so git would get a shorter URL than the one checked
  // here.
  if (url.find('\0') != std::string_view::npos) {
    return err("GitHub clone URL must not contain a NUL byte.");
  }
  // A user part before the host has already failed the start check; this refuses "@" anywhere
  // later too, as in "owner/tool@v1".
  if (strip_leading(url, "https://").find('@') != std::string_view::npos) {
    return err("GitHub clone URL must not embed credentials.");
  }
  if (!names_owner_and_repository(url)) {
    return err("GitHub clone URL must target an owner/repo repository.");
  }
  // The ".git" ending was removed only for the check; git gets the trimmed URL with it.
  return std::string(url);
}

Result<std::string> folder_name_of(std::string_view repository_name) {
  const std::string_view name = trim_unicode_whitespace(repository_name);
  if (name.empty()) {
    return err("Repository name is empty.");
  }
  // "My Tool!" becomes "My-Tool-" here and "My-Tool" once the ends are stripped. No slash
  // survives, so the name stays a single path component.
  const std::string hyphenated = hyphenate_name(name, "-._");
  std::string folder(strip_both_ends(strip_both_ends(hyphenated, '.'), '-'));
  // Dots are stripped before hyphens, so dots behind a hyphen survive: "-..-" becomes "..", which
  // would name the parent's own parent.
  if (folder.empty() || folder == "." || folder == "..") {
    return err("Repository name cannot be used as a folder name.");
  }
  return folder;
}

}  // namespace

Result<CloneRequest> check_clone_request(const CloneGitRepoArgs& args) {
  auto url = check_url(args.clone_url);
  if (!url) {
    return Err{std::move(url).error()};
  }
  auto folder_name = folder_name_of(args.name);
  if (!folder_name) {
    return Err{std::move(folder_name).error()};
  }
  return CloneRequest{std::move(url.value()), std::move(folder_name.value())};
}

Result<fs::path> clone_repository(const CloneRequest& request, const fs::path& parent) {
  const fs::path destination = parent / request.folder_name;
  // An earlier clone (or anything else there) is never overwritten or merged into.
  if (struct stat info{}; ::stat(destination.c_str(), &info) == 0) {
    return err(fmt::format("Destination already exists: {}", lossy_utf8(destination.native())));
  }
  ProcessOptions command;
  command.program = "git";
  // "--" ends git's options, so neither the URL nor the destination can be taken for one.
  command.args = {"clone", "--", request.url, destination.native()};
  command.environment = git_environment();
  command.stdin_mode = StdioMode::Null;
  auto cloned = run_git(steps::kClone, std::move(command));
  if (!cloned) {
    return Err{std::move(cloned).error()};
  }
  std::error_code error;
  // canonical needs an existing path, so it can run only after the clone.
  fs::path canonical = fs::canonical(destination, error);
  if (error) {
    return err("Could not open cloned repository: " + os_error_text(error));
  }
  return canonical;
}

}  // namespace qv::workspace_git
