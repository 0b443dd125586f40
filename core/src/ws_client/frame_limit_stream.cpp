/*
 * Follows a server's bytes and reports an error as soon as a WebSocket frame header announces too
 * much payload. scan skips the HTTP answer, then alternates between collecting a header and
 * skipping its payload. Its position lives in members, so either may be split across calls.
 */
#include "ws_client/frame_limit_stream.h"

#include <algorithm>
#include <string>

namespace qv::ws {
namespace {

class FrameLimitCategory final : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "qv.websocket.frame"; }
  std::string message(int /*value*/) const override {
    return "WebSocket frame exceeds the size limit";
  }
};

constexpr unsigned char kMaskBit = 0x80;
constexpr unsigned char kLengthBits = 0x7f;
constexpr unsigned char kLength16 = 126;
constexpr unsigned char kLength64 = 127;
constexpr std::size_t kMaskBytes = 4;

}  // namespace

boost::system::error_code frame_too_big() {
  // Static because the returned error codes keep a pointer to their category.
  static const FrameLimitCategory category;
  return {1, category};
}

boost::system::error_code FrameHeaderScanner::scan(std::span<const unsigned char> bytes) {
  std::size_t at = m_in_handshake ? skip_handshake(bytes) : 0;
  while (at < bytes.size()) {
    if (m_payload_left > 0) {
      const auto skipped = std::min<std::uint64_t>(m_payload_left, bytes.size() - at);
      m_payload_left -= skipped;
      at += static_cast<std::size_t>(skipped);
      continue;
    }
    header_byte(bytes[at++]);
    // header_size reads the second byte, so two bytes must be in first. A second byte of 0xFE
    // means masked with a 16-bit length: 2 + 2 + 4 = 8 bytes.
    if (m_header_filled < 2 || m_header_filled < header_size()) {
      continue;
    }
    const std::uint64_t payload = payload_size();
    // A payload of exactly the limit passes.
    if (payload > m_max_payload) {
      return frame_too_big();
    }
    m_payload_left = payload;
    m_header_filled = 0;
  }
  return {};
}

std::size_t FrameHeaderScanner::skip_handshake(std::span<const unsigned char> bytes) {
  static constexpr unsigned char kEnd[] = {'\r', '\n', '\r', '\n'};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == kEnd[m_handshake_matched]) {
      ++m_handshake_matched;
    } else {
      // A mismatching "\r" may itself begin the end mark, so "\r\r\n\r\n" is still recognised.
      m_handshake_matched = bytes[at] == '\r' ? 1 : 0;
    }
    if (m_handshake_matched == 4) {
      m_in_handshake = false;
      // Frames may follow in the same read; scan goes on from here.
      return at + 1;
    }
  }
  return bytes.size();
}

void FrameHeaderScanner::header_byte(unsigned char byte) {
  m_header[m_header_filled++] = byte;
}

std::size_t FrameHeaderScanner::extended_length_bytes() const {
  const unsigned char length = m_header[1] & kLengthBits;
  return length == kLength16 ? 2 : length == kLength64 ? 8 : 0;
}

std::size_t FrameHeaderScanner::header_size() const {
  return 2 + extended_length_bytes() + ((m_header[1] & kMaskBit) != 0 ? kMaskBytes : 0);
}

std::uint64_t FrameHeaderScanner::payload_size() const {
  const std::size_t extended = extended_length_bytes();
  if (extended == 0) {
    return m_header[1] & kLengthBits;
  }
  std::uint64_t payload = 0;
  for (std::size_t i = 0; i < extended; ++i) {
    // Most significant byte first: 0x01 0x00 gives 256.
    payload = (payload << 8) | m_header[2 + i];
  }
  return payload;
}

}  // namespace qv::ws
