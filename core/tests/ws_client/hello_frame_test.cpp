/*
 * Checks the text of the hello frame a client sends when it connects, and the environment values
 * that go into it. Options, environment and time are all passed to hello_frame_text, so the result
 * is fixed and can be compared as exact text. Parsing uses ordered_json wherever the order of
 * members matters, because plain json sorts its keys.
 */
#include "ws_client/hello_frame.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::ws {
namespace {

using std::chrono::system_clock;
using namespace std::chrono_literals;

// Sets just the members without which no hello is complete; each test adds the optional ones it
// needs.
WsConnectOpts required_only() {
  WsConnectOpts opts;
  opts.url = "ws://127.0.0.1/ws";
  opts.token = "access-token";
  opts.device_id = "device-1";
  opts.platform = "linux";
  opts.client_version = "1.2.3";
  return opts;
}

// 2024-05-01T09:05:07 UTC.
const system_clock::time_point kNoon = system_clock::time_point(1714554307s);

// Gives the top-level keys in the order they stand in the text.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  const auto frame = nlohmann::ordered_json::parse(text);
  for (const auto& [key, value] : frame.items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST(HelloFrame, RequiredMembersOnlyInTheirOrder) {
  // An unset option leaves its member out entirely instead of writing null. The time 09:05:07 has
  // single-digit parts, which shows the zero padding.
  const auto text = hello_frame_text(required_only(), {}, kNoon);
  EXPECT_EQ(text,
            R"({"type":"hello","role":"desktop_app","token":"access-token","deviceId":"device-1",)"
            R"("platform":"linux","clientVersion":"1.2.3","capabilities":["chat","stream",)"
            R"("plan_mode","tool_approval","batch_approval","terminal","brainstorm","tdd",)"
            R"("verification","cascade","checkpoint","cloud_agent","file_diff","preview",)"
            R"("browser","mcp"],"metadata":{"runtimeCapabilities":["workspace_files",)"
            R"("workspace_search","workspace_terminal","workspace_git","workspace_preview",)"
            R"("workspace_browser","workspace_mcp"]},"timestamp":"2024-05-01T09:05:07+00:00"})");
}

TEST(HelloFrame, EveryMemberInTheGatewaysOrder) {
  auto opts = required_only();
  opts.session_token = "resume-1";
  // Zero is a real sequence number and has to be written, not taken for a missing one.
  opts.last_seq = 0;
  opts.workspace_root = "/home/u/project";
  opts.workspace_id = "ws-1";
  const auto text = hello_frame_text(opts, {"Debian 12", "fish"}, kNoon);
  EXPECT_EQ(keys_of(text), (std::vector<std::string>{
                               "type", "role", "token", "sessionToken", "lastSeq", "resuming",
                               "deviceId", "platform", "osVersion", "shell", "clientVersion",
                               "workspaceRoot", "capabilities", "metadata", "timestamp"}));
  const auto frame = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(frame["lastSeq"], 0);
  // resuming was not set here; it follows from the session token.
  EXPECT_EQ(frame["resuming"], true);
  EXPECT_EQ(frame["shell"], "fish");
  // The workspace id goes inside metadata, after the capabilities, while the workspace root is a
  // member of the frame itself.
  EXPECT_EQ(frame["metadata"].dump(),
            R"({"runtimeCapabilities":["workspace_files","workspace_search",)"
            R"("workspace_terminal","workspace_git","workspace_preview","workspace_browser",)"
            R"("workspace_mcp"],"workspaceId":"ws-1"})");
}

TEST(HelloFrame, ResumingFollowsTheGivenValueOrTheSessionToken) {
  struct Case {
    std::optional<std::string> session_token;
    std::optional<bool> resuming;
    const char* expected;  // the resuming member, or nullptr when left out
  };
  // A given resuming value wins, even false beside the token "t". Otherwise the presence of a
  // session token decides, and an empty one still counts as present.
  const Case cases[] = {
      {std::nullopt, std::nullopt, nullptr}, {"", std::nullopt, "true"},   {"t", false, "false"},
      {std::nullopt, false, "false"},        {std::nullopt, true, "true"},
  };
  for (const auto& c : cases) {
    auto opts = required_only();
    opts.session_token = c.session_token;
    opts.resuming = c.resuming;
    const auto frame = nlohmann::ordered_json::parse(hello_frame_text(opts, {}, kNoon));
    if (c.expected == nullptr) {
      EXPECT_FALSE(frame.contains("resuming"));
    } else {
      EXPECT_EQ(frame["resuming"].dump(), c.expected);
    }
    // Holds for the empty token too: it is written as "", not dropped.
    EXPECT_EQ(frame.contains("sessionToken"), c.session_token.has_value());
  }
}

TEST(HelloFrame, TextsAreWrittenAsUtf8AndATokenThatIsNotFailsToSerialize) {
  auto opts = required_only();
  opts.platform = "l\xC3\xA9nux \"q\"\n";
  EXPECT_NE(hello_frame_text(opts, {}, kNoon).find(R"("platform":"lénux \"q\"\n")"),
            std::string::npos);
  // The byte FF can't occur in UTF-8, and the JSON library throws on it when it writes the text.
  opts.token = "bad\xFF";
  EXPECT_THROW(hello_frame_text(opts, {}, kNoon), nlohmann::json::exception);
}

TEST(HelloFrame, ShellIsTheLastPathPiece) {
  EXPECT_EQ(shell_name("/usr/local/bin/fish"), "fish");
  EXPECT_EQ(shell_name("zsh"), "zsh");
  // Nothing follows the last slash, so the piece is empty.
  EXPECT_EQ(shell_name("/bin/"), "");
}

TEST(HelloFrame, EnvironmentIsReadEachTimeAndNonUtf8ValuesAreLeftOut) {
  ::setenv("OS_VERSION", "Debian 12", 1);
  ::setenv("SHELL", "/bin/bash", 1);
  auto environment = HelloEnvironment::current();
  EXPECT_EQ(environment.os_version, "Debian 12");
  EXPECT_EQ(environment.shell, "bash");
  ::setenv("OS_VERSION", "bad\xFF", 1);
  ::unsetenv("SHELL");
  // The second call must see the changed variables, so a value cached by the first would fail
  // here. A value that is not UTF-8 and a variable that is unset both give no value.
  environment = HelloEnvironment::current();
  EXPECT_EQ(environment.os_version, std::nullopt);
  EXPECT_EQ(environment.shell, std::nullopt);
}

}  // namespace
}  // namespace qv::ws
