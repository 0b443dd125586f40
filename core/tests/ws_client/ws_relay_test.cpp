// What the client relays from the gateway, how link failures end a connection, and how a
// stop ends one.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "ws_client/ws_test_support.h"

namespace qv::testing {
namespace {

// Matching by prefix works because the events are written with kind as their first member.
bool is_error(const std::string& text) {
  return text.starts_with(R"({"kind":"error")");
}
bool mentions(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class WsRelayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The disconnect comes before the log is searched, so what it logs before answering is covered
    // too. The log belongs to the whole process, so lines from earlier tests are searched as well.
    EXPECT_TRUE(commands.call("ws_disconnect", nlohmann::json::object()));
    EXPECT_EQ(log_text().find(kAccessToken), std::string::npos) << "the token reached the log";
  }

  /// A new connection on a new channel, past its hello_ack.
  std::shared_ptr<RecordingChannel> connected() {
    auto channel = RecordingChannel::make();
    EXPECT_TRUE(commands.connect(gateway.ws_url(), channel));
    // The checks here are EXPECT and not ASSERT because a googletest ASSERT returns without a
    // value, which a function with a result cannot do.
    EXPECT_TRUE(channel->wait_for(is_hello_ack));
    return channel;
  }

  /// The events after the hello_ack.
  static std::vector<std::string> after_hello(const RecordingChannel& channel) {
    auto events = event_summaries(channel);
    // The three events dropped are connecting, connected and the hello_ack message. The channel
    // must already hold them, which connected() ensures by waiting for the last one.
    events.erase(events.begin(), events.begin() + 3);
    return events;
  }

  // Members are destroyed in reverse order, so the commands and their runtime go away while the
  // gateway still exists.
  FakeGateway gateway;
  WsCommands commands;
};

TEST_F(WsRelayTest, RelaysEveryTextFrameAsJsonAndReportsTextThatIsNot) {
  auto channel = connected();
  for (const char* frame : {"not json", "{}", R"({"type":"t","b":1,"a":2})", "[1,2]", "42"}) {
    gateway.send(frame);
  }
  // This is a binary frame and must leave no event: seven frames are sent, and six events are
  // expected below.
  gateway.control("POST", "send-raw", {{"base64", "AQID"}, {"binary", true}});
  gateway.send("\"last\"");
  // Frames are relayed in order, so once "last" is there, everything sent before it has been
  // handled and the count below is final.
  ASSERT_TRUE(channel->wait_for([](const auto& text) { return mentions(text, "\"last\""); }));
  const auto events = after_hello(*channel);
  ASSERT_EQ(events.size(), 6U);
  // Text that cannot be parsed costs one error event but not the link, as the events after it
  // show.
  EXPECT_TRUE(events[0].starts_with("error:parse: ")) << events[0];
  EXPECT_EQ(events[1], "message:{}");
  EXPECT_EQ(events[2], R"(message:{"a":2,"b":1,"type":"t"})");
  EXPECT_EQ(events[3], "message:[1,2]");
  EXPECT_EQ(events[4], "message:42");
  EXPECT_EQ(events[5], "message:last");
}

TEST_F(WsRelayTest, LinkFailuresEndTheConnectionAndAskForAReconnect) {
  struct Case {
    const char* name;
    nlohmann::json fault;  // {endpoint, body}
    const char* error;     // part of the error event, or nullptr for none
  };
  // 16 << 20 is 16,777,216, so this frame is one byte over the limit.
  const std::string big_frame((16 << 20) + 1, 'x');
  // The JSON library reads a braced list as an object only when each element is itself a pair
  // starting with a string. The outer pairs start with a plain string, so they become arrays, and
  // fault[0] and fault[1] can be indexed below.
  const Case cases[] = {
      {"invalid UTF-8", {"send-raw", {{"base64", "//4="}}}, ""},
      {"TCP reset", {"reset", nullptr}, ""},
      {"end of stream", {"drop", nullptr}, nullptr},
      {"close frame", {"close", {{"code", 4000}}}, nullptr},
      {"frame over 16 MiB",
       {"send", {{"frame", big_frame}}},
       "WebSocket frame exceeds the size limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto channel = connected();
    gateway.control("POST", c.fault[0].get<std::string>(), c.fault[1]);
    ASSERT_TRUE(channel->wait_for(is_reconnecting));
    const auto events = after_hello(*channel);
    // An orderly end by the gateway is not an error, so the page only gets the request to
    // reconnect. A failure puts exactly one error event before that request.
    if (c.error == nullptr) {
      EXPECT_EQ(events, std::vector<std::string>{"status:reconnecting"});
    } else {
      ASSERT_EQ(events.size(), 2U);
      EXPECT_TRUE(events[0].starts_with("error:")) << events[0];
      EXPECT_TRUE(mentions(events[0], c.error)) << events[0];
      EXPECT_EQ(events[1], "status:reconnecting");
    }
    // The client does not reconnect by itself. After its report it takes no more texts, and the
    // page has to call ws_connect again, as the next case does.
    EXPECT_EQ(commands.send("{}").error(), "channel closed");
  }
  EXPECT_TRUE(mentions(log_text(), "ws connection error"));
  EXPECT_TRUE(mentions(log_text(), "ws server closed; requesting frontend reconnect"));
}

TEST_F(WsRelayTest, DisconnectDuringTheWaitCancelsTheReconnectReport) {
  auto channel = RecordingChannel::make();
  // Nothing listens on the gateway's port once it is gone: connect to a closed port instead.
  ASSERT_TRUE(commands.connect("ws://127.0.0.1:1/ws", channel));
  // The client reports the error first and asks for the reconnect only after a wait. The
  // disconnect has to fall into that gap, so the test continues as soon as the error is seen.
  ASSERT_TRUE(channel->wait_for(is_error));
  // The number of lines is taken before the disconnect, so that the wait below can tell the new
  // line from equal ones logged earlier.
  const auto logged = captured_log_lines().size();
  ASSERT_TRUE(commands.call("ws_disconnect", nlohmann::json::object()));
  // The task ends right after this line without relaying anything more.
  ASSERT_TRUE(wait_for_log_line("ws client reconnect request cancelled by shutdown", logged));
  const auto events = event_summaries(*channel);
  ASSERT_EQ(events.size(), 2U);
  EXPECT_TRUE(events[1].starts_with("error:Connection refused")) << events[1];
}

TEST_F(WsRelayTest, ANewConnectStopsThePreviousClientWhichReportsNothingMore) {
  auto first = connected();
  const auto logged = captured_log_lines().size();
  auto second = connected();
  ASSERT_EQ(commands.send(R"({"type":"to-second"})").value(), "null");
  const auto frames =
      gateway.wait_for_frames([](const auto& recorded) { return recorded.size() == 3; });
  EXPECT_EQ(frames[2]["connection"], 2);
  // The stopped task ends right after this line.
  ASSERT_TRUE(wait_for_log_line("ws client shutting down by request", logged));
  EXPECT_EQ(first->texts().size(), 3U) << "the stopped client reported again";
}

TEST_F(WsRelayTest, OverlappingConnectsLeaveExactlyOneClientInstalled) {
  auto first = RecordingChannel::make();
  auto second = RecordingChannel::make();
  // Both commands are started before either answer is awaited, so their work can overlap. Either
  // may finish first, and both must still succeed.
  auto a = commands.start("ws_connect", WsCommands::connect_args(gateway.ws_url()), first);
  auto b = commands.start("ws_connect", WsCommands::connect_args(gateway.ws_url()), second);
  ASSERT_TRUE(a.get());
  ASSERT_TRUE(b.get());
  EXPECT_EQ(commands.state().slot.try_read().value()->generation, 2U);
  ASSERT_EQ(commands.send(R"({"type":"once"})").value(), "null");
  // The installed client writes in order: once the next text is in, any copy of the first
  // would be too.
  ASSERT_EQ(commands.send(R"({"type":"after"})").value(), "null");
  // The wait looks for the text and not for a number of frames, because the opening frames of the
  // overlapping connects are recorded as well.
  const auto frames = gateway.wait_for_frames([](const auto& recorded) {
    return std::any_of(recorded.begin(), recorded.end(),
                       [](const auto& frame) { return frame["data"] == R"({"type":"after"})"; });
  });
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                          [](const auto& frame) { return frame["data"] == R"({"type":"once"})"; }),
            1);
}

}  // namespace
}  // namespace qv::testing
