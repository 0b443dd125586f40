/*
 * Lets a test issue commands as the page would and block on their answers. A command goes through
 * the dispatcher, and its outcome comes back through a promise; relay events take a separate path
 * into the RecordingChannel, from which the helpers at the end read them. The test and the
 * commands share one WsClientState, so a test can set limits before it connects or inspect the
 * installed client. Log capture covers the whole process, so a test that waits for a line should
 * first note how many exist.
 */
#pragma once

// The gateway client's commands driven through the real dispatcher, with a recording page
// channel, against the fake gateway.

#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/shared_state.h"
#include "commands/ws_control.h"
#include "common/captured_log.h"
#include "common/fake_gateway.h"
#include "common/recording_channel.h"
#include "main/dispatcher.h"
#include "support/logging.h"
#include "support/runtime.h"

namespace qv::testing {

inline constexpr const char* kAccessToken = "secret-access-token-4711";
// connect_args() sends this value and open_channel in start() accepts no other, so both must keep
// using the same constant.
inline constexpr const char* kChannelArg = "__CHANNEL__:7";

/// Every log line of this process so far, joined.
inline std::string log_text() {
  return captured_log_text();
}

class WsCommands {
 public:
  using Outcome = Result<std::string, std::string>;

  WsCommands() { capture_log(); }

  /// Runs one command to its answer. channel, when given, is what the page's channel argument
  /// opens to.
  Outcome call(std::string name, const nlohmann::json& payload,
               std::shared_ptr<RecordingChannel> channel = nullptr) {
    // Blocks the test's thread until the command answers, without a time limit. Use start() for
    // commands that should overlap.
    auto answer = start(std::move(name), payload, std::move(channel));
    return answer.get();
  }

  std::future<Outcome> start(std::string name, const nlohmann::json& payload,
                             std::shared_ptr<RecordingChannel> channel = nullptr) {
    // The answer may come after start() has returned, so the callback shares ownership of the
    // promise. It must run only once, since setting a promise twice throws.
    auto answered = std::make_shared<std::promise<Outcome>>();
    auto answer = answered->get_future();
    dispatch::CommandCall call{std::move(name), payload.dump(), "main"};
    if (channel) {
      // The lambda holds its own reference to the channel, which keeps the channel alive as long
      // as the call needs it.
      call.open_channel = [channel](const nlohmann::json& arg) -> Result<ChannelSink> {
        if (arg != kChannelArg) {
          return err("expected a channel");
        }
        return channel->sink();
      };
    }
    m_dispatcher.dispatch(std::move(call),
                          [answered](Outcome outcome) { answered->set_value(std::move(outcome)); });
    return answer;
  }

  /// ws_connect's arguments with the required members, merged with extra.
  static nlohmann::json connect_args(const std::string& url, const nlohmann::json& extra = {}) {
    nlohmann::json opts = {{"url", url},
                           {"token", kAccessToken},
                           {"deviceId", "device-1"},
                           {"platform", "linux"},
                           {"clientVersion", "0.1.0"}};
    // By default extra is a JSON null and is skipped. Otherwise its members win over those above:
    // {"token": "x"} replaces the token and leaves the rest.
    if (extra.is_object()) {
      opts.update(extra);
    }
    return {{"opts", opts}, {"events", kChannelArg}};
  }

  Outcome connect(const std::string& url, const std::shared_ptr<RecordingChannel>& channel,
                  const nlohmann::json& extra = {}) {
    return call("ws_connect", connect_args(url, extra), channel);
  }

  // The text travels as a JSON string and is not parsed here, so a test can send any text. A text
  // that is taken answers "null".
  Outcome send(const std::string& text) { return call("ws_send", {{"json", text}}); }

  WsClientState& state() { return *m_state; }

 private:
  // The order matters: the dispatcher is built from the runtime and the state, so both must be
  // declared before it, and both outlive it.
  Runtime m_runtime;
  std::shared_ptr<WsClientState> m_state = std::make_shared<WsClientState>();
  dispatch::Dispatcher m_dispatcher{m_runtime, commands::ws_commands(m_state)};
};

/// The "kind" and second member of each relay event, e.g. "status:connected", "error:...",
/// "message:{...}".
inline std::vector<std::string> event_summaries(const RecordingChannel& channel) {
  std::vector<std::string> out;
  for (const auto& text : channel.texts()) {
    // ordered_json keeps the members as written. The plain json type would sort data before kind,
    // and the second member of a message event would then be its kind.
    const auto event = nlohmann::ordered_json::parse(text);
    const auto& second = std::next(event.begin()).value();
    // Strings are added without quotes and anything else as JSON, so the data "m1" gives
    // message:m1 and [1,2] gives message:[1,2].
    out.push_back(event["kind"].get<std::string>() + ":" +
                  (second.is_string() ? second.get<std::string>() : second.dump()));
  }
  return out;
}

inline bool is_reconnecting(const std::string& text) {
  return text == R"({"kind":"status","status":"reconnecting"})";
}

// The type sits inside the event's data, so this searches the whole text. It relies on events
// being written without spaces after the colons.
inline bool is_hello_ack(const std::string& text) {
  return text.find(R"("type":"hello_ack")") != std::string::npos;
}

}  // namespace qv::testing
