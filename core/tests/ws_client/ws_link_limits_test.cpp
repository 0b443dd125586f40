// How the client bounds its waits for the gateway (opening steps, an idle link, a stalled
// write), its send queue, and how a page that falls behind pauses the reading.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/unique_fd.h"
#include "ws_client/ws_test_support.h"

namespace qv::testing {
namespace {

using namespace std::chrono_literals;

/// A loopback TCP listener that never accepts and never answers. With its accept queue
/// filled, a new connection attempt hangs in the TCP handshake; otherwise the connection is
/// made and then nothing is ever said on it.
class SilentListener {
 public:
  explicit SilentListener(bool fill_accept_queue) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(m_listener.get(), raw, length) != 0 || ::listen(m_listener.get(), 0) != 0 ||
        ::getsockname(m_listener.get(), raw, &length) != 0) {
      throw std::runtime_error("listener failed");
    }
    m_port = ntohs(address.sin_port);
    if (fill_accept_queue && ::connect(m_filler.get(), raw, length) != 0) {
      throw std::runtime_error("filler connect failed");
    }
  }

  std::string url(std::string_view scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/ws";
  }

 private:
  UniqueFd m_listener{::socket(AF_INET, SOCK_STREAM, 0)};
  UniqueFd m_filler{::socket(AF_INET, SOCK_STREAM, 0)};
  int m_port = 0;
};

class WsLinkLimitsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(commands.call("ws_disconnect", nlohmann::json::object()));
  }

  /// A new connection on a new channel, past its hello_ack.
  std::shared_ptr<RecordingChannel> connected() {
    auto channel = RecordingChannel::make();
    EXPECT_TRUE(commands.connect(gateway.ws_url(), channel));
    EXPECT_TRUE(channel->wait_for(is_hello_ack));
    return channel;
  }

  /// Sends texts of 1 MiB until one is refused; answers that refusal.
  std::string send_until_refused() {
    const std::string text = R"({"pad":")" + std::string(std::size_t{1} << 20, 'x') + R"("})";
    for (int sent = 0; sent < 200; ++sent) {
      if (auto outcome = commands.send(text); !outcome) {
        return outcome.error();
      }
    }
    return "every text was taken";
  }

  FakeGateway gateway;
  WsCommands commands;
};

/// The events after "connecting" (and "connected" when the link opened) up to "reconnecting".
std::vector<std::string> ending(const RecordingChannel& channel) {
  auto events = event_summaries(channel);
  std::erase_if(events, [](const std::string& event) {
    return event == "status:connecting" || event == "status:connected" ||
           event.starts_with("message:");
  });
  return events;
}

TEST_F(WsLinkLimitsTest, EachOpeningStepGivesUpAfterItsLimit) {
  struct Case {
    const char* name;
    bool fill_accept_queue;
    const char* scheme;
    const char* error;
  };
  const Case cases[] = {
      {"TCP handshake unanswered", true, "ws", "connect timed out after 0.3 s"},
      {"TLS handshake unanswered", false, "wss", "TLS handshake timed out after 0.3 s"},
      {"HTTP upgrade unanswered", false, "ws", "WebSocket handshake timed out after 0.3 s"},
  };
  commands.state().link_timeouts.step = 300ms;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SilentListener listener(c.fill_accept_queue);
    auto channel = RecordingChannel::make();
    ASSERT_TRUE(commands.connect(listener.url(c.scheme), channel));
    ASSERT_TRUE(channel->wait_for(is_reconnecting));
    EXPECT_EQ(ending(*channel),
              (std::vector<std::string>{std::string("error:") + c.error, "status:reconnecting"}));
  }
}

TEST_F(WsLinkLimitsTest, AGatewayThatStopsAnsweringIsNoticedThroughPings) {
  commands.state().link_timeouts.idle = 1s;
  auto channel = connected();
  // The gateway reads nothing more, so it never answers the client's ping.
  gateway.control("POST", "pause", {{"ms", 60'000}});
  ASSERT_TRUE(channel->wait_for(is_reconnecting));
  EXPECT_EQ(ending(*channel),
            (std::vector<std::string>{"error:waiting for the gateway timed out after 1 s",
                                      "status:reconnecting"}));
}

TEST_F(WsLinkLimitsTest, AWriteTheGatewayDoesNotTakeEndsTheLink) {
  commands.state().link_timeouts.write = 1s;
  auto channel = connected();
  gateway.control("POST", "pause", {{"ms", 60'000}});
  (void)send_until_refused();  // fills the socket buffers, so one write hangs
  ASSERT_TRUE(channel->wait_for(is_reconnecting));
  EXPECT_EQ(ending(*channel),
            (std::vector<std::string>{"error:write to the gateway timed out after 1 s",
                                      "status:reconnecting"}));
}

TEST_F(WsLinkLimitsTest, TheSendQueueRefusesTextsOnceFull) {
  // Only the queue's limit may end this: filling it can take longer than the write and idle
  // limits when the machine is busy.
  commands.state().link_timeouts.write = 10min;
  commands.state().link_timeouts.idle = 10min;
  auto channel = connected();
  gateway.control("POST", "pause", {{"ms", 600'000}});
  EXPECT_EQ(send_until_refused(), "ws send queue full: the gateway is not taking messages");
}

TEST_F(WsLinkLimitsTest, APageThatFallsBehindPausesTheReadingAndLosesNothing) {
  auto channel = RecordingChannel::make();
  channel->hold_room();
  ASSERT_TRUE(commands.connect(gateway.ws_url(), channel));
  ASSERT_TRUE(channel->wait_for(is_hello_ack));
  ASSERT_TRUE(channel->wait_for_room_request());  // after relaying the hello_ack
  const std::size_t relayed = channel->texts().size();
  for (const char* frame : {"\"m1\"", "\"m2\"", "\"m3\""}) {
    gateway.send(frame);
  }
  // A round trip through the client's thread after the gateway sent everything: a reader that
  // did not pause would have relayed the messages by now.
  ASSERT_TRUE(commands.send(R"({"type":"probe"})"));
  gateway.wait_for_frames([](const auto& frames) { return frames.size() == 2; });
  EXPECT_EQ(channel->texts().size(), relayed);

  channel->release_room();
  ASSERT_TRUE(channel->wait_for_count(relayed + 3));
  const auto events = event_summaries(*channel);
  EXPECT_EQ(
      std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(relayed), events.end()),
      (std::vector<std::string>{"message:m1", "message:m2", "message:m3"}));
}

}  // namespace
}  // namespace qv::testing
