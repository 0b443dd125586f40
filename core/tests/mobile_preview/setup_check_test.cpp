/*
 * Checks the answer to whether a workspace is ready for a mobile preview. Discovery walks the
 * folders for package.json files that describe a project, and the setup check combines those
 * candidates with the state of Node and of the workspace's own Expo executable. The fixture builds
 * each workspace in a temporary folder and runs the asynchronous check to its end. Tool probes are
 * tested on small shell scripts, with short time limits for the ones that hang.
 */
#include "mobile_preview/setup_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/async_run.h"
#include "common/temp_dir.h"

namespace qv::mobile_preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr const char* kExpoPackage = R"({"name": "p", "dependencies": {"expo": "1"}})";

class SetupCheck : public ::testing::Test {
 protected:
  // Canonical, because the check reports canonical paths and the temporary folder may be reached
  // through a link.
  std::string root() const { return fs::canonical(m_workspace.path()).string(); }

  // Written first and then given execute permission, without which the system refuses to start a
  // script.
  void executable(const std::string& relative, const std::string& script) {
    m_workspace.write(relative, script);
    fs::permissions(m_workspace / relative, fs::perms(0755));
  }

  // Passes the workspace path as it is, not canonical; the limit can be shortened so that a
  // hanging tool doesn't hold up the test.
  Result<ordered_json> check(std::chrono::steady_clock::duration limit = kToolProbeTimeout) {
    return testing::run_task(m_runtime,
                             check_mobile_preview_setup(m_workspace.path().string(),
                                                        m_runtime.blocking_executor(), limit));
  }

  // Cuts the workspace prefix off each root, giving paths such as "/a/b/c/d"; a project in the
  // workspace folder itself would give an empty string.
  std::vector<std::string> roots() {
    std::vector<std::string> found;
    for (const auto& candidate : discover_expo_projects(fs::canonical(m_workspace.path()))) {
      found.push_back(candidate.root.substr(root().size()));
    }
    return found;
  }

  testing::TempDir m_workspace;
  Runtime m_runtime;
};

TEST_F(SetupCheck, WhereProjectsAreFound) {
  m_workspace.write("a/b/c/d/package.json", kExpoPackage);    // depth 4: found
  m_workspace.write("e/f/g/h/i/package.json", kExpoPackage);  // depth 5: too deep
  for (const char* skipped : {"build", "dist", "ios", "android", "node_modules", ".hidden"}) {
    m_workspace.write(std::string(skipped) + "/app/package.json", kExpoPackage);
  }
  // A package.json that can't be parsed makes no candidate, but the search goes on below it.
  m_workspace.write("bad/package.json", "{ not json");
  m_workspace.write("bad/inner/package.json", kExpoPackage);  // below a folder that is no project
  // React Native alone is enough for a candidate, and development dependencies count.
  m_workspace.write("outer/package.json", R"({"devDependencies": {"react-native": "1"}})");
  m_workspace.write("outer/inner/package.json", kExpoPackage);  // inside a project: never
  // Dependencies must be an object: "expo" as an array element doesn't make a project.
  m_workspace.write("array/package.json", R"({"dependencies": ["expo"]})");
  EXPECT_EQ(roots(), (std::vector<std::string>{"/a/b/c/d", "/bad/inner", "/outer"}));
}

TEST_F(SetupCheck, NineProjectsGiveTheFirstEightSorted) {
  // Single digits keep text order and number order the same.
  for (int i = 1; i <= 9; ++i) {
    m_workspace.write("p" + std::to_string(i) + "/package.json", kExpoPackage);
  }
  const auto found = roots();
  EXPECT_EQ(found.size(), 8U);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

// Each odd input shows one rule: a name that is a number is treated as absent, expo-router doesn't
// imply expo, and peer dependencies are read as well.
TEST_F(SetupCheck, CandidateFacts) {
  m_workspace.write("app/package.json",
                    R"({"name": 5, "dependencies": {"expo-router": "1"},
                        "peerDependencies": {"react-native-web": "1"}})");
  m_workspace.write("real-modules/x", "");
  fs::create_symlink(m_workspace / "real-modules", m_workspace / "app/node_modules");
  fs::create_directories(m_workspace / "app/yarn.lock");
  const auto candidates = discover_expo_projects(fs::canonical(m_workspace.path()));
  ASSERT_EQ(candidates.size(), 1U);
  const auto& app = candidates[0];
  EXPECT_EQ(app.package_name, std::nullopt);
  EXPECT_FALSE(app.has_expo);
  EXPECT_TRUE(app.has_expo_router);
  EXPECT_TRUE(app.has_react_native_web);
  EXPECT_TRUE(app.has_node_modules) << "a link to a folder counts";
  EXPECT_FALSE(app.has_lockfile) << "a folder named yarn.lock is no lockfile";
}

TEST_F(SetupCheck, TheExpoExecutableIsFoundButNeverRun) {
  m_workspace.write("package.json", R"({"name": "root-app", "dependencies": {"expo": "1"}})");
  m_workspace.write("sub/package.json", kExpoPackage);  // inside the root project: not searched
  // Running this script would leave the file "ran" and print 9.9.9. The expected version is
  // instead the one in the package.json of the installed expo package, which shows where it is
  // read from.
  executable("node_modules/.bin/expo",
             "#!/bin/sh\ntouch '" + (m_workspace / "ran").string() + "'\necho 9.9.9\n");
  m_workspace.write("node_modules/expo/package.json", R"({"name": "expo", "version": "56.0.23"})");
  const auto status = check();
  ASSERT_TRUE(status) << status.error();
  const auto& answer = status.value();
  EXPECT_EQ(answer["workspaceRoot"], root());
  EXPECT_EQ(answer["selected"], root());
  EXPECT_EQ(answer["candidates"].size(), 1U);
  EXPECT_EQ(answer["candidates"][0]["packageName"], "root-app");
  EXPECT_EQ(answer["candidates"][0]["hasNodeModules"], true);
  EXPECT_EQ(answer["expoCli"], (ordered_json{{"available", true}, {"version", "56.0.23"}}));
  EXPECT_FALSE(fs::exists(m_workspace / "ran")) << "no workspace code runs during the check";
  // Needs a real Node on the PATH of the machine that runs the tests.
  EXPECT_EQ(answer["node"]["available"], true);
  EXPECT_TRUE(std::string(answer["node"]["version"]).starts_with("v"));
}

// Missing pieces are reported inside a successful answer, each with its own text. Only a workspace
// that can't be opened fails the whole call.
TEST_F(SetupCheck, WithoutProjectOrExecutable) {
  auto empty = check();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value()["candidates"], ordered_json::array());
  EXPECT_TRUE(empty.value()["selected"].is_null());
  EXPECT_EQ(empty.value()["expoCli"],
            (ordered_json{{"available", false}, {"error", "no Expo project candidate found"}}));
  // Adding a project moves the check one step further: the error is now about the executable
  // rather than the candidate.
  m_workspace.write("app/package.json", kExpoPackage);
  EXPECT_EQ(
      check().value()["expoCli"],
      (ordered_json{{"available", false}, {"error", "workspace-local expo binary was not found"}}));
  EXPECT_EQ(testing::run_task(m_runtime, check_mobile_preview_setup((m_workspace / "gone").string(),
                                                                    m_runtime.blocking_executor()))
                .error(),
            "workspace path is not accessible: No such file or directory (os error 2)");
}

TEST_F(SetupCheck, ToolProbes) {
  const testing::TempDir tools;
  // Creates a script and returns its full path, which the expected error texts repeat.
  const auto tool = [&](const std::string& name, const std::string& body) {
    tools.write(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(tools / name, fs::perms(0755));
    return (tools / name).string();
  };
  struct Case {
    std::string program;
    ordered_json probe;
  };
  // Output is trimmed, and success without output means available without a version. On failure
  // the error output is used if there is some, otherwise the exit status or signal. The hanging
  // script uses exec, so sleep replaces the shell and ending that one process leaves no child
  // behind.
  const Case cases[] = {
      {tool("spaced", "printf ' 1.2.3\\n'"), {{"available", true}, {"version", "1.2.3"}}},
      {tool("silent", "true"), {{"available", true}}},
      {tool("complains", "echo '  broken install  ' >&2; exit 1"),
       {{"available", false}, {"error", "broken install"}}},
      {tool("quiet-fail", "exit 7"),
       {{"available", false},
        {"error", (tools / "quiet-fail").string() + " exited with status exit status: 7"}}},
      {tool("killed", "kill -9 $$"),
       {{"available", false},
        {"error", (tools / "killed").string() + " exited with status signal: 9 (SIGKILL)"}}},
      {(tools / "missing").string(),
       {{"available", false},
        {"error",
         (tools / "missing").string() + " not found: No such file or directory (os error 2)"}}},
      {tool("hangs", "exec sleep 600"),
       {{"available", false}, {"error", (tools / "hangs").string() + " version probe timed out"}}},
  };
  for (const auto& c : cases) {
    const auto probe = testing::run_task(
        m_runtime, probe_tool_version(c.program, {"--version"}, std::chrono::milliseconds(500)));
    // Holds just the fields that are set, so an unexpected version or error fails the comparison
    // too.
    ordered_json json{{"available", probe.available}};
    if (probe.version) {
      json["version"] = *probe.version;
    }
    if (probe.error) {
      json["error"] = *probe.error;
    }
    EXPECT_EQ(json, c.probe) << c.program;
  }
}

TEST_F(SetupCheck, AHangingNodeFirstOnThePathTimesOut) {
  const testing::TempDir bin;
  bin.write("node", "#!/bin/sh\nexec sleep 600\n");
  fs::permissions(bin / "node", fs::perms(0755));
  // Copied into a string, because changing the variable can invalidate the pointer that getenv
  // returned.
  const std::string kept = std::getenv("PATH");
  ::setenv("PATH", (bin.path().string() + ":" + kept).c_str(), 1);
  // The PATH is put back before the first assertion, since a failing ASSERT leaves the test at
  // once and later tests would inherit the changed one.
  const auto status = check(std::chrono::milliseconds(500));
  ::setenv("PATH", kept.c_str(), 1);
  ASSERT_TRUE(status);
  // The error says plain "node", not a full path: the tool is looked up by name, which is why the
  // fake one is found first.
  EXPECT_EQ(status.value()["node"],
            (ordered_json{{"available", false}, {"error", "node version probe timed out"}}));
}

}  // namespace
}  // namespace qv::mobile_preview
