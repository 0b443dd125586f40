#include "ws_client/hello_frame.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include <fmt/core.h>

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
  return std::string(slash == std::string_view::npos ? shell_path : shell_path.substr(slash + 1));
}

std::string hello_timestamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(now.time_since_epoch());
  auto whole = floor<seconds>(since_epoch);
  const auto nanos = static_cast<std::uint32_t>((since_epoch - whole).count());
  const std::time_t seconds_since_epoch = whole.count();
  std::tm utc{};
  gmtime_r(&seconds_since_epoch, &utc);
  std::string fraction;
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:03}", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    fraction = fmt::format(".{:06}", nanos / 1'000);
  } else if (nanos != 0) {
    fraction = fmt::format(".{:09}", nanos);
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
}

std::string hello_frame_text(const WsConnectOpts& opts, const HelloEnvironment& environment,
                             std::chrono::system_clock::time_point now) {
  nlohmann::ordered_json frame = {
      {"type", "hello"}, {"role", "desktop_app"}, {"token", opts.token}};
  put_optional(frame, "sessionToken", opts.session_token);
  put_optional(frame, "lastSeq", opts.last_seq);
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
  frame["timestamp"] = hello_timestamp(now);
  return frame.dump();
}

}  // namespace qv::ws
