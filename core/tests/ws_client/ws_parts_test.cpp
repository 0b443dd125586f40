// The client's small parts: relay events, URLs, the frame size guard and the send queue.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ws_client/client_inbox.h"
#include "ws_client/frame_limit_stream.h"
#include "ws_client/ws_event.h"
#include "ws_client/ws_url.h"

namespace qv::ws {
namespace {

// The comparisons cover the whole string because member order matters: event_summaries in
// ws_test_support.h takes the second member by its position, so kind has to come first.
TEST(WsEvent, StatusAndErrorEventsPutKindFirst) {
  EXPECT_EQ(status_event(LinkStatus::Connecting), R"({"kind":"status","status":"connecting"})");
  EXPECT_EQ(status_event(LinkStatus::Connected), R"({"kind":"status","status":"connected"})");
  EXPECT_EQ(status_event(LinkStatus::Reconnecting), R"({"kind":"status","status":"reconnecting"})");
  EXPECT_EQ(error_event("Connection refused"),
            R"({"kind":"error","message":"Connection refused"})");
}

TEST(WsEvent, MessagesAreParsedAndWrittenAnew) {
  // Each pair is a frame and the data it must become. Parsing and writing anew sorts the keys,
  // drops the spaces, turns 1e2 into the floating-point 100.0, keeps the last of two equal keys,
  // and leaves é as UTF-8 instead of escaping it.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"x","b":1,"a":2})", R"({"a":2,"b":1,"type":"x"})"},
      {"{}", "{}"},
      {"[1,2]", "[1,2]"},
      {"42", "42"},
      {"1e2", "100.0"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {" { \"k\" : \"\xC3\xA9\" } ", R"({"k":"é"})"},
  };
  for (const auto& [frame, data] : cases) {
    EXPECT_EQ(message_event(frame), std::string(R"({"kind":"message","data":)") + data + "}")
        << frame;
  }
}

TEST(WsEvent, TextThatIsNotJsonOrNestsTooDeepIsAParseError) {
  // The two strings sit on either side of the nesting limit: 128 open brackets are still relayed
  // as a message, 129 give a parse error although the text is valid JSON.
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  const std::string allowed = std::string(128, '[') + std::string(128, ']');
  for (const std::string& frame : {std::string("not json"), std::string("{\"a\":"), deep}) {
    EXPECT_TRUE(message_event(frame).starts_with(R"({"kind":"error","message":"parse: )"))
        << message_event(frame);
  }
  EXPECT_TRUE(message_event(allowed).starts_with(R"({"kind":"message")"));
}

TEST(WsUrl, ReadsWhereAUrlPoints) {
  auto plain = parse_ws_url("ws://127.0.0.1:8080/ws?x=1");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(plain.value().secure);
  EXPECT_EQ(plain.value().host, "127.0.0.1");
  EXPECT_TRUE(plain.value().host_is_address);
  EXPECT_EQ(plain.value().port, "8080");
  EXPECT_EQ(plain.value().host_header, "127.0.0.1:8080");
  EXPECT_EQ(plain.value().target, "/ws?x=1");

  auto secure = parse_ws_url("wss://gateway.example.com");
  ASSERT_TRUE(secure) << secure.error();
  EXPECT_TRUE(secure.value().secure);
  EXPECT_FALSE(secure.value().host_is_address);
  // The URL names no port, so the port falls back to 443 for wss, while host_header stays without
  // one. A missing path likewise becomes "/".
  EXPECT_EQ(secure.value().port, "443");
  EXPECT_EQ(secure.value().host_header, "gateway.example.com");
  EXPECT_EQ(secure.value().target, "/");

  auto v6 = parse_ws_url("ws://[::1]:9/");
  ASSERT_TRUE(v6) << v6.error();
  // The brackets belong to the URL syntax: host drops them so that it is a plain address, and
  // host_header keeps them so that the port can still be told from the address.
  EXPECT_EQ(v6.value().host, "::1");
  EXPECT_EQ(v6.value().host_header, "[::1]:9");
}

TEST(WsUrl, RefusesWhatItCannotUse) {
  EXPECT_EQ(parse_ws_url("http://example.com/").error(), "URL scheme not supported: http");
  EXPECT_TRUE(parse_ws_url("not a url").error().starts_with("invalid URL: "));
  EXPECT_EQ(parse_ws_url("ws:///path").error(), "invalid URL: empty host");
}

std::vector<unsigned char> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Builds the header of an unmasked, final text frame (0x81). A payload below 126 fits in the
// second byte; otherwise that byte is 127 and eight length bytes follow. The 16-bit form is never
// built, so callers should pass sizes below 126 or above 65535.
std::vector<unsigned char> frame_header(std::uint64_t payload) {
  std::vector<unsigned char> header = {0x81};
  if (payload < 126) {
    header.push_back(static_cast<unsigned char>(payload));
  } else {
    header.push_back(127);
    // The length goes out with its highest byte first, and the cast keeps the low eight bits of
    // each shift. For 16 MiB + 1, which is 0x1000001, the bytes are 0 0 0 0 1 0 0 1.
    for (int shift = 56; shift >= 0; shift -= 8) {
      header.push_back(static_cast<unsigned char>(payload >> shift));
    }
  }
  return header;
}

TEST(FrameHeaderScanner, FollowsFramesAfterTheHandshakeAnswerAcrossReads) {
  FrameHeaderScanner scanner(16);
  auto stream = bytes("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n");
  // With a limit of 16, the 16-byte frame shows that the limit itself is allowed. The empty frame
  // has no payload to skip, so the next header follows its own header at once.
  for (std::uint64_t size : {5U, 16U, 0U}) {
    const auto header = frame_header(size);
    stream.insert(stream.end(), header.begin(), header.end());
    stream.insert(stream.end(), size, 'x');
  }
  // One byte at a time: every boundary falls inside some read.
  for (unsigned char byte : stream) {
    ASSERT_FALSE(scanner.scan({&byte, 1}));
  }
  // This header comes right after the empty frame, so it is recognised only if the scanner counted
  // every earlier payload exactly. 17 is the first size over the limit.
  const auto too_big = frame_header(17);
  EXPECT_EQ(scanner.scan(too_big), frame_too_big());
}

TEST(FrameHeaderScanner, RefusesALargeFrameFromItsHeaderAlone) {
  FrameHeaderScanner scanner(std::uint64_t{16} << 20);
  auto stream = bytes("HTTP/1.1 101 OK\r\n\r\n");
  const auto header = frame_header((std::uint64_t{16} << 20) + 1);
  // Only the header is added and no payload byte, so the refusal has to come from the announced
  // length. Handshake answer and header also arrive in a single read here, unlike in the
  // byte-by-byte test.
  stream.insert(stream.end(), header.begin(), header.end());
  EXPECT_EQ(scanner.scan(stream), frame_too_big());
  EXPECT_EQ(frame_too_big().message(), "WebSocket frame exceeds the size limit");
}

TEST(ClientInbox, BoundsTheQueuedTextsByCountAndBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> queued;  // all taken
  };
  // Each case reaches one limit. In the second, the first text leaves one byte free and "xy" is
  // still taken, which ends one byte over the limit: a push is judged by what is already queued,
  // not by the total it would lead to.
  const Case cases[] = {
      {"texts", std::vector<std::string>(ClientInbox::kMaxQueuedTexts)},
      {"bytes", {std::string(ClientInbox::kMaxQueuedBytes - 1, 'x'), "xy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientInbox inbox;
    for (const auto& text : c.queued) {
      ASSERT_EQ(inbox.push_text(text), Queued::Yes);
    }
    EXPECT_EQ(inbox.push_text(""), Queued::Full);
    // The task takes one text: there is room for one more.
    boost::asio::io_context io;
    // A text is already queued, so next() can finish and io.run() returns once the coroutine is
    // done. The future is therefore ready when get() is called on this same thread.
    auto next = boost::asio::co_spawn(io, inbox.next(), boost::asio::use_future);
    io.run();
    EXPECT_TRUE(std::holds_alternative<OutgoingText>(next.get()));
    EXPECT_EQ(inbox.push_text(""), Queued::Yes);
    // In the first case the queue is back at its count limit by now, yet the answer after close()
    // must be Closed and not Full.
    inbox.close();
    EXPECT_EQ(inbox.push_text(""), Queued::Closed);
  }
}

}  // namespace
}  // namespace qv::ws
