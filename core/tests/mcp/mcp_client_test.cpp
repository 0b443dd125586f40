// The client against the scripted fake server: start, handshake and catalogue, failures of
// requests, limits, and stopping.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mcp/mcp_runtime.h"
#include "mcp/mcp_test_support.h"

namespace qv::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

// Asks the fake server which messages it got, as "method#id". The question is itself a tool call,
// so it shows up as the last entry and uses up an id. A notification has no id and reads "#null".
std::vector<std::string> methods_received(McpCommands& mcp, const std::string& id) {
  auto answer = mcp.execute(id, "received");
  std::vector<std::string> methods;
  if (!answer.ok()) {
    ADD_FAILURE() << answer.error();
    return methods;
  }
  const json received = json::parse(answer.value());
  for (const auto& message : received.at("messages")) {
    methods.push_back(message.at("method").get<std::string>() + "#" + message.at("id").dump());
  }
  return methods;
}

// Returns the keys in insertion order, which ordered_json keeps, so comparing the list also checks
// the order in which the answer is built.
std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST(McpStart, HandshakeThenCatalogueOfWhatTheServerAnnounced) {
  McpCommands mcp;
  const auto answer =
      mcp.start_server(fake_server_config("fake-1", {"--capabilities", "tools,resources,prompts"}));
  EXPECT_EQ(keys_of(answer), (std::vector<std::string>{"serverId", "catalog"}));
  EXPECT_EQ(answer["serverId"], "fake-1");
  const auto& catalog = answer["catalog"];
  EXPECT_EQ(keys_of(catalog),
            (std::vector<std::string>{"tools", "resources", "prompts", "protocolVersion",
                                      "transport", "featureSupport"}));
  EXPECT_EQ(catalog["tools"][0], ordered_json({{"name", "echo"}}));
  EXPECT_EQ(catalog["resources"], ordered_json::parse(R"([{"name":"one","uri":"fake://one"}])"));
  EXPECT_EQ(catalog["prompts"], ordered_json::parse(R"([{"name":"greet"}])"));
  EXPECT_EQ(catalog["protocolVersion"], "2024-11-05");
  EXPECT_EQ(catalog["transport"], "stdio");
  // Comparing the dumped text checks the key order as well as the values.
  EXPECT_EQ(catalog["featureSupport"].dump(), R"({"tools":true,"resources":true,"prompts":true})");

  // Ids count from 1 per server; the notification carries none.
  EXPECT_EQ(
      methods_received(mcp, "fake-1"),
      (std::vector<std::string>{"initialize#1", "notifications/initialized#null", "tools/list#2",
                                "resources/list#3", "prompts/list#4", "tools/call#5"}));
  auto received = json::parse(mcp.execute("fake-1", "received").value());
  // Checks the request exactly as the server read it from the wire. Its keys are in alphabetical
  // order at each level: id, jsonrpc, method, params.
  EXPECT_EQ(received["messages"][0]["line"],
            R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{},)"
            R"("clientInfo":{"name":"quorvantel-desktop","version":"1.0.0"},)"
            R"("protocolVersion":"2024-11-05"}})");
}

TEST(McpStart, FeaturesNotAnnouncedAreNotAskedFor) {
  McpCommands mcp;
  const auto answer = mcp.start_server(fake_server_config("fake-2"));
  EXPECT_EQ(answer["catalog"]["resources"], ordered_json::array());
  EXPECT_EQ(answer["catalog"]["featureSupport"].dump(),
            R"({"tools":true,"resources":false,"prompts":false})");
  // Requests that are skipped use no ids: the tool call is number 3 here, against 5 when resources
  // and prompts are listed too.
  EXPECT_EQ(methods_received(mcp, "fake-2"),
            (std::vector<std::string>{"initialize#1", "notifications/initialized#null",
                                      "tools/list#2", "tools/call#3"}));
}

// A handshake that times out does not fail the start. The protocol version stays null, and
// resources count as unsupported although the server was launched with them, because its
// announcement never arrived.
TEST(McpStart, AServerSilentInItsHandshakeStartsAfterTheTimeOut) {
  McpCommands mcp({.initialize_timeout = 300ms});
  const auto answer = mcp.start_server(
      fake_server_config("quiet", {"--silent-initialize", "--capabilities", "tools,resources"}));
  EXPECT_EQ(answer["catalog"]["protocolVersion"], nullptr);
  EXPECT_EQ(answer["catalog"]["featureSupport"]["resources"], false);
  // No initialized notification follows a failed handshake. The unanswered request has still used
  // id 1, so the tool list gets 2.
  EXPECT_EQ(methods_received(mcp, "quiet"),
            (std::vector<std::string>{"initialize#1", "tools/list#2", "tools/call#3"}));
  const std::string log = captured_log_text();
  EXPECT_NE(log.find(R"("message":"MCP initialize failed; continuing","server_id":"quiet",)"
                     R"("error":"MCP request timed out after 300ms: initialize")"),
            std::string::npos)
      << log;
}

// The start is rejected with the server's own error text, yet the process stays registered and
// answers a later tool call.
TEST(McpStart, AFailedToolListFailsTheStartButTheServerStaysReachable) {
  McpCommands mcp;
  EXPECT_EQ(mcp.rejection("mcp_start_server",
                          {{"config", fake_server_config("broken", {"--fail-tools-list"})}}),
            "tool list unavailable");
  EXPECT_TRUE(mcp.execute("broken", "echo").ok());
}

TEST(McpStart, APolicyRefusalLeavesTheRunningServerOfTheIdAlone) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("kept"));
  const int pid = mcp.pid_of("kept");
  auto refused = fake_server_config("kept");
  refused["command"] = "python3";
  EXPECT_EQ(mcp.rejection("mcp_start_server", {{"config", refused}}),
            "MCP command is not allowlisted: python3");
  // The same pid shows that the refusal came before the running process was touched. A start that
  // passes the policy would have replaced it, as the next test shows.
  EXPECT_EQ(mcp.pid_of("kept"), pid);
}

TEST(McpStart, AStartOfARunningIdReplacesItsProcess) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("again"));
  const int first = mcp.pid_of("again");
  mcp.start_server(fake_server_config("again"));
  EXPECT_NE(mcp.pid_of("again"), first);
  // The old process must be gone and also reaped, so that repeated starts leave no zombies behind.
  EXPECT_TRUE(is_reaped(first));
}

TEST(McpStart, ArgumentErrorsAndSpawnFailuresAreRejections) {
  McpCommands mcp;
  EXPECT_EQ(mcp.rejection("mcp_start_server", {{"config", {{"command", "npx"}}}}),
            "invalid args `config` for command `mcp_start_server`: missing field `serverId`");
  // The case needs a launcher that is not on PATH. The shell's "command -v" exits with 0 if uvx is
  // found, and then the spawn error cannot be provoked.
  if (std::system("command -v uvx >/dev/null 2>&1") == 0) {
    GTEST_SKIP() << "uvx is installed here, so it cannot stand for a missing launcher";
  }
  EXPECT_EQ(
      mcp.rejection("mcp_start_server",
                    {{"config", {{"serverId", "nothing"}, {"command", "uvx"}, {"trusted", true}}}}),
      "Failed to spawn MCP server 'nothing': No such file or directory (os error 2)");
  // A failed spawn leaves no entry behind for the id.
  EXPECT_EQ(mcp.registered("nothing"), nullptr);
}

TEST(McpStart, TheServerGetsOnlyTheListedEnvironment) {
  McpCommands mcp;
  ::setenv("QV_MCP_TEST_SECRET", "hidden", 1);
  // The variable is set in this process before the server starts, because a child's environment is
  // fixed when it is spawned.
  auto config = fake_server_config("env");
  config["env"] = {{"MCP_FLAG", "on"}};
  mcp.start_server(config);
  const auto answer = mcp.execute("env", "environment");
  ::unsetenv("QV_MCP_TEST_SECRET");
  ASSERT_TRUE(answer.ok()) << answer.error();
  const auto environment = json::parse(answer.value()).at("environment");
  EXPECT_EQ(environment.at("MCP_FLAG"), "on");
  // PATH gets through although the config does not list it; the test's own variable must not.
  EXPECT_EQ(environment.at("PATH"), std::getenv("PATH"));
  EXPECT_FALSE(environment.contains("QV_MCP_TEST_SECRET"));
}

TEST(McpToolCall, AnswersTheResultUnchangedAndPassesArgumentsUnchanged) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("args"));
  // A string, an array and an object with a nested null: arguments need not be an object, and a
  // null inside them must survive the round trip.
  for (const json& args : {json("text"), json::array({1, "a"}), json({{"k", {{"n", nullptr}}}})}) {
    const auto answer = mcp.execute("args", "echo", args);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(json::parse(answer.value()), json({{"arguments", args}}));
  }
}

TEST(McpToolCall, ServerErrorsAreAnsweredWithoutARestart) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("errors"));
  const int pid = mcp.pid_of("errors");
  struct Case {
    const char* tool;
    json args;
    const char* expected;
  };
  // An empty message is passed on as an empty text. The general text "MCP request failed" appears
  // only where the error has no message or is null.
  const Case cases[] = {
      {"error-message", {{"message", "boom"}}, "boom"},
      {"error-message", {{"message", ""}}, ""},
      {"error-no-message", json::object(), "MCP request failed"},
      {"error-null", json::object(), "MCP request failed"},
  };
  for (const auto& row : cases) {
    auto answer = mcp.execute("errors", row.tool, row.args);
    ASSERT_FALSE(answer.ok()) << row.tool;
    EXPECT_EQ(answer.error(), row.expected) << row.tool;
  }
  // An unchanged pid shows that an error reply is taken as an answer, not as a broken server.
  EXPECT_EQ(mcp.pid_of("errors"), pid);
  EXPECT_EQ(mcp.rejection("mcp_execute_tool",
                          {{"serverId", "ghost"}, {"toolName", "echo"}, {"args", {}}}),
            "MCP server 'ghost' is not registered");
  EXPECT_EQ(mcp.rejection("mcp_execute_tool", {{"serverId", "errors"}, {"toolName", "echo"}}),
            "invalid args `args` for command `mcp_execute_tool`: command mcp_execute_tool missing "
            "required key args");
}

TEST(McpToolCall, ACallThatTimesOutLeavesTheServerRegisteredAndRunning) {
  McpCommands mcp({.tool_call_timeout = 300ms});
  mcp.start_server(fake_server_config("slow"));
  // Kept so that the entry after the timeout can be compared with the one before; a restart that
  // registered a new object would differ.
  const auto server = mcp.registered("slow");
  EXPECT_EQ(mcp.execute("slow", "hold").error(), "MCP request timed out after 300ms: tools/call");
  EXPECT_EQ(mcp.registered("slow"), server);
  // The timeout must not count towards the restarts either.
  EXPECT_EQ(server->restart_window().count, 0U);
}

// The limit is inclusive and applies to the size of the answer's text: 1024 * 1024 = 1048576 bytes
// pass, and one more is refused with the actual size in the message.
TEST(McpToolCall, ResultsUpToOneMebibyteAreAnswered) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("sized"));
  const auto at_limit = mcp.execute("sized", "sized", {{"bytes", 1048576}});
  ASSERT_TRUE(at_limit.ok()) << at_limit.error();
  EXPECT_EQ(at_limit.value().size(), 1048576U);
  EXPECT_EQ(
      mcp.rejection("mcp_execute_tool",
                    {{"serverId", "sized"}, {"toolName", "sized"}, {"args", {{"bytes", 1048577}}}}),
      "MCP tool output exceeds 1MB limit (got 1048577 bytes)");
}

TEST(McpToolCall, AnOverlongOutputLineFailsTheReadInsteadOfFillingMemory) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("long"));
  // Asks for 16 * 1024 * 1024 + 1 = 16777217 bytes, one more than the reader accepts in a line, so
  // the call fails with the read error and not with the 1MB output limit.
  EXPECT_EQ(mcp.rejection("mcp_execute_tool", {{"serverId", "long"},
                                               {"toolName", "long-line"},
                                               {"args", {{"bytes", 16 * 1024 * 1024 + 1}}}}),
            "MCP stdout read failed: output line longer than 16777216 bytes");
}

TEST(McpStop, FailsTheCallInFlightAndReapsTheProcess) {
  McpCommands mcp;
  TempDir dir;
  // A file whose appearance tells the test that the server has received the held call.
  const auto marker = dir / "held";
  mcp.start_server(fake_server_config("stop", {"--marker", marker.string()}));
  const int pid = mcp.pid_of("stop");
  auto held =
      mcp.start("mcp_execute_tool", {{"serverId", "stop"}, {"toolName", "hold"}, {"args", {}}});
  // Without this wait the stop could come before the call reached the server, and there would be
  // nothing in flight to fail.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  EXPECT_EQ(mcp.value("mcp_stop_server", {{"serverId", "stop"}}), nullptr);
  // The stop itself completes the held call, with a text of its own that differs from the one for
  // an unexpected exit.
  auto answer = held.get();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Server is being stopped");
  EXPECT_TRUE(is_reaped(pid));
  // Stopping an id that is no longer registered succeeds and answers null, while executing a tool
  // on it is an error.
  EXPECT_EQ(mcp.value("mcp_stop_server", {{"serverId", "stop"}}), nullptr) << "a second stop";
  EXPECT_EQ(mcp.execute("stop", "echo").error(), "MCP server 'stop' is not registered");
}

TEST(McpClient, AServerThatExitsFailsEveryWaitingRequest) {
  McpCommands mcp;
  mcp.start_server(fake_server_config("three"));
  // Requests go to the server object directly, past mcp_execute_tool, so each reply shows what the
  // client itself reports.
  auto server = mcp.registered("three");
  ASSERT_NE(server, nullptr);
  std::vector<std::future<std::optional<Result<mcp::Json>>>> calls;
  for (int i = 0; i < 3; ++i) {
    // The value of exitAfter matches the three calls made here. The 20 second limit has an error
    // text of its own, so a request that merely timed out would not pass for one failed by the
    // exit.
    calls.push_back(mcp.spawn(
        server->request("tools/call", {{"name", "hold"}, {"arguments", {{"exitAfter", 3}}}}, 20s)));
  }
  // Every waiting request must be failed, not just the latest, or a get() here would end in a
  // different error.
  for (auto& call : calls) {
    auto reply = *call.get();
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "MCP server process exited unexpectedly");
  }
}

}  // namespace
}  // namespace qv::testing
