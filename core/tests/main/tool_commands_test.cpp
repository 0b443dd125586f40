/*
 * Runs exec_tool and cancel_tool through a real dispatcher, with shell commands that really
 * execute in a temporary workspace. The fixture passes in an emit_event callback that stores each
 * event under a mutex and wakes waiters, so tests can check streamed output or wait for it.
 * start() returns a future for calls that must stay in flight, and call() builds on it to block
 * for the answer. exec() wraps a tool name and its arguments in the payload that exec_tool takes.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/tools.h"
#include "common/temp_dir.h"
#include "main/dispatcher.h"

namespace qv::dispatch {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Outcome = Result<std::string, std::string>;

// exec_tool and cancel_tool through the real dispatcher, with the page's events recorded.
class ToolCommandsTest : public ::testing::Test {
 protected:
  ToolCommandsTest() {
    commands::ToolServices services;
    services.emit_event = [this](std::string_view event, const json& payload) {
      std::lock_guard lock(m_mutex);
      m_events.push_back({{"event", event}, {"payload", payload}});
      m_changed.notify_all();
    };
    dispatcher.emplace(runtime, commands::tool_commands(services));
  }

  std::future<Outcome> start(std::string name, json args) {
    // Shared with the callback because start() returns before the answer arrives, so a local
    // promise would be gone by then.
    auto answered = std::make_shared<std::promise<Outcome>>();
    auto answer = answered->get_future();
    dispatcher->dispatch({std::move(name), args.dump(), "main"},
                         [answered](Outcome outcome) { answered->set_value(std::move(outcome)); });
    return answer;
  }

  std::string call(std::string name, json args) {
    auto answer = start(std::move(name), std::move(args));
    EXPECT_EQ(answer.wait_for(30s), std::future_status::ready);
    auto outcome = answer.get();
    return outcome ? outcome.value() : "rejected: " + outcome.error();
  }

  json exec(std::string request_id, std::string name, json args) {
    return json{{"requestId", std::move(request_id)},
                {"workspace", workspace.path().string()},
                {"name", std::move(name)},
                {"args", std::move(args)}};
  }

  // Tests the events already stored before it sleeps, so one that arrived earlier is not missed.
  // The predicate runs with m_mutex held and must not call events(), which locks the same mutex.
  bool wait_for_event(const std::function<bool(const json&)>& accepts) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(
        lock, 30s, [&] { return std::any_of(m_events.begin(), m_events.end(), accepts); });
  }

  std::vector<json> events() {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

  qv::testing::TempDir workspace;
  Runtime runtime{{.workers = 2, .blocking_threads = 2}};
  std::optional<Dispatcher> dispatcher;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<json> m_events;
};

TEST_F(ToolCommandsTest, ShellNamesRunTheCommandAndStreamToolChunkEvents) {
  // The tool name goes into the request id, for example "r-run_command", so each recorded chunk
  // can be traced to its call.
  for (const char* name : {"run_command", "execute_command", "run_terminal_command"}) {
    const std::string answer = call(
        "exec_tool", exec("r-" + std::string(name), name, {{"command", "echo hi; echo err >&2"}}));
    json envelope = json::parse(answer);
    EXPECT_EQ(envelope["success"], true) << answer;
    EXPECT_EQ(envelope["result"]["stdout"], "hi\n");
  }
  // Read without waiting, so the chunks must have been emitted before the answers arrived.
  const std::vector<json> seen = events();
  EXPECT_NE(
      std::find(seen.begin(), seen.end(),
                json{{"event", "tool-chunk"},
                     {"payload",
                      {{"data", "hi\n"}, {"requestId", "r-run_command"}, {"stream", "stdout"}}}}),
      seen.end());
  EXPECT_NE(
      std::find(
          seen.begin(), seen.end(),
          json{{"event", "tool-chunk"},
               {"payload",
                {{"data", "err\n"}, {"requestId", "r-execute_command"}, {"stream", "stderr"}}}}),
      seen.end());
}

// These failures come back as answered envelopes with success false, not as rejections. The keys
// cwd and workingDir differ but fill the same field, so giving both is reported as a duplicate of
// working_dir. The tool name is case-sensitive: Run_Command is unsupported.
TEST_F(ToolCommandsTest, ShellArgumentsAreDecodedWithTheToolsTexts) {
  struct Case {
    const char* name;
    json args;
    const char* answer;
  };
  const Case cases[] = {
      {"run_command", json(nullptr),
       R"({"success":false,"error":"invalid args for run_command: invalid type: null, expected struct RunCommandArgs"})"},
      {"run_command", json::object(),
       R"({"success":false,"error":"invalid args for run_command: missing field `command`"})"},
      {"execute_command",
       {{"command", "true"}, {"cwd", "."}, {"workingDir", "."}},
       R"({"success":false,"error":"invalid args for execute_command: duplicate field `working_dir`"})"},
      {"run_command",
       {{"command", "true"}, {"timeout", -1}},
       R"({"success":false,"error":"invalid args for run_command: invalid value: integer `-1`, expected u64"})"},
      {"Run_Command",
       {{"command", "true"}},
       R"({"success":false,"error":"unsupported tool: Run_Command"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("exec_tool", exec("r", c.name, c.args)), c.answer) << c.name << c.args;
  }
}

TEST_F(ToolCommandsTest, CancelToolStopsARunningCommand) {
  auto running =
      start("exec_tool", exec("long", "run_command", {{"command", "echo go; sleep 30"}}));
  // The output "go" proves that the process is running; a cancel sent sooner might find nothing to
  // stop.
  ASSERT_TRUE(wait_for_event([](const json& event) {
    return event["payload"]["requestId"] == "long" && event["payload"]["data"] == "go\n";
  }));
  // The id is trimmed before the lookup: " long " finds "long", and the answer carries the trimmed
  // form.
  EXPECT_EQ(call("cancel_tool", {{"requestId", " long "}}),
            R"({"success":true,"result":{"cancelled":true,"requestId":"long"}})");
  // The command would sleep for 30 seconds, so an answer within 10 shows that it was stopped and
  // did not simply finish.
  ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
  json envelope = json::parse(running.get().value());
  // A cancelled command still answers with a normal result; its exit code is null because it did
  // not exit by itself.
  EXPECT_EQ(envelope["result"]["cancelled"], true);
  EXPECT_EQ(envelope["result"]["exitCode"], nullptr);

  // The finished command is no longer known under its id, so a second cancel reports failure in an
  // envelope. A missing requestId, by contrast, rejects the call.
  EXPECT_EQ(call("cancel_tool", {{"requestId", "long"}}),
            R"({"success":false,"error":"command process not found"})");
  EXPECT_EQ(call("cancel_tool", json::object()).rfind("rejected: ", 0), 0u);
}

}  // namespace
}  // namespace qv::dispatch
