#pragma once

// The DevTools side of the browser commands: one command and its answer over a WebSocket opened
// for that command alone, with plain-text errors the commands answer unchanged. Nothing here
// knows sessions; callers pass the page target's DevTools address.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::browser {

/// How long a command waits for its answer, however many other frames arrive meanwhile.
inline constexpr std::chrono::milliseconds kCommandTimeout{12'000};

/// The process-wide counter, from 1, that numbers both browser sessions and DevTools commands.
std::uint64_t next_browser_id();

/// Sends method with params to the page target at websocket_url and answers the answer's
/// `result` (an empty object when it has none). Events and answers to other ids are skipped.
/// Fails with "failed to connect to browser DevTools websocket: ...", "failed to send browser
/// command <method>: ...", "browser command timed out: <method>", "browser websocket closed
/// during <method>", "browser websocket error during <method>: ...", "invalid browser websocket
/// payload: ..." or "browser command <method> failed: <error as JSON>".
boost::asio::awaitable<Result<nlohmann::json>> send_devtools_command(
    std::string websocket_url, std::string method, nlohmann::json params,
    std::chrono::milliseconds timeout = kCommandTimeout);

/// The member's text when value is an object holding it as a non-empty string; otherwise
/// "browser response missing <member>".
Result<std::string> required_response_string(const nlohmann::json& value, std::string_view member);

/// The result of a Runtime.evaluate command unchanged, or "browser runtime evaluation failed:
/// <text>" when the expression threw.
Result<nlohmann::json> extract_evaluate_value(const nlohmann::json& evaluated);

/// The evaluated value of a Runtime.evaluate answer's remote object: its `value`, or nothing.
const nlohmann::json* evaluated_value(const nlohmann::json& evaluated);

/// The page's {title, url}, as the page reports them (an empty object when it reports nothing).
boost::asio::awaitable<Result<nlohmann::json>> read_page_info(std::string websocket_url);

}  // namespace qv::browser
