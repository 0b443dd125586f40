/*
 * Implements the page commands as coroutines that look up the session's DevTools address, run
 * commands against it one after another and stop at the first failure. The inner functions work in
 * Result<json>, and tool_result converts that at the public edge, so an error string reaches the
 * caller as a failed ToolExecResult. Click, type and survey run a script in the page through
 * evaluate; click and type then send input that relies on what the script measured or focused.
 * Navigation also writes the page's address and title back into the shared BrowserRuntimeState.
 */
#include "browser/page_commands.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "browser/browser_url.h"
#include "browser/devtools_channel.h"
#include "browser/page_scripts.h"

namespace qv::browser {
namespace {

namespace asio = boost::asio;
using asio::awaitable;
using nlohmann::json;

// Navigation does not wait for a load event; the page gets this long before it is read.
constexpr std::chrono::milliseconds kNavigationSettle{500};

// The single place where the coroutines' Result becomes a ToolExecResult; the error text is passed
// on unchanged.
ToolExecResult tool_result(Result<json> outcome) {
  if (!outcome) {
    return ToolExecResult::failure(std::move(outcome).error());
  }
  return ToolExecResult::ok(std::move(outcome).value());
}

// The member when it is a string (empty included), else null.
json string_or_null(const json& object, const char* member) {
  if (object.is_object()) {
    const auto found = object.find(member);
    if (found != object.end() && found->is_string()) {
      return *found;
    }
  }
  return nullptr;
}

// Missing, non-string and empty members all give nullopt, so a page with title "" hands
// update_page no title, whereas string_or_null would keep the "".
std::optional<std::string> non_empty_string(const json& object, const char* member) {
  const json value = string_or_null(object, member);
  if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
    return value.get<std::string>();
  }
  return std::nullopt;
}

// The answer of an action on an element: {sessionId, <done>: true, selector}.
json done_on(const std::string& session_id, const char* done, const std::string& selector) {
  json result = json::object();
  result["sessionId"] = session_id;
  result[done] = true;
  result["selector"] = selector;
  return result;
}

// With by_value the answer carries the value itself as JSON, which evaluated_value needs; without
// it an object comes back as a remote handle. awaitPromise makes the answer wait until a returned
// promise settles. A script that throws becomes an error here, so callers see only completed
// evaluations.
awaitable<Result<json>> evaluate(std::string target, std::string expression, bool by_value) {
  json params = json::object();
  params["expression"] = std::move(expression);
  if (by_value) {
    params["returnByValue"] = true;
  }
  params["awaitPromise"] = true;
  auto answer =
      co_await send_devtools_command(std::move(target), "Runtime.evaluate", std::move(params));
  if (!answer) {
    co_return answer;
  }
  co_return extract_evaluate_value(answer.value());
}

// Suspends the coroutine without blocking its thread; the timer lives in the coroutine frame until
// the wait ends.
awaitable<void> pause(std::chrono::milliseconds length) {
  asio::steady_timer timer(co_await asio::this_coro::executor, length);
  co_await timer.async_wait(asio::use_awaitable);
}

// The session's page target with its page events on, for navigation and screenshots.
awaitable<Result<std::string>> enabled_page(BrowserRuntimeState& state,
                                            const std::string& session_id) {
  auto target = state.websocket_url(session_id);
  if (!target) {
    co_return target;
  }
  if (auto enabled = co_await send_devtools_command(target.value(), "Page.enable", json::object());
      !enabled) {
    co_return Err{std::move(enabled).error()};
  }
  co_return target;
}

awaitable<Result<json>> navigate(BrowserRuntimeState& state, BrowserNavigateArgs args) {
  // Checked before the session lookup, so a refused address fails without any command reaching the
  // browser.
  if (auto checked = validate_browser_url(args.url); !checked) {
    co_return Err{std::move(checked).error()};
  }
  auto target = co_await enabled_page(state, args.session_id);
  if (!target) {
    co_return Err{std::move(target).error()};
  }
  json params = json::object();
  params["url"] = args.url;
  auto navigated =
      co_await send_devtools_command(target.value(), "Page.navigate", std::move(params));
  if (!navigated) {
    co_return navigated;
  }
  // A navigation that could not reach its page (refused, unknown host) says so here; the page
  // then shows the browser's own error page, which is not the page that was asked for.
  if (auto failed = non_empty_string(navigated.value(), "errorText")) {
    co_return err(fmt::format("browser navigation failed: {}", *failed));
  }
  co_await pause(kNavigationSettle);
  auto info = co_await read_page_info(target.value());
  // The stored address is the one the page reports, which after a redirect differs from args.url.
  // When the read fails the state stays as it was and the failure itself is the answer.
  if (info) {
    state.update_page(args.session_id, non_empty_string(info.value(), "url"),
                      non_empty_string(info.value(), "title"));
  }
  co_return info;
}

awaitable<Result<json>> screenshot(BrowserRuntimeState& state, BrowserScreenshotArgs args) {
  auto target = co_await enabled_page(state, args.session_id);
  if (!target) {
    co_return Err{std::move(target).error()};
  }
  json params = json::object();
  params["format"] = "png";
  params["fromSurface"] = true;
  // Absent and true both capture beyond the viewport; only an explicit false limits the image to
  // it.
  params["captureBeyondViewport"] = args.full_page.value_or(true);
  auto shot =
      co_await send_devtools_command(target.value(), "Page.captureScreenshot", std::move(params));
  if (!shot) {
    co_return shot;
  }
  auto data = required_response_string(shot.value(), "data");
  if (!data) {
    co_return Err{std::move(data).error()};
  }
  // The image is the answer; a page that cannot say its title and address still gives it.
  auto info = co_await read_page_info(target.value());
  // A failed read becomes an empty object, from which string_or_null yields null for both title
  // and url.
  const json page = info ? std::move(info).value() : json::object();
  json result = json::object();
  result["sessionId"] = args.session_id;
  result["screenshot"] = std::move(data).value();
  result["title"] = string_or_null(page, "title");
  result["url"] = string_or_null(page, "url");
  co_return result;
}

// One half of a click; type tells press from release. x and y are viewport coordinates in CSS
// pixels, the same system getBoundingClientRect uses, so the centre script's numbers go in
// unconverted.
awaitable<Result<json>> mouse_event(std::string target, const char* type, double x, double y) {
  json params = json::object();
  params["type"] = type;
  params["x"] = x;
  params["y"] = y;
  params["button"] = "left";
  params["clickCount"] = 1;
  co_return co_await send_devtools_command(std::move(target), "Input.dispatchMouseEvent",
                                           std::move(params));
}

// The element's centre from the centre script's answer.
Result<std::pair<double, double>> element_centre(const json& evaluated,
                                                 const std::string& selector) {
  // A selector that matches nothing makes the script throw, which evaluate has already reported;
  // this branch covers an answer that carries no value.
  const json* value = evaluated_value(evaluated);
  if (value == nullptr) {
    return err(fmt::format("selector not found: {}", selector));
  }
  // For a value that is not an object, found is set to end(), so the test below gives nullptr
  // without calling find. With {"x":60,"y":"12"}, x is found and y is refused because it is a
  // string.
  const auto coordinate = [value](const char* name) -> const json* {
    const auto found = value->is_object() ? value->find(name) : value->end();
    return found != value->end() && found->is_number() ? &*found : nullptr;
  };
  const json* x = coordinate("x");
  if (x == nullptr) {
    return err("selector center missing x");
  }
  const json* y = coordinate("y");
  if (y == nullptr) {
    return err("selector center missing y");
  }
  return std::pair{x->get<double>(), y->get<double>()};
}

awaitable<Result<json>> click(BrowserRuntimeState& state, BrowserClickArgs args) {
  auto target = state.websocket_url(args.session_id);
  if (!target) {
    co_return Err{std::move(target).error()};
  }
  // Measured right before the click, because the script scrolls the element and so changes its
  // viewport position. By value, since the coordinates are read from the answer.
  auto evaluated = co_await evaluate(target.value(), element_centre_script(args.selector), true);
  if (!evaluated) {
    co_return evaluated;
  }
  auto centre = element_centre(evaluated.value(), args.selector);
  if (!centre) {
    co_return Err{std::move(centre).error()};
  }
  const auto [x, y] = centre.value();
  // The press has to be answered before the release is sent, and a failed press ends the command
  // without a release.
  if (auto pressed = co_await mouse_event(target.value(), "mousePressed", x, y); !pressed) {
    co_return pressed;
  }
  if (auto released = co_await mouse_event(target.value(), "mouseReleased", x, y); !released) {
    co_return released;
  }
  co_return done_on(args.session_id, "clicked", args.selector);
}

awaitable<Result<json>> type_text(BrowserRuntimeState& state, BrowserTypeArgs args) {
  auto target = state.websocket_url(args.session_id);
  if (!target) {
    co_return Err{std::move(target).error()};
  }
  // Must come before the insertion: Input.insertText names no element and goes to whatever has the
  // focus. The script's value is not read, only whether it threw, so by_value is false. If the
  // insertion then fails, the clearing is not undone.
  auto focused = co_await evaluate(target.value(), focus_and_clear_script(args.selector), false);
  if (!focused) {
    co_return focused;
  }
  json params = json::object();
  params["text"] = args.text;
  if (auto inserted =
          co_await send_devtools_command(target.value(), "Input.insertText", std::move(params));
      !inserted) {
    co_return inserted;
  }
  co_return done_on(args.session_id, "typed", args.selector);
}

awaitable<Result<json>> survey(BrowserRuntimeState& state, BrowserGetElementsArgs args) {
  auto target = state.websocket_url(args.session_id);
  if (!target) {
    co_return Err{std::move(target).error()};
  }
  auto evaluated =
      co_await evaluate(target.value(), element_survey_script(args.goal.value_or("")), true);
  if (!evaluated) {
    co_return evaluated;
  }
  const json* value = evaluated_value(evaluated.value());
  // Returns a copy of the member, or an empty array when it is missing or the value is not an
  // object, so the answer has both keys even if the script returned nothing usable.
  const auto member = [value](const char* name) {
    if (value != nullptr && value->is_object()) {
      const auto found = value->find(name);
      if (found != value->end()) {
        return *found;
      }
    }
    return json::array();
  };
  json result = json::object();
  result["sessionId"] = args.session_id;
  result["elements"] = member("elements");
  result["suggestions"] = member("suggestions");
  co_return result;
}

}  // namespace

// args is taken by value and so lives in the coroutine frame across suspensions. state is held by
// reference and must outlive the awaited command; the same holds for the coroutines below.
awaitable<ToolExecResult> browser_navigate(BrowserRuntimeState& state, BrowserNavigateArgs args) {
  co_return tool_result(co_await navigate(state, std::move(args)));
}

awaitable<ToolExecResult> browser_screenshot(BrowserRuntimeState& state,
                                             BrowserScreenshotArgs args) {
  co_return tool_result(co_await screenshot(state, std::move(args)));
}

awaitable<ToolExecResult> browser_click(BrowserRuntimeState& state, BrowserClickArgs args) {
  co_return tool_result(co_await click(state, std::move(args)));
}

awaitable<ToolExecResult> browser_type(BrowserRuntimeState& state, BrowserTypeArgs args) {
  co_return tool_result(co_await type_text(state, std::move(args)));
}

awaitable<ToolExecResult> browser_get_elements(BrowserRuntimeState& state,
                                               BrowserGetElementsArgs args) {
  co_return tool_result(co_await survey(state, std::move(args)));
}

// Not a coroutine: the thread that calls it is held until state.close returns. A failed close
// gives its error and no closed flag.
ToolExecResult browser_close_session(BrowserRuntimeState& state,
                                     const BrowserCloseSessionArgs& args) {
  if (auto closed = state.close(args.session_id); !closed) {
    return ToolExecResult::failure(std::move(closed).error());
  }
  json result = json::object();
  result["sessionId"] = args.session_id;
  result["closed"] = true;
  return ToolExecResult::ok(std::move(result));
}

}  // namespace qv::browser
