/*
 * Runs the ws commands against a fake gateway and checks both ends: the events that reach the
 * page's channel and the frames and handshakes the gateway records. Connecting answers at once,
 * and its progress arrives on the channel later, so the tests wait for a given event before they
 * go on. Failures split the same way: bad arguments are the command's own error, while a bad URL
 * or certificate is reported on the channel. After each test the fixture disconnects and searches
 * the log for the token and for a marker placed in a frame.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "ws_client/ws_test_support.h"

namespace qv::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char may hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class WsClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs after each test, also where nothing is connected, so disconnecting must succeed then as
    // well.
    EXPECT_TRUE(commands.call("ws_disconnect", nlohmann::json::object()));
    ::unsetenv("SSL_CERT_FILE");  // the file went with the test's certificates
    const auto log = log_text();
    EXPECT_EQ(log.find(kAccessToken), std::string::npos) << "the token reached the log";
    EXPECT_EQ(log.find("frame-content-marker"), std::string::npos) << "a frame reached the log";
  }

  WsCommands commands;
};

// ws and wss: the whole life of one connection, from the hello to the server's close.
class WsTransportTest : public WsClientTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WsTransportTest, SendsTheHelloRelaysAndReportsReconnectingAfterTheServerCloses) {
  const bool tls = GetParam();
  // Declared before the gateway and therefore destroyed after it, so the certificate files last as
  // long as the server that was given them.
  TestCertificates certificates;
  std::optional<FakeGateway::Tls> server;
  if (tls) {
    server = FakeGateway::Tls{certificates.server_cert(), certificates.server_key(),
                              certificates.ca_file()};
    ::setenv("SSL_CERT_FILE", certificates.ca_file().c_str(), 1);
  }
  FakeGateway gateway(server);
  ::setenv("OS_VERSION", "Test OS 1", 1);
  ::setenv("SHELL", "/usr/local/bin/fish", 1);
  auto channel = RecordingChannel::make();
  // Over TLS by host name, so the name is verified and sent as the server name.
  const std::string url =
      tls ? "wss://localhost:" + std::to_string(gateway.port()) + "/ws" : gateway.ws_url();

  // "null" is the command's JSON answer and says only that the attempt has begun; success or
  // failure shows on the channel.
  ASSERT_EQ(commands
                .connect(url, channel,
                         {{"sessionToken", "resume-1"},
                          {"lastSeq", 7},
                          {"workspaceRoot", "/home/u/p"},
                          {"workspaceId", "w-1"}})
                .value(),
            "null");
  // Waiting for the acknowledgement before the notice is sent fixes the order of the events
  // compared below.
  ASSERT_TRUE(channel->wait_for(is_hello_ack));
  gateway.send({{"type", "notice"}, {"data", {{"text", "frame-content-marker"}}}});
  // The four are connecting, connected, the hello_ack and the notice.
  ASSERT_TRUE(channel->wait_for_count(4));
  // Taken before the close is requested, so the time of the request can lengthen the measured wait
  // but not shorten it.
  const auto closed_at = Clock::now();
  gateway.control("POST", "close");
  ASSERT_TRUE(channel->wait_for(is_reconnecting));

  const auto events = event_summaries(*channel);
  // Checked with ASSERT because the lines below index up to events[4].
  ASSERT_EQ(events.size(), 5U);
  EXPECT_EQ(events[0], "status:connecting");
  EXPECT_EQ(events[1], "status:connected");
  ASSERT_TRUE(events[2].starts_with("message:")) << events[2];
  const auto hello_ack =
      nlohmann::json::parse(events[2].substr(std::string_view("message:").size()));
  EXPECT_EQ(hello_ack.at("type"), "hello_ack");
  EXPECT_EQ(hello_ack.at("resumed"), false);
  EXPECT_EQ(hello_ack.at("missedMessages"), nlohmann::json::array());
  EXPECT_EQ(events[3], R"(message:{"data":{"text":"frame-content-marker"},"type":"notice"})");
  EXPECT_EQ(events[4], "status:reconnecting");
  // The last message is the reconnecting status. It has to come after a pause of about a second,
  // not at once; the bounds leave room for a slow machine.
  const auto waited = channel->messages().back().at - closed_at;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3s);

  // The gateway's first recorded frame has to be the hello, and its data is text that needs
  // parsing.
  const auto hello =
      nlohmann::ordered_json::parse(gateway.frames().at(0).at("data").get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [key, value] : hello.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "role", "token", "sessionToken", "lastSeq",
                                            "resuming", "deviceId", "platform", "osVersion",
                                            "shell", "clientVersion", "workspaceRoot",
                                            "capabilities", "metadata", "timestamp"}));
  EXPECT_EQ(hello["token"], kAccessToken);
  EXPECT_EQ(hello["lastSeq"], 7);
  EXPECT_EQ(hello["osVersion"], "Test OS 1");
  EXPECT_EQ(hello["shell"], "fish");
  EXPECT_EQ(hello["metadata"]["workspaceId"], "w-1");
  // The real clock is used here, so the pattern allows a fraction of a second but insists on the
  // UTC offset.
  EXPECT_TRUE(std::regex_match(hello["timestamp"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")));

  // The opening handshake carries the standard headers only: nothing for the token.
  const auto handshake = gateway.control("GET", "handshakes").at(0);
  EXPECT_EQ(handshake["url"], "/ws");
  std::vector<std::string> names;
  for (const auto& header : handshake["headers"]) {
    // Header names are case-insensitive and their order doesn't matter here, so they are lowered
    // and sorted before the full list is compared.
    names.push_back(lower(header[0].get<std::string>()));
    EXPECT_EQ(header[1].get<std::string>().find(kAccessToken), std::string::npos);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"connection", "host", "sec-websocket-key",
                                             "sec-websocket-version", "upgrade"}));

  // The ended task's handle stays until the next connect or disconnect.
  EXPECT_EQ(commands.send("{}").error(), "channel closed");
  EXPECT_EQ(commands.call("ws_disconnect", nlohmann::json::object()).value(), "null");
  // Disconnecting dropped the handle, which changes the error from a closed channel to no
  // connection at all.
  EXPECT_EQ(commands.send("{}").error(), "ws not connected");
}

// Names the two runs after their scheme: false gives ws and true gives wss.
INSTANTIATE_TEST_SUITE_P(Transports, WsTransportTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wss" : "ws"; });

TEST_F(WsClientTest, CertificateForAnotherHostFails) {
  TestCertificates certificates;
  ::setenv("SSL_CERT_FILE", certificates.ca_file().c_str(), 1);
  FakeGateway gateway(FakeGateway::Tls{certificates.wrong_host_cert(),
                                       certificates.wrong_host_key(), certificates.ca_file()});
  // Covers a DNS name and an IP address, as the certificate has to be checked against either kind
  // of host.
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    auto channel = RecordingChannel::make();
    const auto url = "wss://" + host + ":" + std::to_string(gateway.port()) + "/ws";
    ASSERT_TRUE(commands.connect(url, channel));
    ASSERT_TRUE(channel->wait_for(is_reconnecting));
    const auto events = event_summaries(*channel);
    // Exactly three events, with no "status:connected" among them.
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0], "status:connecting");
    EXPECT_TRUE(events[1].starts_with("error:certificate verify failed")) << events[1];
    EXPECT_EQ(events[2], "status:reconnecting");
  }
  EXPECT_NE(log_text().find(R"("message":"ws connect failed")"), std::string::npos);
  // No frame was recorded, so the hello, and the token in it, was not delivered to a server that
  // failed the check.
  EXPECT_TRUE(gateway.frames().empty());
}

TEST_F(WsClientTest, QueuedTextsGoOutInCallOrderBehindASlowReader) {
  FakeGateway gateway;
  auto channel = RecordingChannel::make();
  ASSERT_TRUE(commands.connect(gateway.ws_url(), channel));
  ASSERT_TRUE(channel->wait_for(is_hello_ack));
  // The gateway stops reading for a while, so the texts pile up on the client's side.
  gateway.control("POST", "pause", {{"ms", 800}});
  constexpr int kTexts = 96;
  const std::string padding(64 * 1024, 'p');  // 6 MiB in all: more than the sockets buffer
  for (int i = 0; i < kTexts; ++i) {
    ASSERT_EQ(
        commands.send(R"({"type":"n","i":)" + std::to_string(i) + R"(,"p":")" + padding + "\"}")
            .value(),
        "null");
  }
  // One more than the texts, 97 in all, because the hello is frame 0; text i is therefore found at
  // i + 1.
  const auto frames = gateway.wait_for_frames([&](const auto& recorded) {
    return recorded.size() == static_cast<std::size_t>(kTexts) + 1;
  });
  for (int i = 0; i < kTexts; ++i) {
    EXPECT_EQ(nlohmann::json::parse(frames.at(i + 1).at("data").get<std::string>())["i"], i);
  }
}

TEST_F(WsClientTest, SendIsRefusedWithoutAClientOrOnceItsSenderIsTaken) {
  EXPECT_EQ(commands.send("{}").error(), "ws not connected");
  {
    // A handle whose outgoing sender was taken out, as stop_ws_client leaves it.
    auto slot = commands.state().slot.try_write();
    // The surrounding braces matter: the write guard must be released before send looks at the
    // slot.
    ASSERT_TRUE(slot);
    (*slot)->client =
        ws::WsClientHandle{{},
                           std::make_shared<AsyncMutex<std::optional<ws::OutgoingSender>>>(),
                           std::make_shared<AsyncMutex<std::optional<ws::StopSender>>>()};
  }
  // Two different texts: "not connected" means there is a handle without a sender, "ws not
  // connected" that there is no handle.
  EXPECT_EQ(commands.send("{}").error(), "not connected");
  EXPECT_EQ(commands.call("ws_disconnect", nlohmann::json::object()).value(), "null");
  // The generation stands at 1 after the one disconnect, though no connect ever ran.
  EXPECT_EQ(commands.state().slot.try_read().value()->generation, 1U);
  EXPECT_EQ(commands.send("{}").error(), "ws not connected");
}

TEST_F(WsClientTest, ArgumentErrorsNameTheKeyAndMember) {
  auto channel = RecordingChannel::make();
  // Starts from complete arguments and takes out one member of opts, so that member is the only
  // possible complaint.
  auto args_without = [](const char* member) {
    auto args = WsCommands::connect_args("ws://127.0.0.1:9/ws");
    args["opts"].erase(member);
    return args;
  };
  // The texts are compared as beginnings; the first case stops after the colon and leaves the rest
  // of the message open.
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"events", kChannelArg}}, "invalid args `opts` for command `ws_connect`: "},
      {args_without("token"),
       "invalid args `opts` for command `ws_connect`: missing field `token`"},
      {{{"opts", 5}, {"events", kChannelArg}},
       "invalid args `opts` for command `ws_connect`: invalid type: integer `5`, expected struct "
       "WsConnectOpts"},
      {{{"opts", WsCommands::connect_args("ws://x")["opts"]}, {"events", "nope"}},
       "invalid args `events` for command `ws_connect`: expected a channel"},
  };
  for (const auto& [args, text] : cases) {
    const auto answer = commands.call("ws_connect", args, channel);
    ASSERT_FALSE(answer) << args;
    EXPECT_TRUE(answer.error().starts_with(text)) << answer.error();
  }
  // The arguments are valid this time, but the call comes without a channel.
  EXPECT_TRUE(commands.call("ws_connect", WsCommands::connect_args("ws://x"))
                  .error()
                  .ends_with("no page to open a channel to"));
  EXPECT_TRUE(
      commands.call("ws_send", {{"json", 1}})
          .error()
          .starts_with("invalid args `json` for command `ws_send`: invalid type: integer `1`"));
  // Bad arguments are refused before any status is sent, so the channel stays empty.
  EXPECT_TRUE(channel->texts().empty());
}

TEST_F(WsClientTest, AnUnusableUrlIsReportedOnTheChannel) {
  auto channel = RecordingChannel::make();
  // The command still succeeds; the unusable URL shows up as the second event, followed by
  // reconnecting as after any failed attempt here.
  ASSERT_EQ(commands.connect("not a url", channel).value(), "null");
  ASSERT_TRUE(channel->wait_for(is_reconnecting));
  const auto events = event_summaries(*channel);
  ASSERT_EQ(events.size(), 3U);
  EXPECT_TRUE(events[1].starts_with("error:invalid URL: ")) << events[1];
}

}  // namespace
}  // namespace qv::testing
