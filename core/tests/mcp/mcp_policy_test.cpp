/*
 * Checks which MCP server configurations may be launched, how their JSON record is decoded and
 * which environment the server gets. Each policy row holds only what differs from an acceptable
 * base record; the merged record goes through the real decoder and then the policy check, and the
 * outcome is compared as one string. The environment test changes variables of the test process
 * itself and relies on a scope object to put them back.
 */
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "mcp/mcp_config.h"
#include "support/json_decoder.h"

namespace qv::mcp {
namespace {

constexpr const char* kIdText = "Invalid MCP server ID. Use only letters, numbers, and hyphens";
constexpr const char* kPathText = "MCP command must be an allowlisted executable name, not a path";
constexpr const char* kTrustText =
    "MCP server start requires trusted catalog config or explicit local approval";

McpServerConfig config_from(const nlohmann::json& overrides) {
  nlohmann::json raw = {{"serverId", "srv-01"}, {"command", "npx"}, {"source", "catalog"}};
  // `{}` in the table builds a null value, and `update` throws on anything but an object. The
  // merge replaces whole top-level values, so a null override stays in the record as null instead
  // of removing the key.
  if (overrides.is_object()) {
    raw.update(overrides);
  }
  auto config = json::decode_text<McpServerConfig>(raw.dump());
  EXPECT_TRUE(config.ok()) << config.error();
  // A record that does not decode has already failed the test; the default record only lets the
  // caller go on.
  return config ? config.value() : McpServerConfig{};
}

std::string policy_outcome(const nlohmann::json& overrides) {
  auto allowed = check_launch_policy(config_from(overrides));
  return allowed ? "ok" : allowed.error();
}

struct PolicyCase {
  const char* name;
  nlohmann::json overrides;
  std::string expected;
};

// Rows with two faults pin the order of the checks: id "a b" with command "sh" reports the id,
// "python3" is refused although trusted, and a PATH override from an untrusted source reports the
// trust. So the order is id, command, trust, env.
TEST(McpLaunchPolicy, DecidesInItsOrderWithTheExactTexts) {
  // Local approval is enough for npx but not for docker, which needs a catalog or allowlist source
  // or the trusted flag. The NUL row builds its string with an explicit length, since a plain
  // literal would end at the NUL.
  const PolicyCase cases[] = {
      {"plain id and launcher", {}, "ok"},
      {"empty id", {{"serverId", ""}}, kIdText},
      {"underscore in id", {{"serverId", "my_server"}}, kIdText},
      {"non-ASCII letter in id", {{"serverId", "caf\u00e9"}}, kIdText},
      {"bad id is reported before a bad command",
       {{"serverId", "a b"}, {"command", "sh"}},
       kIdText},
      {"blank command", {{"command", " \t "}}, "MCP command is required"},
      {"blanks around the command are trimmed", {{"command", "  npx  "}}, "ok"},
      {"letter case is kept but compared folded", {{"command", "NPX"}}, "ok"},
      {"relative path", {{"command", "./npx"}}, kPathText},
      {"absolute path", {{"command", "/usr/bin/npx"}}, kPathText},
      {"backslash", {{"command", "bin\\npx"}}, kPathText},
      {"line feed inside", {{"command", "np\nx"}}, kPathText},
      {"trailing line feed is trimmed", {{"command", "npx\n"}}, "ok"},
      {"NUL", {{"command", std::string("npx\0", 4) + "x"}}, kPathText},
      {"interpreter even when trusted",
       {{"command", "python3"}, {"trusted", true}},
       "MCP command is not allowlisted: python3"},
      {"interpreter in its own case",
       {{"command", "Bash"}},
       "MCP command is not allowlisted: Bash"},
      {"unknown program", {{"command", "curl"}}, "MCP command is not allowlisted: curl"},
      {"docker from the catalogue", {{"command", "docker"}}, "ok"},
      {"docker from the allowlist", {{"command", "docker"}, {"source", "allowlist"}}, "ok"},
      {"docker trusted by flag",
       {{"command", "docker"}, {"source", nullptr}, {"trusted", true}},
       "ok"},
      {"docker with only local approval",
       {{"command", "docker"}, {"source", "local"}, {"localApprovalGranted", true}},
       "MCP command is not allowlisted: docker"},
      {"launcher without trust or approval", {{"source", "local"}}, kTrustText},
      {"source compared exactly", {{"source", "Catalog"}}, kTrustText},
      {"null flags are absent", {{"source", nullptr}, {"trusted", nullptr}}, kTrustText},
      {"launcher with local approval", {{"source", "local"}, {"localApprovalGranted", true}}, "ok"},
      {"allowed env names",
       {{"env",
         {{"npm_config_registry", "x"},
          {"MCP_A", "1"},
          {"QUORVANTEL_MCP_B", "2"},
          {"NODE_OPTIONS", "3"},
          {"UV_INDEX", "4"},
          {"GITHUB_TOKEN", "5"},
          {"GITHUB_PERSONAL_ACCESS_TOKEN", "6"}}}},
       "ok"},
      {"env prefix is case-sensitive",
       {{"env", {{"NPM_CONFIG_REGISTRY", "x"}}}},
       "MCP env key \"NPM_CONFIG_REGISTRY\" is not allowlisted"},
      {"PATH may not be replaced",
       {{"env", {{"PATH", "/tmp"}}}},
       "MCP env key \"PATH\" is not allowlisted"},
      {"lower-case mcp prefix",
       {{"env", {{"mcp_token", "x"}}}},
       "MCP env key \"mcp_token\" is not allowlisted"},
      {"trust is checked before env",
       {{"source", "local"}, {"env", {{"PATH", "/tmp"}}}},
       kTrustText},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(policy_outcome(row.overrides), row.expected) << row.name;
  }
}

TEST(McpServerConfig, ReadsTheRecordWithItsDefaultsAndTexts) {
  // The null source reads as absent and the unknown field is ignored.
  auto config = json::decode_text<McpServerConfig>(
      R"({"serverId":"a","command":"npx","source":null,"extra":1})");
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_TRUE(config.value().args.empty());
  EXPECT_TRUE(config.value().env.empty());
  EXPECT_FALSE(config.value().source.has_value());
  EXPECT_EQ(json::decode_text<McpServerConfig>(R"({"command":"npx"})").error(),
            "missing field `serverId`");
  EXPECT_EQ(
      json::decode_text<McpServerConfig>(R"({"serverId":"a","command":"npx","args":[1]})").error(),
      "invalid type: integer `1`, expected a string");
}

// Sets a variable of this process for one test.
class ScopedVariable {
 public:
  // The old value is copied before `setenv`, which may invalidate the pointer that `getenv`
  // returned.
  ScopedVariable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_old = old;
    }
    ::setenv(name, value, 1);
  }
  // A variable that did not exist before is removed, not left behind as an empty string.
  ~ScopedVariable() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  // A copy would restore the variable a second time, at the end of its own life.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* m_name;
  // Empty when the variable was not set, which differs from being set to "".
  std::optional<std::string> m_old;
};

TEST(McpServerEnvironment, StartsEmptyAndTakesOnlyTheListedVariablesAndTheConfiguration) {
  const ScopedVariable home("HOME", "/home/someone");
  // The byte 0xff never occurs in UTF-8, so this value cannot be passed on as text; the variable
  // is expected to be left out.
  const ScopedVariable not_utf8("TMPDIR", "/tmp/\xff");
  const ScopedVariable secret("QV_SECRET_FOR_TEST", "hidden");
  // This only decodes the record; the launch policy is not consulted here.
  auto config = config_from({{"env", {{"MCP_FLAG", "on"}}}});
  const Environment environment = server_environment(config);
  EXPECT_EQ(environment.at("HOME"), "/home/someone");
  EXPECT_EQ(environment.at("MCP_FLAG"), "on");
  EXPECT_EQ(environment.count("TMPDIR"), 0U);
  EXPECT_EQ(environment.count("QV_SECRET_FOR_TEST"), 0U);
  // Checks for a subset: a listed variable that this machine lacks is fine, but a name outside the
  // list fails, whatever the machine has set.
  for (const auto& [name, value] : environment) {
    EXPECT_TRUE(name == "PATH" || name == "HOME" || name == "USER" || name == "USERNAME" ||
                name == "TMP" || name == "TEMP" || name == "MCP_FLAG")
        << name;
  }
}

}  // namespace
}  // namespace qv::mcp
