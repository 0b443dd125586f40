#pragma once

// browser_create_session: finds a browser, starts it on a new private profile with a DevTools
// port, opens one page through the browser's page endpoint and records the session.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_sessions.h"
#include "platform/http_client.h"
#include "support/json_decoder.h"
#include "support/tool_result.h"

namespace qv::browser {

/// How long a started browser has to write its DevTools port file.
inline constexpr std::chrono::seconds kPortWait{8};

struct BrowserCreateSessionArgs {
  /// The first page; absent means "about:blank".
  std::optional<std::string> url;
  /// Only "edge" changes anything: Edge is then tried first.
  std::optional<std::string> browser_type;
  /// Absent counts as true.
  std::optional<bool> headless;

  static constexpr std::string_view json_name = "BrowserCreateSessionArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("url", &BrowserCreateSessionArgs::url),
                           json::field("browserType", &BrowserCreateSessionArgs::browser_type),
                           json::field("headless", &BrowserCreateSessionArgs::headless));
  }
};

/// Where browsers are looked for and where their profiles go.
struct BrowserLocator {
  /// QUORVANTEL_BROWSER_PATH, when set to text; used when it names something that exists.
  std::optional<std::string> chosen_path;
  /// The standard install paths, in order of preference.
  std::vector<std::string> candidates;
  /// The one of them tried first when Edge is asked for.
  std::string edge_path;
  /// The system's temporary folder, where profile folders are made.
  std::filesystem::path temp_dir;

  /// This machine's standard paths and the program's environment, read now.
  static BrowserLocator from_environment();
};

/// The executable to start: the chosen path, else the first candidate that exists.
std::optional<std::string> choose_browser_executable(const BrowserLocator& locator,
                                                     bool edge_first);

/// The port in the first line of a DevTools port file: decimal, one leading "+" allowed, white
/// space around ignored, at most 65535.
std::optional<std::uint16_t> parse_devtools_port(std::string_view file_text);

/// The whole command. Failures are answered inside the result, and whatever was started for a
/// failed session (browser, profile folder) is gone again by then.
boost::asio::awaitable<ToolExecResult> browser_create_session(BrowserRuntimeState& state,
                                                              const BrowserLocator& locator,
                                                              http::Client& http,
                                                              BrowserCreateSessionArgs args);

}  // namespace qv::browser
