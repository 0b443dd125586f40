#pragma once

// The MCP commands driven through the real dispatcher against real server processes: the
// scripted fake server (fixtures/mcp/fake-server.mjs) and the reference server from npm, both
// run through node.

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "commands/mcp.h"
#include "common/captured_log.h"
#include "common/hang_guard.h"
#include "common/temp_dir.h"
#include "main/dispatcher.h"
#include "mcp/mcp_runtime.h"
#include "support/runtime.h"

namespace qv::testing {

inline std::string fake_server_script() {
  return std::string(std::getenv("QV_FIXTURES")) + "/mcp/fake-server.mjs";
}

/// A configuration that runs the fake server with extra options, trusted as from the catalogue.
inline nlohmann::json fake_server_config(const std::string& id,
                                         const std::vector<std::string>& options = {}) {
  nlohmann::json args = nlohmann::json::array({fake_server_script()});
  for (const auto& option : options) {
    args.push_back(option);
  }
  return {{"serverId", id}, {"command", "node"}, {"args", args}, {"source", "catalog"}};
}

/// Waits on a condition, polling; false when it did not hold within the limit.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = kHangGuard) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// True once the process is gone and reaped.
inline bool is_reaped(int pid) {
  std::error_code ignored;
  return !std::filesystem::exists(std::filesystem::path("/proc") / std::to_string(pid), ignored);
}

/// True once the process has ended with all its threads, so that its descriptors are closed,
/// whether it was reaped or not.
inline bool has_ended(int pid) {
  const std::string stat = file_contents(fmt::format("/proc/{}/stat", pid));
  const auto state = stat.rfind(") ");
  if (is_reaped(pid)) {
    return true;
  }
  if (state == std::string::npos || stat.substr(state + 2, 1) != "Z") {
    return false;
  }
  std::error_code ignored;
  const auto tasks =
      std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), ignored);
  return std::distance(tasks, std::filesystem::directory_iterator()) <= 1;
}

/// A clock the test moves by hand.
struct ManualClock {
  std::atomic<std::int64_t> seconds{0};
  mcp::Clock::time_point origin = mcp::Clock::now();
  mcp::Clock::time_point now() const { return origin + std::chrono::seconds(seconds.load()); }
};

class McpCommands {
 public:
  using Outcome = Result<std::string, std::string>;

  explicit McpCommands(mcp::McpClientSettings settings = {}) {
    capture_log();
    m_state->settings = std::move(settings);
  }

  Outcome call(std::string name, const nlohmann::json& payload) {
    return start(std::move(name), payload).get();
  }

  std::future<Outcome> start(std::string name, const nlohmann::json& payload) {
    auto answered = std::make_shared<std::promise<Outcome>>();
    auto answer = answered->get_future();
    m_dispatcher.dispatch({std::move(name), payload.dump(), "main"},
                          [answered](Outcome outcome) { answered->set_value(std::move(outcome)); });
    return answer;
  }

  /// The answer parsed, failing the test on a rejection.
  nlohmann::ordered_json value(std::string name, const nlohmann::json& payload) {
    auto outcome = call(std::move(name), payload);
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    return outcome ? nlohmann::ordered_json::parse(outcome.value()) : nullptr;
  }

  /// The rejection text, failing the test on an answer.
  std::string rejection(std::string name, const nlohmann::json& payload) {
    auto outcome = call(std::move(name), payload);
    EXPECT_FALSE(outcome.ok()) << outcome.value();
    return outcome ? "" : outcome.error();
  }

  nlohmann::ordered_json start_server(const nlohmann::json& config) {
    return value("mcp_start_server", {{"config", config}});
  }
  Outcome execute(const std::string& id, const std::string& tool,
                  const nlohmann::json& args = nlohmann::json::object()) {
    return call("mcp_execute_tool", {{"serverId", id}, {"toolName", tool}, {"args", args}});
  }
  int pid_of(const std::string& id) {
    auto answer = execute(id, "pid");
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer ? nlohmann::json::parse(answer.value()).at("pid").get<int>() : -1;
  }

  /// The handle registered under id, or null.
  std::shared_ptr<mcp::McpServerHandle> registered(const std::string& id) {
    auto servers = m_state->servers.try_lock();
    EXPECT_TRUE(servers.has_value());
    const auto found = (*servers)->find(id);
    return found == (*servers)->end() ? nullptr : found->second;
  }

  /// Starts a coroutine on the runtime; its result arrives in the future (wrapped, since the
  /// future's type must have a default value).
  template <class T>
  std::future<std::optional<T>> spawn(boost::asio::awaitable<T> task) {
    auto wrapped = [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
      co_return co_await std::move(inner);
    };
    return boost::asio::co_spawn(m_runtime.executor(), wrapped(std::move(task)),
                                 boost::asio::use_future);
  }

  /// Runs a coroutine on the runtime and waits for its result.
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return *spawn(std::move(task)).get();
  }

  Runtime& runtime() { return m_runtime; }
  McpRuntimeState& state() { return *m_state; }

 private:
  Runtime m_runtime;
  std::shared_ptr<McpRuntimeState> m_state = std::make_shared<McpRuntimeState>();
  dispatch::Dispatcher m_dispatcher{m_runtime, commands::mcp_commands(m_state)};
};

}  // namespace qv::testing
