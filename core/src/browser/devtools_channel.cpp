/*
 * Carries one DevTools command per WebSocket link and turns the answer into a Result.
 * send_devtools_command runs exchange on a fresh strand, where the link is opened, the numbered
 * request written, the timer armed and frames read until one carries the same id. The timer and
 * the reader share an AnswerDeadline, whose flag tells a timeout apart from a link that ended by
 * itself. The remaining functions unpack answers: an expression that threw still arrives as a
 * successful command, so extract_evaluate_value has to run before evaluated_value is used, as
 * read_page_info does.
 */
#include "browser/devtools_channel.h"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "support/json_decoder.h"
#include "ws_client/ws_link.h"

namespace qv::browser {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

// A full-page screenshot of a long page travels as one message of Base64.
constexpr std::size_t kMaxDevToolsMessage = std::size_t{256} << 20;
// Both limits are 256 << 20, that is 268,435,456 bytes.
constexpr ws::LinkLimits kDevToolsLimits{kMaxDevToolsMessage, kMaxDevToolsMessage};

// The outer parentheses make the braces an object literal; without them a script could read the
// braces as a block.
constexpr std::string_view kPageInfoExpression = "({ title: document.title, url: location.href })";

// Atomic because commands on separate strands may draw ids at the same time. fetch_add returns the
// value before the increment, so the first id is 1.
std::atomic<std::uint64_t> g_next_id{1};

// The one timer that bounds the wait for the answer. Firing drops the link, which ends the read
// that is waiting.
struct AnswerDeadline {
  // The timer is built on the exchange's strand so that its handler runs there too, which lets
  // expired be a plain bool.
  explicit AnswerDeadline(const asio::any_io_executor& strand) : timer(strand) {}
  asio::steady_timer timer;
  bool expired = false;
};

void arm(const std::shared_ptr<AnswerDeadline>& deadline, const std::shared_ptr<ws::WsLink>& link,
         std::chrono::milliseconds timeout) {
  deadline->timer.expires_after(timeout);
  // The handler holds shared pointers to the deadline and the link, so both outlive the coroutine
  // if it finishes first. A cancelled wait arrives with an error code and leaves the link alone.
  deadline->timer.async_wait([deadline, link](const boost::system::error_code& ec) {
    if (!ec) {
      // Set before the drop, so the read that the drop ends finds the flag already true.
      deadline->expired = true;
      link->drop();
    }
  });
}

// For id 7, {"id":7} matches, while an event without an id, {"id":"7"} and {"id":-7} do not; the
// type test comes first so that get is not called on another type.
bool answers(const json& frame, std::uint64_t id) {
  if (!frame.is_object()) {
    return false;
  }
  const auto found = frame.find("id");
  return found != frame.end() && found->is_number_unsigned() && found->get<std::uint64_t>() == id;
}

// An error member wins over a result, even when its value is null. An answer with neither counts
// as success with an empty object.
Result<json> answer_result(const json& answer, std::string_view method) {
  if (const auto error = answer.find("error"); error != answer.end()) {
    return err(fmt::format("browser command {} failed: {}", method, error->dump()));
  }
  if (const auto result = answer.find("result"); result != answer.end()) {
    return *result;
  }
  return json::object();
}

// Reads frames until the answer to id, the deadline or the end of the link.
asio::awaitable<Result<json>> await_answer(ws::WsLink& link, const AnswerDeadline& deadline,
                                           std::uint64_t id, const std::string& method) {
  for (;;) {
    ws::LinkRead read = co_await link.read();
    // Tested before the kind of read, because the drop on expiry ends the read as well; testing
    // later would report a timeout as a closed or failed link.
    if (deadline.expired) {
      co_return err(fmt::format("browser command timed out: {}", method));
    }
    if (std::holds_alternative<ws::LinkClosed>(read)) {
      co_return err(fmt::format("browser websocket closed during {}", method));
    }
    if (const auto* failure = std::get_if<ws::LinkError>(&read)) {
      co_return err(fmt::format("browser websocket error during {}: {}", method, failure->message));
    }
    const auto* message = std::get_if<ws::TextMessage>(&read);
    // Reads that are neither text, closure nor error are passed over, and the deadline keeps
    // running through them.
    if (message == nullptr) {
      continue;
    }
    auto parsed = qv::json::parse(message->text);
    if (!parsed) {
      co_return err(fmt::format("invalid browser websocket payload: {}", parsed.error()));
    }
    const json frame = qv::json::to_plain(parsed.value());
    if (answers(frame, id)) {
      co_return answer_result(frame, method);
    }
  }
}

// The whole exchange, on a strand of its own: the deadline and the read never run at once.
asio::awaitable<std::optional<Result<json>>> exchange(asio::any_io_executor strand,
                                                      std::string websocket_url, std::string method,
                                                      json params,
                                                      std::chrono::milliseconds timeout) {
  // Opening the link is bounded by its own LinkTimeouts; the caller's timeout starts only after
  // the request has been written.
  auto opened = co_await ws::open_ws_link(strand, std::move(websocket_url), ws::LinkTimeouts{},
                                          kDevToolsLimits);
  if (!opened) {
    co_return err(
        fmt::format("failed to connect to browser DevTools websocket: {}", opened.error()));
  }
  const std::shared_ptr<ws::WsLink> link = std::move(opened).value();
  const std::uint64_t id = next_browser_id();
  json request = json::object();
  request["id"] = id;
  request["method"] = method;
  request["params"] = std::move(params);
  auto sent = co_await link->write_text(request.dump());
  if (!sent) {
    link->drop();
    co_return err(fmt::format("failed to send browser command {}: {}", method, sent.error()));
  }
  const auto deadline = std::make_shared<AnswerDeadline>(strand);
  arm(deadline, link, timeout);
  auto answer = co_await await_answer(*link, *deadline, id, method);
  deadline->timer.cancel();
  link->drop();
  co_return answer;
}

}  // namespace

std::uint64_t next_browser_id() {
  return g_next_id.fetch_add(1);
}

asio::awaitable<Result<json>> send_devtools_command(std::string websocket_url, std::string method,
                                                    json params,
                                                    std::chrono::milliseconds timeout) {
  const auto strand = asio::make_strand(co_await asio::this_coro::executor);
  // co_spawn needs a default value to hand over when the coroutine throws, hence the optional. The
  // exception is rethrown at this co_await, so the dereference below is reached only with a filled
  // value.
  auto outcome = co_await asio::co_spawn(
      strand,
      exchange(strand, std::move(websocket_url), std::move(method), std::move(params), timeout),
      asio::use_awaitable);
  co_return std::move(*outcome);
}

Result<std::string> required_response_string(const json& value, std::string_view member) {
  if (value.is_object()) {
    const auto found = value.find(member);
    if (found != value.end() && found->is_string() &&
        !found->get_ref<const std::string&>().empty()) {
      return found->get<std::string>();
    }
  }
  return err(fmt::format("browser response missing {}", member));
}

namespace {

// The text of the exception a Runtime.evaluate answer reports.
std::string exception_text(const json& details) {
  constexpr std::string_view kUnknown = "unknown runtime exception";
  if (!details.is_object() || details.empty()) {
    return std::string(kUnknown);
  }
  if (const auto exception = details.find("exception");
      exception != details.end() && exception->is_object() && !exception->empty()) {
    // A thrown Error has a description; a thrown plain string such as 'x' has only a value. A
    // description that is present but not a string skips value and falls through to the text
    // member.
    auto taken = exception->find("description");
    if (taken == exception->end()) {
      taken = exception->find("value");
    }
    if (taken != exception->end() && taken->is_string()) {
      return taken->get<std::string>();
    }
  }
  if (const auto text = details.find("text"); text != details.end() && text->is_string()) {
    return text->get<std::string>();
  }
  return std::string(kUnknown);
}

}  // namespace

Result<json> extract_evaluate_value(const json& evaluated) {
  if (!evaluated.is_object()) {
    return evaluated;
  }
  const auto details = evaluated.find("exceptionDetails");
  if (details == evaluated.end()) {
    return evaluated;
  }
  return err(fmt::format("browser runtime evaluation failed: {}", exception_text(*details)));
}

// The pointer leads into evaluated, so it is valid only while that object lives unchanged. A JSON
// null value gives a pointer to null, not nullptr; nullptr means there was no value at all, as for
// undefined.
const json* evaluated_value(const json& evaluated) {
  if (!evaluated.is_object()) {
    return nullptr;
  }
  const auto remote = evaluated.find("result");
  if (remote == evaluated.end() || !remote->is_object()) {
    return nullptr;
  }
  const auto value = remote->find("value");
  return value == remote->end() ? nullptr : &*value;
}

asio::awaitable<Result<json>> read_page_info(std::string websocket_url) {
  json params = json::object();
  params["expression"] = kPageInfoExpression;
  params["returnByValue"] = true;
  auto answer = co_await send_devtools_command(std::move(websocket_url), "Runtime.evaluate",
                                               std::move(params));
  if (!answer) {
    co_return answer;
  }
  auto checked = extract_evaluate_value(answer.value());
  if (!checked) {
    co_return checked;
  }
  const json* value = evaluated_value(checked.value());
  // Copies the value out, since the pointer leads into the local checked.
  co_return value == nullptr ? json::object() : *value;
}

}  // namespace qv::browser
