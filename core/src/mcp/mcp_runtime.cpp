/*
 * Carries out the MCP commands on the registry of running servers. A start checks the policy,
 * stops the old server of that id, spawns and registers the new one, then does the handshake and
 * reads the catalogue. A tool call looks its server up and sends tools/call; when the failure text
 * says the process is gone, the server is restarted and the call repeated once. A server is worked
 * with through a shared pointer after the registry lock is released, so a slow server does not
 * block the others.
 */
#include "mcp/mcp_runtime.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>
#include <cctype>
#include <utility>

#include <fmt/core.h>

#include "mcp/mcp_session.h"
#include "support/logging.h"
#include "support/os_error.h"

namespace qv::mcp {
namespace {

namespace asio = boost::asio;
using asio::awaitable;
using nlohmann::ordered_json;
using ServerPtr = std::shared_ptr<McpServerHandle>;

constexpr std::string_view kLogTarget = "quorvantel_desktop::commands::mcp";

awaitable<ServerPtr> find_server(McpRuntimeState& state, const std::string& id) {
  auto servers = co_await state.servers.lock();
  const auto found = servers->find(id);
  // Copies the shared pointer, so the handle outlives the lock even if the server is removed from
  // the registry meanwhile.
  co_return found == servers->end() ? nullptr : found->second;
}

// A server that was registered meanwhile is replaced; it is released after the lock, since
// releasing the last reference kills and reaps its process.
awaitable<void> register_server(McpRuntimeState& state, ServerPtr server) {
  ServerPtr replaced;
  {
    auto servers = co_await state.servers.lock();
    auto& slot = (*servers)[server->config().server_id];
    replaced = std::exchange(slot, std::move(server));
  }
}

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  // Adding on the left avoids the wrap-around that text.size() - word.size() would give for a text
  // shorter than the word.
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; same && i < word.size(); ++i) {
      same = lower(static_cast<unsigned char>(text[at + i])) ==
             lower(static_cast<unsigned char>(word[i]));
    }
    if (same) {
      return true;
    }
  }
  return false;
}

// A request failed because the server is gone (its output ended, or its input is closed), as
// opposed to a server that answered with an error or did not answer in time.
bool is_dead_server(const std::string& failure) {
  // Works on the texts made in request and read_server_output: "process exited" is in both "MCP
  // server process exited unexpectedly" and "MCP server process exited before replying", while a
  // failed write carries the system's own text. Rewording those strings changes which failures
  // lead to a restart. An over-long output line or a time-out matches neither.
  return failure.find("process exited") != std::string::npos ||
         contains_ignoring_case(failure, "broken pipe");
}

Result<Json> within_result_limit(Json result) {
  std::string text;
  try {
    // dump throws when a string holds invalid UTF-8; the exception becomes an ordinary failure
    // here.
    text = result.dump();
  } catch (const Json::exception& e) {
    return err(fmt::format("Failed to serialize MCP result: {}", e.what()));
  }
  // A text of exactly 1048576 bytes still passes; one byte more is refused.
  if (text.size() > kMaxResultBytes) {
    return err(fmt::format("MCP tool output exceeds 1MB limit (got {} bytes)", text.size()));
  }
  return result;
}

// Counts the restart against the server's window, starts the same configuration again with its
// handshake and catalogue, registers it and sends the call once more.
awaitable<Result<Json>> restart_and_retry(McpRuntimeState& state, ServerPtr dead, Json params) {
  const std::string id = dead->config().server_id;
  // Counted before anything is started, so a restart that fails later uses up the window too. With
  // a limit of 3, the fourth attempt in one window is refused, and the dead server then stays
  // registered.
  if (!dead->count_restart(kRestartWindow, kMaxRestarts)) {
    co_return err(
        fmt::format("MCP server '{}' exceeded {} restarts in 10-minute window", id, kMaxRestarts));
  }
  log::warn(kLogTarget, "MCP server restarting", {{"server_id", id}});
  co_await stop_mcp_server(state, id);
  // The window is read after counting and handed on, so the count survives the change of handle: a
  // server spawned by the second restart begins with a count of 2.
  auto spawned = mcp_spawn_server(dead->config(), state.settings, dead->restart_window(),
                                  co_await asio::this_coro::executor);
  if (!spawned) {
    co_return Err{std::move(spawned).error()};
  }
  ServerPtr server = std::move(spawned).value();
  dead.reset();
  // The handshake's outcome shows in the catalogue; the tool call decides.
  (void)co_await mcp_initialize(*server);
  auto catalog = co_await list_mcp_catalog(*server);
  // The new server is not registered yet. Returning here drops its last strong reference, which
  // ends the process, and later calls find no server under this id.
  if (!catalog) {
    co_return Err{std::move(catalog).error()};
  }
  server->set_last_catalog(std::move(catalog).value());
  co_await register_server(state, server);
  // A failure of this second attempt goes to the caller as it is; there is no loop of restarts.
  co_return co_await server->request("tools/call", std::move(params),
                                     state.settings.tool_call_timeout);
}

}  // namespace

Result<ServerPtr> mcp_spawn_server(const McpServerConfig& config, const McpClientSettings& settings,
                                   McpRestartWindow window, const asio::any_io_executor& executor) {
  ProcessOptions options;
  options.program = trimmed_command(config);
  options.args = config.args;
  options.environment = server_environment(config);
  options.stdin_mode = StdioMode::Pipe;
  options.stdout_mode = StdioMode::Pipe;
  // Not part of the protocol; a server that writes much there must never block on it.
  options.stderr_mode = StdioMode::Null;
  auto child = Process::spawn(executor, options);
  if (!child) {
    return err(fmt::format("Failed to spawn MCP server '{}': {}", config.server_id,
                           os_error_text(child.error())));
  }
  Process& process = *child.value();
  if (!process.stdin_pipe().is_open()) {
    return err("MCP server stdin is not available");
  }
  if (!process.stdout_pipe().is_open()) {
    return err("MCP server stdout is not available");
  }
  // Both pipe ends are moved out while child still owns the process. The handle takes the input
  // and the reader task takes the output.
  asio::writable_pipe input = std::move(process.stdin_pipe());
  asio::readable_pipe output = std::move(process.stdout_pipe());
  auto server = std::make_shared<McpServerHandle>(config, std::move(child).value(),
                                                  std::move(input), settings, window);
  // The shared pointer turns into the reader's weak one here. Nobody awaits the detached task; it
  // reports its end through end_of_output.
  asio::co_spawn(executor, read_server_output(std::move(output), server, settings.max_line_bytes),
                 asio::detached);
  return server;
}

awaitable<void> stop_mcp_server(McpRuntimeState& state, std::string id) {
  ServerPtr server;
  {
    auto servers = co_await state.servers.lock();
    const auto found = servers->find(id);
    if (found == servers->end()) {
      co_return;
    }
    // Moved out of the map first, so that the lock is free again while the process is killed and
    // reaped.
    server = std::move(found->second);
    servers->erase(found);
  }
  // Must come before the kill. Otherwise the waiting calls would fail with "process exited", which
  // is_dead_server takes as a reason to restart the server that is being stopped.
  server->fail_pending_requests("Server is being stopped");
  co_await server->kill_and_reap();
}

awaitable<Result<ordered_json>> mcp_start_server(McpRuntimeState& state, McpServerConfig config) {
  // Checked before the old server is stopped, so a refused configuration leaves a running server
  // of the same id alone.
  if (auto allowed = check_launch_policy(config); !allowed) {
    co_return Err{std::move(allowed).error()};
  }
  co_await stop_mcp_server(state, config.server_id);
  // A start by command opens a fresh restart window with a count of 0, whatever the previous
  // server had used up.
  auto spawned = mcp_spawn_server(config, state.settings, {0, state.settings.now()},
                                  co_await asio::this_coro::executor);
  if (!spawned) {
    co_return Err{std::move(spawned).error()};
  }
  ServerPtr server = std::move(spawned).value();
  // Registered before the handshake, so stop_mcp_server can reach the server while it is still
  // answering. It also stays registered when the catalogue fails below.
  co_await register_server(state, server);
  // Without a handshake the catalogue has a null protocolVersion and no optional lists; the reply
  // to tools/list decides whether the start succeeds.
  if (auto handshake = co_await mcp_initialize(*server); !handshake) {
    log::warn(kLogTarget, "MCP initialize failed; continuing",
              {{"server_id", config.server_id}, {"error", handshake.error()}});
  }
  auto catalog = co_await list_mcp_catalog(*server);
  if (!catalog) {
    co_return Err{std::move(catalog).error()};
  }
  server->set_last_catalog(catalog.value());
  ordered_json answer = ordered_json::object();
  answer["serverId"] = config.server_id;
  answer["catalog"] = std::move(catalog).value();
  co_return answer;
}

awaitable<Result<Json>> mcp_execute_tool(McpRuntimeState& state, std::string server_id,
                                         std::string tool_name, Json args) {
  ServerPtr server = co_await find_server(state, server_id);
  if (!server) {
    co_return err(fmt::format("MCP server '{}' is not registered", server_id));
  }
  Json params = Json::object();
  params["arguments"] = std::move(args);
  params["name"] = std::move(tool_name);
  // params is passed as a copy, since the retry below needs it whole.
  auto reply = co_await server->request("tools/call", params, state.settings.tool_call_timeout);
  if (!reply && is_dead_server(reply.error())) {
    reply = co_await restart_and_retry(state, std::move(server), std::move(params));
  }
  if (!reply) {
    co_return reply;
  }
  co_return within_result_limit(std::move(reply).value());
}

}  // namespace qv::mcp
