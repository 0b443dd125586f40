/*
 * Pins the rules that decide which absolute paths are off limits and with what reason text. Tables
 * feed paths to protected_path_reason and desktop_denied_reason, where no value means the path is
 * allowed. ProtectedWalk answers the same question step by step during a directory walk, so its
 * test rebuilds the full path beside the walk and demands the same verdict as is_protected_path. A
 * change to a rule therefore has to reach both the whole-path and the step-by-step form.
 */
#include "tools/protected_paths.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::tools {
namespace {

// One row for either reason table; an empty reason means the path must be allowed.
struct ReasonCase {
  std::string path;
  std::optional<std::string> reason;
};

// The expected texts are written out here and not taken from the code under test, so a change of
// wording fails the table.
constexpr const char* env = "environment file";
constexpr const char* credential = "credential file";
constexpr const char* key = "private key or certificate file";
constexpr const char* config = "credential configuration path";
constexpr const char* sensitive = "sensitive filename";

TEST(ProtectedPathReason, Table) {
  const ReasonCase cases[] = {
      {"/w/config/.env.production", env},
      {"/w/.env", env},
      {"/w/.ENV", env},
      {"/w/.Env.local", env},
      {"/w/.env.example", env},
      {"/w/.envrc", std::nullopt},
      {"/w/env", std::nullopt},
      {"/w/prod.env", std::nullopt},
      {"/w/.env/", env},
      {"/w/.env/./", env},
      {"/w/id_rsa", credential},
      {"/w/ID_RSA", credential},
      {"/w/.npmrc", credential},
      {"/w/.pypirc", credential},
      {"/w/id_ed25519", credential},
      {"/w/docs/id_rsa.pub", std::nullopt},
      {"/w/keys/server.KEY", key},
      {"/w/certs/site.Pem", key},
      {"/w/cert.p12", key},
      {"/w/a.pfx", key},
      {"/w/.pem", std::nullopt},
      {"/w/.a.pem", key},
      {"/w/notes.pem.txt", std::nullopt},
      {"/w/file.", std::nullopt},
      {"/w/home/.ssh/known_hosts", config},
      {"/w/.aws", config},
      {"/w/.gnupg/pubring.kbx", config},
      {"/w/.sshrc", std::nullopt},
      {"/w/config/secrets", config},
      {"/w/.git/config", config},
      {"/w/.git/config.worktree", config},
      {"/w/.git/HEAD", std::nullopt},
      {"/w/sub\\.ssh\\config", config},
      {"/w/src/Tokenizer.java", sensitive},
      {"/w/src/Secrets.ts", sensitive},
      {"/w/docs/PASSWORD-reset.md", sensitive},
      {"/home/a/secret-project/src/main.rs", sensitive},
      {"/w/src/main.rs", std::nullopt},
      {"/w/..", std::nullopt},
      {"/", std::nullopt},
      // Invalid UTF-8 in the name: name rules see an empty name, the extension still counts.
      {"/w/\xff.pem", key},
      {"/w/\xff.env", std::nullopt},
  };
  // Both entry points are checked on the same row, so the yes-or-no answer can't drift from the
  // reason.
  for (const auto& c : cases) {
    const auto reason = protected_path_reason(c.path);
    EXPECT_EQ(reason ? std::optional<std::string>(*reason) : std::nullopt, c.reason) << c.path;
    EXPECT_EQ(is_protected_path(c.path), c.reason.has_value()) << c.path;
  }
}

// Each path here breaks two rules. "/token/.env" has a sensitive word in a folder and an
// environment file name, and the reason given must be the one for the name.
TEST(ProtectedPathReason, NameRulesComeBeforePathRules) {
  EXPECT_EQ(protected_path_reason("/token/.env").value(), env);
  EXPECT_EQ(protected_path_reason("/.ssh/id_rsa").value(), credential);
}

// A walk judges each entry from its folder's verdict and its own name; the answer must be the
// one for the entry's whole absolute path, also where a rule spans the folder and the entry.
TEST(ProtectedWalk, AnswersAsForTheWholePath) {
  // The walk starts in the folder "start" and goes down through "names" one at a time. With start
  // "/w" and names "config", "secrets", neither the folder nor the entry alone spells
  // "config/secrets", so the walk has to remember enough of the parent to see it.
  struct Case {
    std::string start;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"/w/config", {"secrets", "x.txt"}},
      {"/w", {"config", "secrets", "x.txt"}},
      {"/w/.git", {"config"}},
      {"/w", {".git", "config.worktree"}},
      {"/w", {"build.git", "config"}},
      {"/", {"home", ".ssh", "known_hosts"}},
      {"/", {"w", ".aws"}},
      {"/w", {"a\\config", "secrets"}},
      {"/w", {"sub\\.ssh\\config"}},
      {"/w", {"x.ssh", "a"}},
      {"/home/a/secret-project", {"src", "main.rs"}},
      {"/w", {"Secrets", "inner", "f.txt"}},
      {"/w", {"src", "TO\u212AEN.txt"}},  // the Kelvin sign lower-cases to an ASCII k
      {"/w", {"\xff", "\xffsecret\xff", "a"}},
      {"/w", {".env.dir", "inside.txt", "id_rsa"}},
      {"/w", {"certs", "site.Pem"}},
  };
  int protected_entries = 0;
  for (const auto& c : cases) {
    ProtectedWalk walk(c.start);
    std::string path = c.start;
    for (const auto& name : c.names) {
      // The root already ends in a slash; adding another would give "//home" and compare the walk
      // with a different path.
      path += (path == "/" ? "" : "/") + name;
      EXPECT_EQ(walk.is_protected(name), is_protected_path(path)) << path;
      protected_entries += is_protected_path(path) ? 1 : 0;
      // The name is judged before it is entered, because the walk stands in the parent folder at
      // that point. Going on after a protected entry is deliberate: in ".env.dir", "inside.txt" is
      // allowed again, while below "Secrets" everything stays protected.
      walk = walk.enter(name);
    }
  }
  // Guards against a table in which both sides agree merely because nothing is protected. Rows
  // added or removed above change this number.
  EXPECT_EQ(protected_entries, 22);
}

TEST(DesktopDeniedReason, Table) {
  const ReasonCase cases[] = {
      {"/w/package.json", "project manifest / lock file"},
      {"/w/sub/yarn.lock", "project manifest / lock file"},
      {"/w/Cargo.lock", "project manifest / lock file"},
      {"/w/pnpm-lock.yaml", "project manifest / lock file"},
      {"/w/Package.json", std::nullopt},
      {"/w/.git", ".git internals"},
      {"/w/.git/HEAD", ".git internals"},
      {"/w/.gitignore", std::nullopt},
      {"/w/node_modules", "node_modules contents"},
      {"/w/node_modules/x/index.js", "node_modules contents"},
      {"/w/src/a.ts", std::nullopt},
  };
  // These rules are case-sensitive, unlike the name rules above: "Package.json" passes while
  // "package.json" is refused. The .git and node_modules rules cover the folder itself and what
  // lies below it, but not a longer name such as ".gitignore".
  for (const auto& c : cases) {
    const auto reason = desktop_denied_reason(c.path);
    EXPECT_EQ(reason ? std::optional<std::string>(*reason) : std::nullopt, c.reason) << c.path;
  }
}

TEST(ProtectedRefusal, Wording) {
  EXPECT_EQ(protected_refusal("read", "environment file"),
            "Quorvantel blocks read on protected files: environment file");
}

}  // namespace
}  // namespace qv::tools
