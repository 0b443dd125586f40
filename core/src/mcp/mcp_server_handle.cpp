/*
 * Pairs requests with replies that may arrive in any order. request files a reply slot under a
 * fresh id, writes the line and waits; the reader task parses the output and deliver puts each
 * reply into its slot. A slot leaves m_waiters through a reply, a failed write, a time-out or
 * fail_waiters, and whoever removes it settles that request. Once the output has ended,
 * m_output_end holds the text with which later requests fail.
 */
#include "mcp/mcp_server_handle.h"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "mcp/mcp_line_splitter.h"
#include "support/os_error.h"

namespace qv::mcp {
namespace {

namespace asio = boost::asio;
using asio::awaitable;

// Errors come back as values beside the byte count instead of being thrown.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadBufferBytes = std::size_t{8} * 1024;

}  // namespace

McpServerHandle::McpServerHandle(McpServerConfig config, std::unique_ptr<Process> child,
                                 asio::writable_pipe input, McpClientSettings settings,
                                 McpRestartWindow window)
    : m_config(std::move(config)),
      m_settings(std::move(settings)),
      m_child(std::move(child)),
      m_input(std::move(input)),
      m_restart_window(window) {}

McpServerHandle::~McpServerHandle() = default;

awaitable<Result<Ok>> McpServerHandle::write_line(std::string line) {
  // Held for the whole write, so lines of concurrent requests cannot mix. line is taken by value
  // and lives in the coroutine until the write is done.
  auto input = co_await m_input.lock();
  auto [error, written] = co_await asio::async_write(*input, asio::buffer(line), kTuple);
  (void)written;
  if (error) {
    co_return err(os_error_text(error));
  }
  co_return Ok{};
}

awaitable<Result<Json>> McpServerHandle::request(std::string method, Json params,
                                                 milliseconds timeout) {
  const std::uint64_t id = m_next_request_id.fetch_add(1);
  auto slot = std::make_shared<ReplySlot>();
  std::optional<std::string> output_end;
  {
    // Reading m_output_end and filing the slot happen under one lock, the one fail_waiters uses to
    // set the text and empty the map. A request is therefore either failed there or sees the text
    // here, and cannot wait for a reader that has gone. The slot is filed before the write so that
    // a quick reply finds it.
    const std::lock_guard lock(m_waiters_mutex);
    output_end = m_output_end;
    if (!output_end) {
      m_waiters.emplace(id, slot);
    }
  }
  // Written even when the output has ended; if the write fails, its error is the one reported.
  auto written = co_await write_line(request_line(id, method, params));
  if (!written) {
    take_waiter(id);
    co_return err(fmt::format("MCP request write failed: {}", written.error()));
  }
  if (output_end) {
    // The input may take a moment longer to close than the output; no reply can come either way.
    co_return err(std::move(*output_end));
  }
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, timeout);
  // The first to finish cancels the other. Index 0 is the timer, index 1 the reply.
  auto first = co_await (timer.async_wait(asio::use_awaitable) || slot->receive());
  if (first.index() == 0) {
    // A reply that still arrives finds no waiter and is dropped.
    take_waiter(id);
    co_return err(fmt::format("MCP request timed out after {}ms: {}", timeout.count(), method));
  }
  auto reply = std::get<1>(std::move(first));
  if (!reply) {
    co_return err("MCP server process exited before replying");
  }
  co_return std::move(*reply);
}

awaitable<void> McpServerHandle::notify(std::string method) {
  auto written = co_await write_line(notification_line(method));
  (void)written;
}

std::shared_ptr<McpServerHandle::ReplySlot> McpServerHandle::take_waiter(std::uint64_t id) {
  // Finding and removing are one step under the lock, so a reply and a time-out for the same id
  // cannot both get the slot.
  const std::lock_guard lock(m_waiters_mutex);
  auto found = m_waiters.find(id);
  if (found == m_waiters.end()) {
    return nullptr;
  }
  auto slot = std::move(found->second);
  m_waiters.erase(found);
  return slot;
}

void McpServerHandle::deliver(McpReply reply) {
  if (auto slot = take_waiter(reply.id)) {
    slot->send(std::move(reply.outcome));
    slot->close();
  }
}

void McpServerHandle::fail_pending_requests(const std::string& text) {
  fail_waiters(text, false);
}

void McpServerHandle::end_of_output(const std::string& text) {
  fail_waiters(text, true);
}

void McpServerHandle::fail_waiters(const std::string& text, bool output_ended) {
  std::map<std::uint64_t, std::shared_ptr<ReplySlot>> waiting;
  {
    const std::lock_guard lock(m_waiters_mutex);
    // Emptied by a swap, so the slots are filled after the lock is released. A stop leaves
    // m_output_end unset; just the reader's end sets it.
    waiting.swap(m_waiters);
    if (output_ended) {
      m_output_end = text;
    }
  }
  for (auto& [id, slot] : waiting) {
    slot->send(err(text));
    slot->close();
  }
}

awaitable<void> McpServerHandle::kill_and_reap() {
  // The lock is kept across the wait, so a second caller gets in after the first has finished
  // reaping. wait is skipped when kill reports false.
  auto child = co_await m_child.lock();
  if (*child && (*child)->kill()) {
    co_await (*child)->wait();
  }
}

void McpServerHandle::set_handshake(McpHandshake handshake) {
  const std::lock_guard lock(m_state_mutex);
  m_handshake = std::move(handshake);
}

std::optional<McpHandshake> McpServerHandle::handshake() const {
  const std::lock_guard lock(m_state_mutex);
  return m_handshake;
}

void McpServerHandle::set_last_catalog(nlohmann::ordered_json catalog) {
  const std::lock_guard lock(m_state_mutex);
  m_last_catalog = std::move(catalog);
}

nlohmann::ordered_json McpServerHandle::last_catalog() const {
  const std::lock_guard lock(m_state_mutex);
  return m_last_catalog;
}

bool McpServerHandle::count_restart(Clock::duration window_length, std::uint32_t max_restarts) {
  const auto now = m_settings.now();
  const std::lock_guard lock(m_state_mutex);
  // The window is fixed, not sliding. With 600 seconds and a limit of 3, restarts at 0, 100 and
  // 200 seconds raise the count to 3 and one at 599 is refused; at 600 a new window starts and
  // that restart counts as its first.
  if (now - m_restart_window.start >= window_length) {
    m_restart_window = {0, now};
  }
  if (m_restart_window.count >= max_restarts) {
    return false;
  }
  ++m_restart_window.count;
  return true;
}

McpRestartWindow McpServerHandle::restart_window() const {
  const std::lock_guard lock(m_state_mutex);
  return m_restart_window;
}

awaitable<void> read_server_output(asio::readable_pipe output,
                                   std::weak_ptr<McpServerHandle> handle,
                                   std::size_t max_line_bytes) {
  LineSplitter splitter(max_line_bytes);
  const auto on_line = [&handle](std::string_view line) {
    if (auto reply = read_reply_line(line)) {
      // Locked per reply and let go at once, so the reader holds no strong reference while it
      // waits for more output.
      if (auto server = handle.lock()) {
        server->deliver(std::move(*reply));
      }
    }
  };
  std::array<char, kReadBufferBytes> buffer{};
  std::string failure;
  for (;;) {
    auto [error, count] = co_await output.async_read_some(asio::buffer(buffer), kTuple);
    // The bytes are used before error is looked at, so data that came with an error is not lost. A
    // count of 0 feeds nothing.
    if (auto fed = splitter.feed(std::string_view(buffer.data(), count), on_line); !fed) {
      failure = fmt::format("MCP stdout read failed: {}", fed.error());
      break;
    }
    if (error == asio::error::eof) {
      // A last reply without a line feed is still delivered here, before end_of_output fails the
      // requests that remain.
      auto last = splitter.finish(on_line);
      failure = last ? std::string("MCP server process exited unexpectedly")
                     : fmt::format("MCP stdout read failed: {}", last.error());
      break;
    }
    if (error) {
      failure = fmt::format("MCP stdout read failed: {}", os_error_text(error));
      break;
    }
  }
  // Each way out of the loop has set failure. If the handle is already gone, there is nobody left
  // to tell.
  if (auto server = handle.lock()) {
    server->end_of_output(failure);
  }
}

}  // namespace qv::mcp
