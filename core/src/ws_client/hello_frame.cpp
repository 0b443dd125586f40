/*
 * Builds the JSON text of the hello frame from the connect options, two environment values and a
 * time. The environment is read separately by HelloEnvironment::current, so hello_frame_text
 * depends on its arguments alone. Optional members that are absent are left out rather than sent
 * as null, and the order of the statements is the order of the members in the text.
 */
#include "ws_client/hello_frame.h"

#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "support/rfc3339.h"

namespace qv::ws {
namespace {

constexpr std::array kCapabilities = {"chat",           "stream",   "plan_mode",  "tool_approval",
                                      "batch_approval", "terminal", "brainstorm", "tdd",
                                      "verification",   "cascade",  "checkpoint", "cloud_agent",
                                      "file_diff",      "preview",  "browser",    "mcp"};

constexpr std::array kRuntimeCapabilities = {
    "workspace_files",   "workspace_search",  "workspace_terminal", "workspace_git",
    "workspace_preview", "workspace_browser", "workspace_mcp"};

bool is_utf8(std::string_view text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

std::optional<std::string> utf8_variable(const char* name) {
  const char* value = std::getenv(name);
  // Kept, such a value would make the final dump in hello_frame_text throw and cost the whole
  // frame.
  if (value == nullptr || !is_utf8(value)) {
    return std::nullopt;
  }
  return std::string(value);
}

nlohmann::ordered_json metadata(const WsConnectOpts& opts) {
  nlohmann::ordered_json out = {{"runtimeCapabilities", kRuntimeCapabilities}};
  if (opts.workspace_id) {
    out["workspaceId"] = *opts.workspace_id;
  }
  return out;
}

template <class T>
void put_optional(nlohmann::ordered_json& frame, const char* key, const std::optional<T>& value) {
  // Tests presence, not value: a lastSeq of 0 or an empty text is still written.
  if (value) {
    frame[key] = *value;
  }
}

}  // namespace

HelloEnvironment HelloEnvironment::current() {
  auto shell = utf8_variable("SHELL");
  return {utf8_variable("OS_VERSION"),
          shell ? std::optional<std::string>(shell_name(*shell)) : std::nullopt};
}

std::string shell_name(std::string_view shell_path) {
  const auto slash = shell_path.rfind('/');
  // "/bin/zsh" gives "zsh", a value without a slash is kept whole, and one ending in a slash gives
  // an empty text.
  return std::string(slash == std::string_view::npos ? shell_path : shell_path.substr(slash + 1));
}

std::string hello_frame_text(const WsConnectOpts& opts, const HelloEnvironment& environment,
                             std::chrono::system_clock::time_point now) {
  nlohmann::ordered_json frame = {
      {"type", "hello"}, {"role", "desktop_app"}, {"token", opts.token}};
  put_optional(frame, "sessionToken", opts.session_token);
  put_optional(frame, "lastSeq", opts.last_seq);
  // A session token alone implies resuming, so true is sent; an explicit false is sent as false
  // even with a token. With neither set the member is left out.
  if (opts.resuming || opts.session_token) {
    frame["resuming"] = opts.resuming.value_or(true);
  }
  frame["deviceId"] = opts.device_id;
  frame["platform"] = opts.platform;
  put_optional(frame, "osVersion", environment.os_version);
  put_optional(frame, "shell", environment.shell);
  frame["clientVersion"] = opts.client_version;
  put_optional(frame, "workspaceRoot", opts.workspace_root);
  frame["capabilities"] = kCapabilities;
  frame["metadata"] = metadata(opts);
  frame["timestamp"] = rfc3339_utc(now);
  return frame.dump();
}

}  // namespace qv::ws
