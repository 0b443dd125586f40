#pragma once

// The page commands on an open browser session: navigate, screenshot, click, type, element
// survey and close. Each looks its session up once, then works through DevTools commands of
// its own, and answers a ToolExecResult: failures travel inside it.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>

#include "browser/browser_sessions.h"
#include "support/json_decoder.h"
#include "support/tool_result.h"

namespace qv::browser {

struct BrowserNavigateArgs {
  std::string session_id;
  std::string url;

  static constexpr std::string_view json_name = "BrowserNavigateArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserNavigateArgs::session_id),
                           json::field("url", &BrowserNavigateArgs::url));
  }
};

struct BrowserScreenshotArgs {
  std::string session_id;
  /// Absent counts as true: the whole page, beyond the viewport.
  std::optional<bool> full_page;

  static constexpr std::string_view json_name = "BrowserScreenshotArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserScreenshotArgs::session_id),
                           json::field("fullPage", &BrowserScreenshotArgs::full_page));
  }
};

struct BrowserClickArgs {
  std::string session_id;
  std::string selector;

  static constexpr std::string_view json_name = "BrowserClickArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserClickArgs::session_id),
                           json::field("selector", &BrowserClickArgs::selector));
  }
};

struct BrowserTypeArgs {
  std::string session_id;
  std::string selector;
  std::string text;

  static constexpr std::string_view json_name = "BrowserTypeArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserTypeArgs::session_id),
                           json::field("selector", &BrowserTypeArgs::selector),
                           json::field("text", &BrowserTypeArgs::text));
  }
};

struct BrowserGetElementsArgs {
  std::string session_id;
  /// Absent counts as the empty goal.
  std::optional<std::string> goal;

  static constexpr std::string_view json_name = "BrowserGetElementsArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserGetElementsArgs::session_id),
                           json::field("goal", &BrowserGetElementsArgs::goal));
  }
};

struct BrowserCloseSessionArgs {
  std::string session_id;

  static constexpr std::string_view json_name = "BrowserCloseSessionArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("sessionId", &BrowserCloseSessionArgs::session_id));
  }
};

/// Sends the page to the address and answers the page's {title, url} once it has had 500 ms.
boost::asio::awaitable<ToolExecResult> browser_navigate(BrowserRuntimeState& state,
                                                        BrowserNavigateArgs args);

/// {sessionId, screenshot (Base64 PNG), title, url}.
boost::asio::awaitable<ToolExecResult> browser_screenshot(BrowserRuntimeState& state,
                                                          BrowserScreenshotArgs args);

/// A left click at the centre of the selector's element: {sessionId, clicked, selector}.
boost::asio::awaitable<ToolExecResult> browser_click(BrowserRuntimeState& state,
                                                     BrowserClickArgs args);

/// Text inserted into the selector's element, its old value cleared where it has one:
/// {sessionId, typed, selector}.
boost::asio::awaitable<ToolExecResult> browser_type(BrowserRuntimeState& state,
                                                    BrowserTypeArgs args);

/// The page's visible interactive elements and the likeliest actions for the goal:
/// {sessionId, elements, suggestions}.
boost::asio::awaitable<ToolExecResult> browser_get_elements(BrowserRuntimeState& state,
                                                            BrowserGetElementsArgs args);

/// Stops the session's browser and deletes its profile, blocking until both are done:
/// {sessionId, closed}.
ToolExecResult browser_close_session(BrowserRuntimeState& state,
                                     const BrowserCloseSessionArgs& args);

}  // namespace qv::browser
