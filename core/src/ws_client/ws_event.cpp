#include "ws_client/ws_event.h"

#include <nlohmann/json.hpp>

#include "support/json_decoder.h"

namespace qv::ws {
namespace {

std::string_view status_text(LinkStatus status) {
  switch (status) {
    case LinkStatus::Connecting:
      return "connecting";
    case LinkStatus::Connected:
      return "connected";
    case LinkStatus::Reconnecting:
      break;
  }
  return "reconnecting";
}

}  // namespace

std::string status_event(LinkStatus status) {
  return nlohmann::ordered_json{{"kind", "status"}, {"status", status_text(status)}}.dump();
}

std::string error_event(std::string_view message) {
  // Failure texts of the TLS layer may carry bytes from the peer: never let them throw.
  return nlohmann::ordered_json{{"kind", "error"}, {"message", message}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string message_event(std::string_view frame_text) {
  auto parsed = json::parse(frame_text);
  if (!parsed) {
    return error_event("parse: " + parsed.error());
  }
  std::string event = R"({"kind":"message","data":)";
  // The WebSocket layer has checked the text is UTF-8, so the writer cannot fail.
  event += json::to_plain(parsed.value()).dump();
  event += '}';
  return event;
}

void send_ws_event(const ChannelSink& events, std::string_view event_json) {
  (void)events(event_json);
}

}  // namespace qv::ws
