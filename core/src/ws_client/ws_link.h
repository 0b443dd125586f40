#pragma once

// One open WebSocket connection to the gateway, as the client task sees it. The WebSocket and
// TLS machinery stays behind this interface in ws_link.cpp, which is slow to compile.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "support/result.h"

namespace qv::ws {

/// Incoming gateway messages may be up to 64 MiB, each of their frames up to 16 MiB.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxFrameBytes = std::size_t{16} << 20;

/// The largest incoming message and frame a link accepts; a larger one fails the read.
struct LinkLimits {
  std::size_t message = kMaxMessageBytes;
  std::size_t frame = kMaxFrameBytes;
};

/// A complete text message; its bytes are UTF-8 (the layer checked).
struct TextMessage {
  std::string text;
};
/// A binary, ping or pong frame: nothing for the page.
struct IgnoredFrame {};
/// The gateway closed the link (close frame or end of stream).
struct LinkClosed {};
/// Reading failed; the link is unusable.
struct LinkError {
  std::string message;
};
using LinkRead = std::variant<TextMessage, IgnoredFrame, LinkClosed, LinkError>;

/// How long a link waits for its peer; tests shorten them.
struct LinkTimeouts {
  /// Each step of opening: name resolution with the TCP connect, the TLS handshake, the
  /// WebSocket handshake.
  std::chrono::milliseconds step{10'000};
  /// Nothing read for half of this sends a ping; nothing for all of it (a half-open link)
  /// fails the read.
  std::chrono::milliseconds idle{40'000};
  /// A write still unfinished after this long (the gateway stopped reading) ends the link.
  std::chrono::milliseconds write{30'000};
};

/// At most one read and one write may be pending at a time; both, and drop, must be called
/// from the executor the link was opened on.
class WsLink : public std::enable_shared_from_this<WsLink> {
 public:
  virtual ~WsLink() = default;

  /// Writes one text frame unchanged; the failure's text on error.
  virtual boost::asio::awaitable<Result<Ok>> write_text(std::string text) = 0;
  virtual boost::asio::awaitable<LinkRead> read() = 0;
  /// Closes the socket without a closing handshake; a pending read or write fails.
  virtual void drop() = 0;
};

/// Connects to a ws:// or wss:// URL and makes the opening handshake with the standard headers
/// only. wss verifies the certificate chain against the system's roots (or SSL_CERT_FILE /
/// SSL_CERT_DIR) and the host name. The link's operations run on executor, which must be a
/// strand (or single-threaded). The failure's display text on error.
boost::asio::awaitable<Result<std::shared_ptr<WsLink>>> open_ws_link(
    boost::asio::any_io_executor executor, std::string url, LinkTimeouts timeouts = {},
    LinkLimits limits = {});

}  // namespace qv::ws
