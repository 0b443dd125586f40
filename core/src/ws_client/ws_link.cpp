// The one translation unit with the WebSocket layer (Boost.Beast) in it.

#include "ws_client/ws_link.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <type_traits>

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

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

using PlainStream = beast::tcp_stream;
using TlsStream = asio::ssl::stream<beast::tcp_stream>;

bool is_end_of_stream(const error_code& ec) {
  return ec == websocket::error::closed || ec == asio::error::eof ||
         ec == asio::ssl::error::stream_truncated;
}

template <class Stream>
class BeastLink final : public WsLink {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  template <class... Args>
  explicit BeastLink(std::shared_ptr<asio::ssl::context> tls, Args&&... args)
      : m_tls(std::move(tls)), m_ws(kMaxFrameBytes, std::forward<Args>(args)...) {
    m_ws.read_message_max(kMaxMessageBytes);
    m_ws.auto_fragment(false);
  }

  awaitable<Result<Ok>> connect(const WsEndpoint& endpoint,
                                const tcp::resolver::results_type& addresses) {
    auto& tcp_layer = beast::get_lowest_layer(m_ws);
    auto [connect_error, connected] = co_await tcp_layer.async_connect(addresses, kTuple);
    if (connect_error) {
      co_return err(connect_error.message());
    }
    tcp_layer.socket().set_option(tcp::no_delay(true));
    if constexpr (kTls) {
      if (auto secured = co_await secure(endpoint); !secured) {
        co_return secured;
      }
    }
    auto [handshake_error] =
        co_await m_ws.async_handshake(endpoint.host_header, endpoint.target, kTuple);
    if (handshake_error) {
      co_return err(handshake_error.message());
    }
    co_return Ok{};
  }

  awaitable<Result<Ok>> write_text(std::string text) override {
    m_ws.text(true);
    auto [ec, written] = co_await m_ws.async_write(asio::buffer(text), kTuple);
    if (ec) {
      co_return err(ec.message());
    }
    co_return Ok{};
  }

  awaitable<LinkRead> read() override {
    std::string text;
    auto buffer = asio::dynamic_buffer(text, kMaxMessageBytes);
    auto [ec, size] = co_await m_ws.async_read(buffer, kTuple);
    if (is_end_of_stream(ec)) {
      co_return LinkClosed{};
    }
    if (ec) {
      co_return LinkError{ec.message()};
    }
    if (!m_ws.got_text()) {
      co_return IgnoredFrame{};
    }
    co_return TextMessage{std::move(text)};
  }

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
    tls.set_verify_callback(asio::ssl::host_name_verification(endpoint.host));
    auto [ec] = co_await tls.async_handshake(asio::ssl::stream_base::client, kTuple);
    if (ec) {
      co_return err(ec.message());
    }
    co_return Ok{};
  }

  std::shared_ptr<asio::ssl::context> m_tls;  // outlives the stream that uses it
  websocket::stream<FrameLimitStream<Stream>> m_ws;
};

template <class Stream, class... Args>
awaitable<Result<std::shared_ptr<WsLink>>> connect_link(
    const WsEndpoint& endpoint, const tcp::resolver::results_type& addresses, Args&&... args) {
  auto link = std::make_shared<BeastLink<Stream>>(std::forward<Args>(args)...);
  auto connected = co_await link->connect(endpoint, addresses);
  if (!connected) {
    co_return Err{std::move(connected).error()};
  }
  co_return std::shared_ptr<WsLink>(std::move(link));
}

}  // namespace

awaitable<Result<std::shared_ptr<WsLink>>> open_ws_link(asio::any_io_executor executor,
                                                        std::string url) {
  auto parsed = parse_ws_url(url);
  if (!parsed) {
    co_return Err{std::move(parsed).error()};
  }
  const WsEndpoint endpoint = std::move(parsed).value();
  tcp::resolver resolver(executor);
  auto [resolve_error, addresses] =
      co_await resolver.async_resolve(endpoint.host, endpoint.port, kTuple);
  if (resolve_error) {
    co_return err(resolve_error.message());
  }
  if (!endpoint.secure) {
    co_return co_await connect_link<PlainStream>(endpoint, addresses, nullptr, executor);
  }
  auto tls = make_client_tls_context();
  if (!tls) {
    co_return Err{std::move(tls).error()};
  }
  auto& context = *tls.value();
  co_return co_await connect_link<TlsStream>(endpoint, addresses, tls.value(), executor, context);
}

}  // namespace qv::ws
