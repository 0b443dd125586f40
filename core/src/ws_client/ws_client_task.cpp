#include "ws_client/ws_client_task.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "support/logging.h"
#include "ws_client/hello_frame.h"
#include "ws_client/ws_event.h"
#include "ws_client/ws_link.h"

namespace qv::ws {
namespace {

namespace asio = boost::asio;
using asio::awaitable;

constexpr std::string_view kLogTarget = "quorvantel_desktop::ws_client";
// The page reconnects itself once told; this only spaces out the attempts.
constexpr std::chrono::seconds kReconnectDelay{1};

/// Suspends the calling coroutine until the sink has room, resuming on its own executor.
awaitable<void> room_on(const ChannelSink& sink) {
  auto executor = co_await asio::this_coro::executor;
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [&sink, executor](auto handler) {
        // The callback must be copyable, the handler is not.
        sink.wait_for_room([executor, held = std::make_shared<decltype(handler)>(std::move(
                                          handler))] { asio::post(executor, std::move(*held)); });
      },
      asio::use_awaitable);
}

/// Logs and reports a link that failed, then waits to ask the page for a reconnect.
awaitable<void> after_failure(const ChannelSink& events, ClientInbox& inbox, std::string_view event,
                              const std::string& failure) {
  log::warn(kLogTarget, event, {{"error", failure}});
  send_ws_event(events, error_event(failure));
  co_await wait_before_reconnect(events, inbox);
}

awaitable<void> after_close(const ChannelSink& events, ClientInbox& inbox) {
  log::info(kLogTarget, "ws server closed; requesting frontend reconnect");
  co_await wait_before_reconnect(events, inbox);
}

/// Relays every text message as it is read (one at a time, so one message is held at most)
/// and hands the link's end to the task. A stop silences it at once. It reads no further while
/// the page has no room.
awaitable<void> read_frames(std::shared_ptr<WsLink> link, ChannelSink events,
                            std::shared_ptr<ClientInbox> inbox) {
  for (;;) {
    LinkRead got = co_await link->read();
    if (inbox->stop_requested()) {
      co_return;
    }
    if (auto* message = std::get_if<TextMessage>(&got)) {
      send_ws_event(events, message_event(message->text));
      // A page that falls behind pauses the reading, and TCP slows the gateway down in turn.
      co_await room_on(events);
      continue;
    }
    if (std::holds_alternative<IgnoredFrame>(got)) {
      continue;
    }
    (void)inbox->push(std::move(got));
    co_return;
  }
}

/// The running connection: answers each inbox item until the connection ends.
awaitable<void> serve(WsLink& link, const ChannelSink& events, ClientInbox& inbox) {
  for (;;) {
    auto item = co_await inbox.next();
    if (std::holds_alternative<StopRequest>(item)) {
      log::info(kLogTarget, "ws client shutting down by request");
      co_return;
    }
    if (auto* outgoing = std::get_if<OutgoingText>(&item)) {
      auto sent = co_await link.write_text(std::move(outgoing->text));
      if (!sent) {
        link.drop();
        co_await after_failure(events, inbox, "ws connection error", sent.error());
        co_return;
      }
      continue;
    }
    // The reader hands over only the link's end.
    auto& read = std::get<LinkRead>(item);
    link.drop();
    if (auto* failure = std::get_if<LinkError>(&read)) {
      co_await after_failure(events, inbox, "ws connection error", failure->message);
    } else {
      co_await after_close(events, inbox);
    }
    co_return;
  }
}

awaitable<void> run_connected(std::shared_ptr<WsLink> link, const WsConnectOpts& opts,
                              const ChannelSink& events, std::shared_ptr<ClientInbox> inbox) {
  log::info(kLogTarget, "ws connected");
  send_ws_event(events, status_event(LinkStatus::Connected));
  std::string hello;
  try {
    hello = hello_frame_text(opts, HelloEnvironment::current(), std::chrono::system_clock::now());
  } catch (const std::exception& e) {
    log::error(kLogTarget, "hello serialize failed", {{"error", e.what()}});
    link->drop();
    co_return;
  }
  if (auto sent = co_await link->write_text(std::move(hello)); !sent) {
    link->drop();
    co_await after_failure(events, *inbox, "hello send failed", sent.error());
    co_return;
  }
  asio::co_spawn(co_await asio::this_coro::executor, read_frames(link, events, inbox),
                 asio::detached);
  co_await serve(*link, events, *inbox);
  link->drop();
}

/// Closes the inbox however the task ends, so the page's later sends see "channel closed".
struct InboxCloser {
  ClientInbox& inbox;
  ~InboxCloser() { inbox.close(); }
};

}  // namespace

awaitable<void> wait_before_reconnect(const ChannelSink& events, ClientInbox& inbox) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, kReconnectDelay);
  for (;;) {
    auto first = co_await (timer.async_wait(asio::use_awaitable) || inbox.next());
    if (first.index() == 0) {
      // Closed first: a page that reacts to the report must already find the client gone.
      inbox.close();
      send_ws_event(events, status_event(LinkStatus::Reconnecting));
      co_return;
    }
    // Texts queued now are dropped unsent: there is no connection left to write them to.
    if (std::holds_alternative<StopRequest>(std::get<1>(first))) {
      log::info(kLogTarget, "ws client reconnect request cancelled by shutdown");
      co_return;
    }
  }
}

awaitable<void> run_ws_client(WsConnectOpts opts, LinkTimeouts timeouts, ChannelSink events,
                              std::shared_ptr<ClientInbox> inbox) {
  const InboxCloser closer{*inbox};
  send_ws_event(events, status_event(LinkStatus::Connecting));
  auto link = co_await open_ws_link(co_await asio::this_coro::executor, opts.url, timeouts);
  if (!link) {
    co_await after_failure(events, *inbox, "ws connect failed", link.error());
    co_return;
  }
  co_await run_connected(std::move(link).value(), opts, events, inbox);
}

}  // namespace qv::ws
