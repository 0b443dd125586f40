/*
 * Looks for development servers on the candidate ports of the local machine and reports them as
 * JSON. For each port a short connection attempt comes first, then lsof names the listener, then
 * the root page is fetched; a port where nothing usable turns up is dropped. The facts gathered on
 * the way also decide the display name. At the end the shared set of scanned ports is replaced
 * with the ports reported.
 */
#include "preview/port_scan.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <set>
#include <string_view>
#include <utility>

#include "platform/http_client.h"
#include "platform/process.h"
#include "preview/local_address.h"
#include "preview/page_facts.h"
#include "support/rfc3339.h"
#include "support/run_blocking.h"
#include "support/utf8_text.h"

namespace qv::preview {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Only the start of a page is looked at: 5,000 characters, which 20,000 bytes always hold.
constexpr std::size_t kKeptPageCharacters = 5000;
constexpr std::size_t kMaxPageBytes = 20000;
constexpr std::chrono::seconds kPageTimeout{1};
constexpr int kMaxPageRedirects = 5;

// Delivers a refused connection as false instead of an exception, which the race in
// probe_local_port depends on.
asio::awaitable<bool> connect_to(tcp::socket& socket, std::uint16_t port) {
  auto [error] = co_await socket.async_connect(
      tcp::endpoint(asio::ip::address_v4::loopback(), port), asio::as_tuple(asio::use_awaitable));
  co_return !error;
}

asio::awaitable<void> expire(asio::steady_timer& timer) {
  co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

// The root page's text (its first 5,000 characters) unless it failed or answered 5xx.
asio::awaitable<std::optional<std::string>> fetch_root_page(std::uint16_t port,
                                                            asio::any_io_executor blocking) {
  auto client = http::make_client(std::move(blocking));
  http::Request request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  http::Options options;
  options.connect_timeout = kPageTimeout;
  options.total_timeout = kPageTimeout;
  options.max_redirects = kMaxPageRedirects;
  options.redirects_on_loopback_only = true;
  options.max_body_bytes = kMaxPageBytes;
  options.cut_long_body = true;
  auto outcome = co_await client->send(std::move(request), std::move(options));
  // A 404 page still counts, since it shows that a server is answering.
  if (!outcome || (outcome.value().status >= 500 && outcome.value().status <= 599)) {
    co_return std::nullopt;
  }
  // A body cut at the byte limit may end inside a character, so it is made valid text before its
  // characters are counted.
  std::string text = lossy_utf8(outcome.value().body);
  text.resize(utf8_prefix_bytes(text, kKeptPageCharacters));
  co_return text;
}

nlohmann::ordered_json detected_port_json(const PreviewDetectedPort& port) {
  nlohmann::ordered_json json{{"port", port.port}, {"name", port.name}, {"status", "running"}};
  // Unknown facts are left out of the object, not written as null.
  if (port.framework) {
    json["framework"] = *port.framework;
  }
  if (port.title) {
    json["title"] = *port.title;
  }
  return json;
}

}  // namespace

asio::awaitable<bool> probe_local_port(std::uint16_t port) {
  using namespace asio::experimental::awaitable_operators;
  const auto executor = co_await asio::this_coro::executor;
  tcp::socket socket(executor);
  asio::steady_timer timer(executor, kProbeTimeout);
  // The operator waits for a side that ends without an exception, then cancels the other.
  // connect_to ends that way even when refused, so a closed port is answered at once instead of
  // after kProbeTimeout.
  auto first = co_await (connect_to(socket, port) || expire(timer));
  // Index 0 means the attempt finished before the timer, not that it succeeded.
  co_return first.index() == 0 && std::get<0>(first);
}

asio::awaitable<std::optional<std::string>> find_listening_process(std::uint16_t port,
                                                                   asio::any_io_executor blocking) {
  auto run_lsof = [port] {
    ProcessOptions lsof;
    lsof.program = "lsof";
    lsof.args = {"-i", ":" + std::to_string(port), "-P", "-n", "-sTCP:LISTEN"};
    lsof.environment = inherited_environment();
    auto ran = run_to_completion(lsof);
    // A missing lsof and a non-zero exit both mean an unknown process; the inspection goes on
    // without a name.
    if (!ran || !ran.value().status.success()) {
      return std::optional<std::string>();
    }
    return first_listening_command(ran.value().stdout_text);
  };
  // run_to_completion blocks its thread, so it must not run on the coroutine's own.
  co_return co_await run_blocking(blocking, run_lsof);
}

asio::awaitable<std::optional<PreviewDetectedPort>> inspect_port(std::uint16_t port,
                                                                 asio::any_io_executor blocking) {
  if (!co_await probe_local_port(port)) {
    co_return std::nullopt;
  }
  const auto process = co_await find_listening_process(port, blocking);
  // Tested before the fetch, so an ignored service gets no HTTP request.
  if (process && is_ignored_process(*process)) {
    co_return std::nullopt;
  }
  const auto page = co_await fetch_root_page(port, blocking);
  // Either page text or a process name is enough to go on; an empty page alone is not.
  if ((!page || page->empty()) && !process) {
    co_return std::nullopt;
  }
  PreviewDetectedPort found;
  found.port = port;
  if (page) {
    if (auto raw_title = find_page_title(*page)) {
      found.title = clean_page_title(*raw_title);
    }
    found.framework = detect_framework(*page);
  }
  // The most telling fact names the port. One with page text but no marker, title or process ends
  // up as, say, "Port 3000".
  if (found.framework) {
    found.name = *found.framework;
  } else if (found.title) {
    found.name = *found.title;
  } else if (process) {
    found.name = process_server_name(*process);
  } else {
    found.name = "Port " + std::to_string(port);
  }
  co_return found;
}

asio::awaitable<nlohmann::ordered_json> scan_preview_ports(
    std::shared_ptr<PreviewTunnelState> state, asio::any_io_executor blocking) {
  nlohmann::ordered_json ports = nlohmann::ordered_json::array();
  std::set<std::uint16_t> reported;
  // One port after the other: a scan is a light, local look, never a burst.
  for (const std::uint16_t port : kScanCandidatePorts) {
    if (auto found = co_await inspect_port(port, blocking)) {
      ports.push_back(detected_port_json(*found));
      reported.insert(port);
    }
  }
  {
    // Swapping the set in whole drops ports that have closed since the last scan, and locking only
    // now keeps the lock free during the probes.
    auto scanned = co_await state->scanned_ports.lock();
    *scanned = std::move(reported);
  }
  nlohmann::ordered_json result{{"ports", std::move(ports)},
                                {"localIp", local_ipv4_address()},
                                {"hostname", reported_host_name()}};
  result["timestamp"] = rfc3339_utc(std::chrono::system_clock::now());
  co_return result;
}

}  // namespace qv::preview
