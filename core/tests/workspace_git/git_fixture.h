#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/temp_dir.h"
#include "platform/process.h"
#include "workspace/workspace_fixture.h"

namespace qv::workspace_git_testing {

namespace fs = std::filesystem;

/// git as a person would run it to set a scene up; the commands under test run git themselves.
inline std::string git(const fs::path& dir, std::vector<std::string> args,
                       std::optional<std::string> input = {}) {
  ProcessOptions options;
  options.program = "git";
  options.args = {"-C", dir.string()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.environment = inherited_environment();
  auto output = run_to_completion(options, std::move(input));
  EXPECT_TRUE(output.ok() && output.value().status.success())
      << (output.ok() ? output.value().stderr_text : output.error().message());
  return output.ok() ? output.value().stdout_text : "";
}

/// git's trimmed output.
inline std::string git_line(const fs::path& dir, std::vector<std::string> args) {
  std::string text = git(dir, std::move(args));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

/// The git found on the PATH, before any test puts a stand-in ahead of it.
inline std::string real_git() {
  static const std::string found = [] {
    const char* path = std::getenv("PATH");
    std::string_view search = path != nullptr ? path : "/usr/bin:/bin";
    while (!search.empty()) {
      const std::size_t colon = search.find(':');
      const fs::path candidate = fs::path(search.substr(0, colon)) / "git";
      if (::access(candidate.c_str(), X_OK) == 0) {
        return candidate.string();
      }
      search = colon == std::string_view::npos ? std::string_view() : search.substr(colon + 1);
    }
    return std::string("/usr/bin/git");
  }();
  return found;
}

/// A stand-in named git ahead of the real one on the PATH while it lives: a shell script whose
/// body sees the real git as $REAL_GIT and may write to $LOG (which starts absent).
class ShimGit {
 public:
  explicit ShimGit(const std::string& body) : m_old_path(std::getenv("PATH")) {
    const std::string script =
        "#!/bin/sh\nREAL_GIT='" + real_git() + "'\nLOG='" + log().string() + "'\n" + body + "\n";
    const fs::path program = m_dir.write("bin/git", script);
    fs::permissions(program, fs::perms::owner_all);
    ::setenv("PATH", ((m_dir / "bin").string() + ":" + m_old_path).c_str(), 1);
  }
  ~ShimGit() { ::setenv("PATH", m_old_path.c_str(), 1); }
  ShimGit(const ShimGit&) = delete;
  ShimGit& operator=(const ShimGit&) = delete;

  fs::path log() const { return m_dir / "log"; }

  /// A stand-in that notes each call's arguments in $LOG, then runs the real git.
  static constexpr const char* kLogCalls = R"(echo "$*" >> "$LOG"; exec "$REAL_GIT" "$@")";

 private:
  qv::testing::TempDir m_dir;
  std::string m_old_path;
};

/// The program's command table, a parent folder holding the workspace "app" (a repository
/// with one commit on main) and, once made, the worktrees folder beside it; git's global
/// configuration is a file of the test's own.
class WorkUnitTest : public workspace_testing::WorkspaceCommandTest {
 protected:
  WorkUnitTest() {
    ::setenv("GIT_CONFIG_GLOBAL", global_config.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) {
      ::setenv(name, "Test", 1);
    }
    for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) {
      ::setenv(name, "test@example.invalid", 1);
    }
    std::ofstream(global_config) << "";
    fs::create_directories(app);
    init_repository(app);
  }

  /// A repository with README.md committed on main.
  static void init_repository(const fs::path& dir) {
    git(dir, {"init", "-q", "-b", "main"});
    std::ofstream(dir / "README.md") << "hello\n";
    git(dir, {"add", "README.md"});
    git(dir, {"commit", "-q", "-m", "first"});
  }

  /// Writes the files and commits them all (and every removal) in dir.
  static std::string commit(const fs::path& dir, const std::string& message) {
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "--allow-empty", "-m", message});
    return git_line(dir, {"rev-parse", "HEAD"});
  }

  /// {"workspace": <app>, "args": args}, args {} when null.
  nlohmann::json on_app(const nlohmann::json& args) const {
    return {{"workspace", app.string()},
            {"args", args.is_null() ? nlohmann::json::object() : args}};
  }

  /// The answer of a call that must succeed, its key order aside (the text of call() shows it).
  nlohmann::json answer(const std::string& name, const nlohmann::json& args) {
    return ok(name, args);
  }

  /// The error text of a call that must fail.
  std::string rejected(const std::string& name, const nlohmann::json& args) {
    std::string text = call(name, args);
    EXPECT_TRUE(text.starts_with("rejected: ")) << name << ": " << text;
    return text.starts_with("rejected: ") ? text.substr(10) : "";
  }

  const fs::path parent = fs::canonical(workspace.path());
  const fs::path app = parent / "app";
  const fs::path worktrees = parent / ".quorvantel-worktrees";

 private:
  qv::testing::TempDir m_config_dir;

 protected:
  const fs::path global_config = m_config_dir / "gitconfig";
};

}  // namespace qv::workspace_git_testing
