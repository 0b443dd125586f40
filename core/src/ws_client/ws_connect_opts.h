/*
 * Plain connection options with a table that ties each JSON key to the member it fills. The table
 * is constexpr and holds member pointers, so it needs no instance.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "support/json_decoder.h"

namespace qv::ws {

/// What the page asks a connection for: where to connect and what the hello frame carries.
struct WsConnectOpts {
  std::string url;
  std::string token;
  // The optional members keep "not given" apart from an empty or zero value: a last_seq of 0 is
  // not the same as none.
  std::optional<std::string> session_token;
  std::optional<std::uint64_t> last_seq;
  std::optional<bool> resuming;
  std::string device_id;
  std::string platform;
  std::string client_version;
  std::optional<std::string> workspace_root;
  std::optional<std::string> workspace_id;

  static constexpr std::string_view json_name = "WsConnectOpts";
  // Keys are camelCase while members are snake_case, so each pair is spelled out. A new member has
  // no JSON key until it gets an entry here.
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("url", &WsConnectOpts::url),
                           json::field("token", &WsConnectOpts::token),
                           json::field("sessionToken", &WsConnectOpts::session_token),
                           json::field("lastSeq", &WsConnectOpts::last_seq),
                           json::field("resuming", &WsConnectOpts::resuming),
                           json::field("deviceId", &WsConnectOpts::device_id),
                           json::field("platform", &WsConnectOpts::platform),
                           json::field("clientVersion", &WsConnectOpts::client_version),
                           json::field("workspaceRoot", &WsConnectOpts::workspace_root),
                           json::field("workspaceId", &WsConnectOpts::workspace_id));
  }
};

}  // namespace qv::ws
