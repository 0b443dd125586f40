#pragma once

// One started MCP server as the client holds it: its process, the writing end of its input,
// the requests waiting for replies, and what its handshake and catalogue said. The server's
// output is read by one reader task per server (read_server_output), which hands every reply
// to the request waiting for it.

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mcp/mcp_config.h"
#include "mcp/mcp_json_rpc.h"
#include "platform/process.h"
#include "support/async_rw_lock.h"
#include "support/result.h"
#include "support/unbounded_channel.h"

namespace qv::mcp {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// The client's time-outs and limits. Tests shorten the time-outs and move the clock; the
/// program uses the defaults.
struct McpClientSettings {
  milliseconds initialize_timeout{30'000};
  milliseconds tools_list_timeout{30'000};
  /// resources/list and prompts/list: optional features must not hold a start up for long.
  milliseconds optional_list_timeout{5'000};
  milliseconds tool_call_timeout{30'000};
  /// Well above the largest tool result answered, so a whole result always fits on its line.
  std::size_t max_line_bytes = std::size_t{16} * 1024 * 1024;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

/// What the server said in its handshake.
struct McpHandshake {
  std::optional<std::string> protocol_version;
  Json capabilities;
};

/// Restarts of one server id in its current window.
struct McpRestartWindow {
  std::uint32_t count = 0;
  Clock::time_point start;
};

class McpServerHandle {
 public:
  McpServerHandle(McpServerConfig config, std::unique_ptr<Process> child,
                  boost::asio::writable_pipe input, McpClientSettings settings,
                  McpRestartWindow window);
  McpServerHandle(const McpServerHandle&) = delete;
  McpServerHandle& operator=(const McpServerHandle&) = delete;
  /// Dropping the last reference kills the process and reaps it.
  ~McpServerHandle();

  const McpServerConfig& config() const { return m_config; }
  const McpClientSettings& settings() const { return m_settings; }

  /// Sends one request and waits for its reply, bounded by timeout from the end of the write.
  /// The failure texts are the ones the commands answer.
  boost::asio::awaitable<Result<Json>> request(std::string method, Json params,
                                               milliseconds timeout);

  /// Sends a notification; a failure to write it is not reported.
  boost::asio::awaitable<void> notify(std::string method);

  /// Hands a reply to the request waiting under its id; dropped when none waits.
  void deliver(McpReply reply);

  /// Fails every waiting request with text.
  void fail_pending_requests(const std::string& text);

  /// The server's output has ended or broken: the waiting requests fail with text, and so does
  /// every later request once written, since no reply can be read any more.
  void end_of_output(const std::string& text);

  /// Kills the process if it still runs and waits until it is reaped.
  boost::asio::awaitable<void> kill_and_reap();

  void set_handshake(McpHandshake handshake);
  std::optional<McpHandshake> handshake() const;

  void set_last_catalog(nlohmann::ordered_json catalog);
  nlohmann::ordered_json last_catalog() const;

  /// Counts one restart, beginning a new window when the current one is over; false, counting
  /// nothing, when the window already holds max_restarts.
  bool count_restart(Clock::duration window_length, std::uint32_t max_restarts);
  McpRestartWindow restart_window() const;

 private:
  using ReplySlot = UnboundedChannel<Result<Json>>;

  std::shared_ptr<ReplySlot> take_waiter(std::uint64_t id);
  void fail_waiters(const std::string& text, bool output_ended);
  boost::asio::awaitable<Result<Ok>> write_line(std::string line);

  const McpServerConfig m_config;
  const McpClientSettings m_settings;
  AsyncMutex<std::unique_ptr<Process>> m_child;
  AsyncMutex<boost::asio::writable_pipe> m_input;
  std::atomic<std::uint64_t> m_next_request_id{1};

  // Each held only for a lookup or an update, never across a suspension.
  std::mutex m_waiters_mutex;
  std::map<std::uint64_t, std::shared_ptr<ReplySlot>> m_waiters;
  std::optional<std::string> m_output_end;
  mutable std::mutex m_state_mutex;
  std::optional<McpHandshake> m_handshake;
  nlohmann::ordered_json m_last_catalog = nlohmann::ordered_json::object();
  McpRestartWindow m_restart_window;
};

/// The reader task of one server: reads its output to the end, handing replies to their
/// requests. When the output ends or breaks, the requests still waiting fail. It keeps only a
/// weak reference, so that a server nobody holds any more is killed rather than kept alive by
/// its own reader.
boost::asio::awaitable<void> read_server_output(boost::asio::readable_pipe output,
                                                std::weak_ptr<McpServerHandle> handle,
                                                std::size_t max_line_bytes);

}  // namespace qv::mcp
