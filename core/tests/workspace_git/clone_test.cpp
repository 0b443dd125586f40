/*
 * Tests cloning in two layers. The first calls the request check directly with tables of addresses
 * and names, without git or a picker. The second runs the whole command, where the check comes
 * first, then the folder picker, then the test for an existing destination, and git last. No
 * network is needed, because git's configuration redirects GitHub addresses to local bare
 * repositories or to a small test server.
 */
#include "workspace_git/clone.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/http_test_server.h"
#include "workspace_git/git_fixture.h"

namespace qv::workspace_git_testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using workspace_git::check_clone_request;
using workspace_git::CloneGitRepoArgs;

// The leading "!" marks a refusal in the tables; tests of the command skip it by adding 1 to the
// pointer.
constexpr const char* kOnlyGitHub =
    "!Only HTTPS GitHub repository URLs from the connected user's GitHub account are allowed.";
constexpr const char* kCredentials = "!GitHub clone URL must not embed credentials.";
constexpr const char* kOwnerRepo = "!GitHub clone URL must target an owner/repo repository.";

// The URL git would get, or "!" and the refusal.
std::string checked_url(const std::string& url) {
  // The folder name is a valid one, so a refusal can only come from the address.
  auto request = check_clone_request({url, "repo"});
  return request ? request.value().url : "!" + request.error();
}

// The folder name, or "!" and the refusal.
std::string checked_name(const std::string& name) {
  // The address is a valid one, so a refusal can only come from the name.
  auto request = check_clone_request({"https://github.com/o/r", name});
  return request ? request.value().folder_name : "!" + request.error();
}

TEST(CloneChecks, OnlyOwnerAndRepositoryAddressesOfGitHubOverHttpsPass) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://github.com/octo/site", "https://github.com/octo/site"},
      {"  https://github.com/octo/site.git\n", "https://github.com/octo/site.git"},
      {"https://github.com/octo/site.git.git", "https://github.com/octo/site.git.git"},
      {"https://github.com/octo/site?tab=readme", "https://github.com/octo/site?tab=readme"},
      {"https://github.com/octo/my.site", "https://github.com/octo/my.site"},
      {"HTTPS://github.com/octo/site", kOnlyGitHub},
      {"https://GitHub.com/octo/site", kOnlyGitHub},
      {"http://github.com/octo/site", kOnlyGitHub},
      {"https://github.com:443/octo/site", kOnlyGitHub},
      {"https://user@github.com/octo/site", kOnlyGitHub},
      {"https://gitlab.com/octo/site", kOnlyGitHub},
      {"git@github.com:octo/site.git", kOnlyGitHub},
      {"https://github.com", kOnlyGitHub},
      {"https://github.com/", kOwnerRepo},
      {"https://github.com/octo:token@site/x", kCredentials},
      {"https://github.com/octo/site@main", kCredentials},
      {"https://github.com/octo/site/", kOwnerRepo},
      {"https://github.com/octo/site/tree/main", kOwnerRepo},
      {"https://github.com//site", kOwnerRepo},
      {"https://github.com/octo/", kOwnerRepo},
      {"https://github.com/-octo/site", kOwnerRepo},
      {"https://github.com/octo/--upload-pack=x", kOwnerRepo},
      {"https://github.com/octo", kOwnerRepo},
      {std::string("https://github.com/octo/site") + '\0' + " -x",
       "!GitHub clone URL must not contain a NUL byte."},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(checked_url(url), expected) << url;
  }
}

TEST(CloneChecks, TheRepositoryNameBecomesASafeFolderName) {
  // Blank space is trimmed, and characters other than letters, digits, dot, underscore and dash
  // turn into dashes. Outer dots are removed before outer dashes, so "-.x" keeps its dot and
  // "-..-" ends as "..", which is refused. An input blank from the start has a message of its own,
  // unlike one such as the euro sign that has nothing left after the conversion.
  const std::pair<std::string, std::string> cases[] = {
      {"site", "site"},
      {"  my site  ", "my-site"},
      {"my.site_v2-x", "my.site_v2-x"},
      {"caf\xC3\xA9", "caf"},
      {"..hidden..", "hidden"},
      {"-.x", ".x"},
      {"a/../b", "a-..-b"},
      {"   ", "!Repository name is empty."},
      {"", "!Repository name is empty."},
      {"..", "!Repository name cannot be used as a folder name."},
      {"-.-", "!Repository name cannot be used as a folder name."},
      {"-..-", "!Repository name cannot be used as a folder name."},
      {"\xE2\x82\xAC", "!Repository name cannot be used as a folder name."},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(checked_name(name), expected) << name;
  }
}

class Clone : public WorkUnitTest {
 protected:
  // Appends to the configuration so that settings already there stay in force.
  Clone() {
    // "https://github.com/" leads to bare repositories made here.
    std::ofstream(global_config, std::ios::app) << "[url \"file://" << remotes.path().string()
                                                << "/\"]\n\tinsteadOf = https://github.com/\n";
    const fs::path bare = remotes / "octo" / "site.git";
    fs::create_directories(bare);
    git(bare, {"init", "-q", "--bare", "-b", "main"});
    // Gives the bare repository the workspace's history, so a clone has a README.md to check.
    git(app, {"push", "-q", bare.string(), "main"});
    fs::create_directories(destinations);
  }

  json clone_args(const std::string& url, const std::string& name) const {
    return {{"args", {{"cloneUrl", url}, {"name", name}}}};
  }

  qv::testing::TempDir remotes;
  // Built from the base class's folder, which is ready by then; the constructor creates it on
  // disk.
  const fs::path destinations = parent / "projects";
};

TEST_F(Clone, TheClonedFolderIsAnsweredAsTheNewWorkspace) {
  picker->answer = std::optional<std::string>(destinations.string());
  // The answer's name is the cleaned folder name, My-Site, and not the name that was asked for.
  EXPECT_EQ(answer("workspace_clone_git_repo",
                   clone_args(" https://github.com/octo/site.git ", "My Site")),
            json({{"path", (destinations / "My-Site").string()}, {"name", "My-Site"}}));
  EXPECT_EQ(qv::testing::file_contents(destinations / "My-Site" / "README.md"), "hello\n");
  // git got the URL it was checked as: trimmed.
  EXPECT_EQ(git_line(destinations / "My-Site", {"config", "remote.origin.url"}),
            "https://github.com/octo/site.git");
  // Without ".git" the same repository.
  EXPECT_EQ(answer("workspace_clone_git_repo",
                   clone_args("https://github.com/octo/site", "site"))["path"],
            (destinations / "site").string());
}

TEST_F(Clone, RefusalsCancelAndAnExistingDestinationRunNoGit) {
  ShimGit shim(ShimGit::kLogCalls);
  // Cleared so that a picker shown by the next call would leave its mark here.
  picker->shown_over = "";
  EXPECT_EQ(rejected("workspace_clone_git_repo", clone_args("http://github.com/octo/site", "site")),
            kOnlyGitHub + 1);
  EXPECT_EQ(picker->shown_over, "") << "checks come before the picker";

  // An empty choice means the user cancelled, which is answered with null and not as a rejection.
  picker->answer = std::optional<std::string>();
  EXPECT_EQ(call("workspace_clone_git_repo", clone_args("https://github.com/octo/site", "site")),
            "null");
  EXPECT_EQ(picker->shown_over, "main");

  // Must exist before the call: the destination is known only once the folder is picked, and it is
  // checked before git starts.
  fs::create_directories(destinations / "site");
  picker->answer = std::optional<std::string>(destinations.string());
  EXPECT_EQ(
      rejected("workspace_clone_git_repo", clone_args("https://github.com/octo/site", "site")),
      "Destination already exists: " + (destinations / "site").string());
  picker->answer = err("the picked item is not a local folder");
  EXPECT_EQ(
      rejected("workspace_clone_git_repo", clone_args("https://github.com/octo/site", "site")),
      "the picked item is not a local folder");
  EXPECT_FALSE(fs::exists(shim.log()));
  // None of the refused calls left a folder behind.
  EXPECT_EQ(qv::testing::entry_names(destinations), std::set<std::string>{"site"});
}

TEST_F(Clone, GitsOwnFailuresComeBackAndCredentialsAreNeverAskedFor) {
  picker->answer = std::optional<std::string>(destinations.string());
  // The redirect leads to a folder that does not exist, so git itself fails and its message has to
  // reach the caller.
  EXPECT_THAT(rejected("workspace_clone_git_repo",
                       clone_args("https://github.com/octo/missing", "missing")),
              HasSubstr("does not appear to be a git repository"));

  // A server that wants a password: git must give up at once instead of asking.
  qv::testing::HttpTestServer server;
  // The challenge makes git look for a user name and password, the point at which it would
  // normally prompt.
  server.route("GET", "/octo/private/info/refs",
               {401, "", {{"WWW-Authenticate", "Basic realm=\"private\""}}});
  ::setenv("GITHUB_TOKEN", "ghp_would_leak", 1);
  // Opened without append, this replaces the earlier redirect; with both present, two rules would
  // claim the same address.
  std::ofstream(global_config) << "[url \"" << server.base_url()
                               << "/\"]\n\tinsteadOf = https://github.com/\n";
  // The result is kept so that the token leaves the environment before the checks run.
  const std::string error = rejected("workspace_clone_git_repo",
                                     clone_args("https://github.com/octo/private", "private"));
  ::unsetenv("GITHUB_TOKEN");
  EXPECT_THAT(error, HasSubstr("terminal prompts disabled"));
  for (const auto& request : server.received()) {
    // The token was in the environment during the clone, yet no request may carry it.
    EXPECT_FALSE(request.has_header("authorization")) << request.target;
  }
}

}  // namespace
}  // namespace qv::workspace_git_testing
