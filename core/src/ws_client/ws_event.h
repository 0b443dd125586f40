#pragma once

#include <string>
#include <string_view>

#include "support/channel_sink.h"

namespace qv::ws {

/// The link states the client reports.
enum class LinkStatus { Connecting, Connected, Reconnecting };

/// Relay events as compact JSON text, "kind" first.
std::string status_event(LinkStatus status);
std::string error_event(std::string_view message);

/// A gateway text frame as a message event: its JSON parsed (depth-limited) and written anew,
/// keys sorted, a repeated key keeping its last value. A text that is not JSON gives the error
/// event "parse: <parser text>" instead.
std::string message_event(std::string_view frame_text);

/// Hands one event to the page; a page that has gone loses it, and the client goes on.
void send_ws_event(const ChannelSink& events, std::string_view event_json);

}  // namespace qv::ws
