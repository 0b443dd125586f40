#pragma once

// A pass-through stream below the WebSocket layer that refuses an incoming frame whose header
// announces more than a set number of payload bytes, before any of the payload is buffered.
// The WebSocket layer limits whole messages only.

#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace qv::ws {

/// "WebSocket frame exceeds the size limit".
boost::system::error_code frame_too_big();

/// Follows the frame headers in the bytes a server sends after its handshake answer.
class FrameHeaderScanner {
 public:
  explicit FrameHeaderScanner(std::uint64_t max_payload) : m_max_payload(max_payload) {}

  /// Feeds the next bytes; frame_too_big once a header announces too much.
  boost::system::error_code scan(std::span<const unsigned char> bytes);

 private:
  std::size_t skip_handshake(std::span<const unsigned char> bytes);
  void header_byte(unsigned char byte);
  std::size_t extended_length_bytes() const;
  std::size_t header_size() const;
  std::uint64_t payload_size() const;

  std::uint64_t m_max_payload;
  bool m_in_handshake = true;
  int m_handshake_matched = 0;  // of the "\r\n\r\n" that ends the HTTP answer
  unsigned char m_header[14] = {};
  std::size_t m_header_filled = 0;
  std::uint64_t m_payload_left = 0;
};

template <class NextLayer>
class FrameLimitStream {
 public:
  using executor_type = typename NextLayer::executor_type;

  template <class... Args>
  explicit FrameLimitStream(std::uint64_t max_frame_payload, Args&&... args)
      : m_next(std::forward<Args>(args)...), m_scanner(max_frame_payload) {}

  executor_type get_executor() noexcept { return m_next.get_executor(); }
  NextLayer& next_layer() noexcept { return m_next; }
  const NextLayer& next_layer() const noexcept { return m_next; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_compose<Token, void(boost::system::error_code, std::size_t)>(
        [this, buffers, started = false](auto& self, boost::system::error_code ec = {},
                                         std::size_t count = 0) mutable {
          if (!started) {
            started = true;
            m_next.async_read_some(buffers, std::move(self));
            return;
          }
          if (!ec) {
            ec = scan_read(buffers, count);
          }
          self.complete(ec, ec ? 0 : count);
        },
        token, m_next);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return m_next.async_write_some(buffers, std::forward<Token>(token));
  }

 private:
  template <class Buffers>
  boost::system::error_code scan_read(const Buffers& buffers, std::size_t count) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         count > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
      const boost::asio::mutable_buffer piece = *it;
      const std::size_t used = std::min(count, piece.size());
      if (auto ec = m_scanner.scan({static_cast<const unsigned char*>(piece.data()), used})) {
        return ec;
      }
      count -= used;
    }
    return {};
  }

  NextLayer m_next;
  FrameHeaderScanner m_scanner;
};

// The WebSocket layer tears the connection down through these after a closing handshake.
template <class NextLayer>
void teardown(boost::beast::role_type role, FrameLimitStream<NextLayer>& stream,
              boost::system::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class NextLayer, class Handler>
void async_teardown(boost::beast::role_type role, FrameLimitStream<NextLayer>& stream,
                    Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace qv::ws
