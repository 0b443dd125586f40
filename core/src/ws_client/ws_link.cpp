// The one translation unit with the WebSocket layer (Boost.Beast) in it.

#include "ws_client/ws_link.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <type_traits>

#include <fmt/core.h>
#include <openssl/ssl.h>

#include "ws_client/frame_limit_stream.h"
#include "ws_client/tls_context.h"
#include "ws_client/ws_url.h"

namespace qv::ws {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::ip::tcp;
using boost::system::error_code;

// Makes each awaited operation return its error code as the first tuple element instead of
// throwing, so the code below can turn failures into results.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

using PlainStream = beast::tcp_stream;
using TlsStream = asio::ssl::stream<beast::tcp_stream>;

// The cast comes before the division to keep fractions: 10000 ms reads "10 s" and 1500 ms reads
// "1.5 s".
std::string timed_out(std::string_view step, std::chrono::milliseconds limit) {
  return fmt::format("{} timed out after {:g} s", step, static_cast<double>(limit.count()) / 1000);
}

// A close frame, a plain TCP end and a TLS stream cut without its closing alert all count as the
// gateway closing, not as a failure.
bool is_end_of_stream(const error_code& ec) {
  return ec == websocket::error::closed || ec == asio::error::eof ||
         ec == asio::ssl::error::stream_truncated;
}

// The link over either a plain or a TLS stream. It must be owned by a shared_ptr, because the
// write deadline reaches it through weak_from_this.
template <class Stream>
class BeastLink final : public WsLink {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  // The trailing arguments go to the stream layers. m_write_deadline is declared after m_ws
  // because it takes its executor from it.
  template <class... Args>
  explicit BeastLink(LinkTimeouts timeouts, LinkLimits limits,
                     std::shared_ptr<asio::ssl::context> tls, Args&&... args)
      : m_timeouts(timeouts),
        m_limits(limits),
        m_tls(std::move(tls)),
        m_ws(limits.frame, std::forward<Args>(args)...),
        m_write_deadline(m_ws.get_executor()) {
    // Beast fails a read whose message passes this size. With automatic fragmenting off, each
    // outgoing text leaves as a single frame.
    m_ws.read_message_max(limits.message);
    m_ws.auto_fragment(false);
  }

  // Opens the layers from the bottom up: TCP, then TLS if used, then WebSocket. Each wait has its
  // own limit, and a time-out is reported with the name of its step.
  awaitable<Result<Ok>> connect(const WsEndpoint& endpoint,
                                const tcp::resolver::results_type& addresses,
                                std::chrono::steady_clock::time_point connect_deadline) {
    auto& tcp_layer = beast::get_lowest_layer(m_ws);
    // An absolute deadline, since name resolution has already used part of it: if that took 4 s of
    // 10, the connect has 6 s left.
    tcp_layer.expires_at(connect_deadline);
    auto [connect_error, connected] = co_await tcp_layer.async_connect(addresses, kTuple);
    if (connect_error == beast::error::timeout) {
      co_return err(timed_out("connect", m_timeouts.step));
    }
    if (connect_error) {
      co_return err(connect_error.message());
    }
    // Turns off Nagle's algorithm, so a small frame is not held back until earlier data is
    // acknowledged.
    tcp_layer.socket().set_option(tcp::no_delay(true));
    // Must be a compile-time choice: secure() calls members that only the TLS stream has, so it
    // cannot be instantiated for a plain one.
    if constexpr (kTls) {
      tcp_layer.expires_after(m_timeouts.step);
      if (auto secured = co_await secure(endpoint); !secured) {
        co_return secured;
      }
    }
    // From here the WebSocket layer keeps the time: the handshake's limit, then pings on an
    // idle link and a failed read when they go unanswered.
    tcp_layer.expires_never();
    m_ws.set_option(websocket::stream_base::timeout{m_timeouts.step, m_timeouts.idle, true});
    auto [handshake_error] =
        co_await m_ws.async_handshake(endpoint.host_header, endpoint.target, kTuple);
    if (handshake_error == beast::error::timeout) {
      co_return err(timed_out("WebSocket handshake", m_timeouts.step));
    }
    if (handshake_error) {
      co_return err(handshake_error.message());
    }
    co_return Ok{};
  }

  // The text is taken by value and stays in the coroutine frame, because the buffer given to
  // async_write only points into it.
  awaitable<Result<Ok>> write_text(std::string text) override {
    m_ws.text(true);
    // A gateway that stops reading would hold the write for ever: past the limit the socket
    // is closed, which fails the write.
    const std::uint64_t write = ++m_writes;
    m_write_deadline.expires_after(m_timeouts.write);
    // Holds the link weakly, so a pending deadline does not keep a released link alive. The cast
    // is needed because weak_from_this belongs to the WsLink base.
    m_write_deadline.async_wait([link = this->weak_from_this(), write](const error_code& ec) {
      const auto self = std::static_pointer_cast<BeastLink>(link.lock());
      if (!ec && self && self->m_writes == write && !self->m_write_done) {
        self->m_write_stalled = true;
        self->drop();
      }
    });
    m_write_done = false;
    auto [ec, written] = co_await m_ws.async_write(asio::buffer(text), kTuple);
    // Covers the deadline that expired just as this same write finished: its number still matches,
    // but the flag stops it from closing a working link.
    m_write_done = true;
    m_write_deadline.cancel();
    // Tested before ec, because the closed socket fails the write with an error that would hide
    // the time-out. The flag is not reset: the socket is gone, so later writes report the same.
    if (m_write_stalled) {
      co_return err(timed_out("write to the gateway", m_timeouts.write));
    }
    if (ec) {
      co_return err(ec.message());
    }
    co_return Ok{};
  }

  awaitable<LinkRead> read() override {
    std::string text;
    // The buffer writes straight into text and cannot grow past the message limit.
    auto buffer = asio::dynamic_buffer(text, m_limits.message);
    auto [ec, size] = co_await m_ws.async_read(buffer, kTuple);
    if (is_end_of_stream(ec)) {
      co_return LinkClosed{};
    }
    if (ec == beast::error::timeout) {
      co_return LinkError{timed_out("waiting for the gateway", m_timeouts.idle)};
    }
    if (ec) {
      co_return LinkError{ec.message()};
    }
    // Beast handles control frames inside the read, so a whole data message arrives here; a binary
    // one is discarded with its buffer.
    if (!m_ws.got_text()) {
      co_return IgnoredFrame{};
    }
    co_return TextMessage{std::move(text)};
  }

  // Errors are ignored because the socket may already be closed: both the deadline and the client
  // task can call this on the same link.
  void drop() override {
    error_code ignored;
    beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(m_ws).socket().close(ignored);
  }

 private:
  awaitable<Result<Ok>> secure(const WsEndpoint& endpoint) {
    auto& tls = m_ws.next_layer().next_layer();
    // Server name indication names hosts only, never addresses.
    if (!endpoint.host_is_address &&
        SSL_set_tlsext_host_name(tls.native_handle(), endpoint.host.c_str()) != 1) {
      co_return err("TLS server name could not be set");
    }
    // Set before the handshake, during which the callback runs. It matches the certificate against
    // the host from the URL, in addition to the chain check set on the context.
    tls.set_verify_callback(asio::ssl::host_name_verification(endpoint.host));
    auto [ec] = co_await tls.async_handshake(asio::ssl::stream_base::client, kTuple);
    if (ec == beast::error::timeout) {
      co_return err(timed_out("TLS handshake", m_timeouts.step));
    }
    if (ec) {
      co_return err(ec.message());
    }
    co_return Ok{};
  }

  LinkTimeouts m_timeouts;
  LinkLimits m_limits;
  std::shared_ptr<asio::ssl::context> m_tls;  // outlives the stream that uses it
  websocket::stream<FrameLimitStream<Stream>> m_ws;
  asio::steady_timer m_write_deadline;
  std::uint64_t m_writes = 0;  // tells a late deadline of an earlier write from this one's
  bool m_write_done = true;
  bool m_write_stalled = false;
};

// Holds the link in this frame while connect runs on it. On failure the last reference goes with
// the frame, and the half-open socket with it.
template <class Stream, class... Args>
awaitable<Result<std::shared_ptr<WsLink>>> connect_link(
    const WsEndpoint& endpoint, const tcp::resolver::results_type& addresses,
    std::chrono::steady_clock::time_point connect_deadline, Args&&... args) {
  auto link = std::make_shared<BeastLink<Stream>>(std::forward<Args>(args)...);
  auto connected = co_await link->connect(endpoint, addresses, connect_deadline);
  if (!connected) {
    co_return Err{std::move(connected).error()};
  }
  co_return std::shared_ptr<WsLink>(std::move(link));
}

}  // namespace

// Resolves the host, then connects a plain or TLS link by the URL's scheme. Arguments come by
// value since the coroutine can outlive the caller's own; endpoint and addresses stay in this
// frame while connect_link refers to them.
awaitable<Result<std::shared_ptr<WsLink>>> open_ws_link(asio::any_io_executor executor,
                                                        std::string url, LinkTimeouts timeouts,
                                                        LinkLimits limits) {
  auto parsed = parse_ws_url(url);
  if (!parsed) {
    co_return Err{std::move(parsed).error()};
  }
  const WsEndpoint endpoint = std::move(parsed).value();
  // Name resolution and the TCP connect share one limit. The deadline may fire after this
  // frame has gone, so it holds the resolver weakly.
  const auto connect_deadline = std::chrono::steady_clock::now() + timeouts.step;
  const auto resolver = std::make_shared<tcp::resolver>(executor);
  asio::steady_timer resolve_deadline(executor, connect_deadline);
  resolve_deadline.async_wait([weak = std::weak_ptr(resolver)](const error_code& ec) {
    // The cancel below also runs this handler, with an error set; only a real expiry may cancel
    // the resolver.
    if (const auto pending = weak.lock(); pending && !ec) {
      pending->cancel();
    }
  });
  auto [resolve_error, addresses] =
      co_await resolver->async_resolve(endpoint.host, endpoint.port, kTuple);
  resolve_deadline.cancel();
  // An aborted resolution means the deadline cancelled it, so it is reported as a connect
  // time-out.
  if (resolve_error == asio::error::operation_aborted) {
    co_return err(timed_out("connect", timeouts.step));
  }
  if (resolve_error) {
    co_return err(resolve_error.message());
  }
  if (!endpoint.secure) {
    co_return co_await connect_link<PlainStream>(endpoint, addresses, connect_deadline, timeouts,
                                                 limits, nullptr, executor);
  }
  auto tls = make_client_tls_context();
  if (!tls) {
    co_return Err{std::move(tls).error()};
  }
  // The stream takes the context by reference, so the shared pointer is passed along as well for
  // the link to keep.
  auto& context = *tls.value();
  co_return co_await connect_link<TlsStream>(endpoint, addresses, connect_deadline, timeouts,
                                             limits, tls.value(), executor, context);
}

}  // namespace qv::ws
