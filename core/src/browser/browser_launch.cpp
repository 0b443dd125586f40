/*
 * Turns a request for a browser session into a running browser process with one open page.
 * browser_create_session picks an executable, makes two folders, spawns the process, polls the
 * profile for the port file, asks that port for a page over HTTP and hands the finished session to
 * BrowserRuntimeState. The order is forced: the port is known only once the browser has written
 * its file, and the page's address only once that port has answered. Until the hand-over a local
 * BrowserProcessSession owns the folders and the process, so an early return cleans up by
 * destroying it.
 */
#include "browser/browser_launch.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/status.hpp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <sys/stat.h>

#include "browser/browser_url.h"
#include "browser/devtools_channel.h"
#include "support/os_error.h"
#include "support/utf8_text.h"
#include "ws_client/ws_url.h"

namespace qv::browser {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kNoBrowser =
    "No Chrome/Chromium browser runtime found. Install Chrome/Chromium or set "
    "QUORVANTEL_BROWSER_PATH.";
constexpr std::string_view kPortFile = "DevToolsActivePort";
constexpr std::chrono::milliseconds kPortPoll{100};

// stat follows links, so a link whose target is gone counts as missing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string profile_error(const std::string& reason) {
  return fmt::format("failed to create browser profile dir: {}", reason);
}

// New folders of the user's own: a profile made beforehand by someone else in a shared
// temporary folder could hold a planted port file. The browser's own temporary files go to a
// second one beside it, which goes with the profile: inside the profile, whose name is long,
// the browser's single-instance socket would pass the length limit of a socket path, and the
// browser would not start.
Result<Ok> make_browser_folders(const fs::path& temp_dir, const std::string& session_id,
                                BrowserProcessSession& session) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  const fs::path profile = temp_dir / fmt::format("quorvantel-browser-{}-{}", session_id, millis);
  std::error_code error;
  // An existing temp_dir is no error here, while the profile below must not exist yet.
  fs::create_directories(temp_dir, error);
  if (error) {
    return err(profile_error(os_error_text(error)));
  }
  // mkdir fails when the path is already there, where create_directories would report success and
  // let a folder made by someone else pass. Mode 0700 keeps other users out.
  if (::mkdir(profile.c_str(), 0700) != 0) {
    return err(profile_error(last_os_error_text()));
  }
  // Ownership starts only after mkdir has succeeded. Taken earlier, a failure because the folder
  // exists would make the session delete a folder it did not create.
  session.profile_dir = OwnedFolder(profile);
  std::string browser_temp = (temp_dir / "qvbt-XXXXXX").string();
  // mkdtemp makes the folder and writes the chosen name over the X's, so it needs this writable
  // string, which holds the real path afterwards.
  if (::mkdtemp(browser_temp.data()) == nullptr) {
    return err(profile_error(last_os_error_text()));
  }
  session.temp_dir = OwnedFolder(browser_temp);
  return Ok{};
}

ProcessOptions launch_options(const std::string& executable, const BrowserProcessSession& session,
                              bool headless, const std::string& first_url) {
  ProcessOptions options;
  options.program = executable;
  // Port 0 lets the browser pick a free port itself, so several sessions can run side by side;
  // wait_for_devtools_port learns the number from the profile.
  options.args = {"--remote-debugging-port=0",
                  "--user-data-dir=" + session.profile_dir.path().string(),
                  "--no-first-run",
                  "--no-default-browser-check",
                  "--disable-background-networking",
                  "--disable-sync",
                  "--disable-extensions",
                  "--hide-scrollbars",
                  "--window-size=1280,900"};
  if (headless) {
    options.args.emplace_back("--headless=new");
  }
  options.args.push_back(first_url);
  options.environment = inherited_environment();
  // Set after the inherited environment is copied in, so it replaces the TMPDIR of this program.
  options.environment["TMPDIR"] = session.temp_dir.path().string();
  // Its own group, so that stopping it reaches every process it started.
  options.new_process_group = true;
  options.stdin_mode = StdioMode::Inherit;
  options.stdout_mode = StdioMode::Null;
  options.stderr_mode = StdioMode::Null;
  return options;
}

// A file that is missing, unreadable or not UTF-8 gives nullopt alike; the polling loop takes each
// as "not yet" and tries again.
std::optional<std::string> read_text_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || !is_valid_utf8(text)) {
    return std::nullopt;
  }
  return text;
}

// Polled, first at once: the browser writes the file once it has chosen its port.
asio::awaitable<std::optional<std::uint16_t>> wait_for_devtools_port(const fs::path& profile) {
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto start = std::chrono::steady_clock::now();
  asio::steady_timer pause(co_await asio::this_coro::executor);
  // The limit is tested before each read, not during the pause: with 8 seconds and 100 ms pauses
  // there are at most about 80 reads, and a pause that ends past the limit is followed by none.
  while (std::chrono::steady_clock::now() - start < kPortWait) {
    if (const auto text = read_text_file(profile / kPortFile)) {
      // A file without a usable first line, such as one still empty, does not end the wait.
      if (const auto port = parse_devtools_port(*text)) {
        co_return port;
      }
    }
    pause.expires_after(kPortPoll);
    co_await pause.async_wait(asio::use_awaitable);
  }
  co_return std::nullopt;
}

// Gives "404 Not Found" for 404 and "299 <unknown status code>" for a number Beast has no name
// for. The namespace alias stays inside this function because elsewhere in these sources http
// means the program's own client.
std::string status_text(long status) {
  namespace http = boost::beast::http;
  const auto known = http::int_to_status(static_cast<unsigned>(status));
  if (known == http::status::unknown) {
    return fmt::format("{} <unknown status code>", status);
  }
  const auto reason = http::obsolete_reason(known);
  return fmt::format("{} {}", status, std::string_view(reason.data(), reason.size()));
}

// Page commands send everything they do to this address: it must stay on this machine.
Result<Ok> check_loopback(const std::string& websocket_url) {
  // An address that cannot be parsed ends in the same error as one on another host.
  const auto endpoint = ws::parse_ws_url(websocket_url);
  const bool loopback =
      endpoint && (endpoint.value().host == "localhost" || endpoint.value().host == "::1" ||
                   endpoint.value().host.starts_with("127."));
  if (!loopback) {
    return err(
        fmt::format("invalid browser page response: DevTools address is not on this "
                    "machine: {}",
                    websocket_url));
  }
  return Ok{};
}

struct PageTarget {
  std::string websocket_url;
  std::string url;
  std::optional<std::string> title;
};

// An absent member, one of another type and an empty string all give nullopt. The type test has to
// come before get_ref, which throws on a value that is not a string.
std::optional<std::string> non_empty_member(const json& body, const char* name) {
  const auto found = body.find(name);
  if (found != body.end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
    return found->get<std::string>();
  }
  return std::nullopt;
}

// Checks go from the outside in: status, JSON syntax, the required address, then its host. A
// PageTarget exists only when all four hold, so a refused address never reaches a session.
Result<PageTarget> read_page_target(const http::Response& response, const std::string& first_url) {
  if (response.status < 200 || response.status > 299) {
    return err(fmt::format("browser page creation failed: HTTP {}", status_text(response.status)));
  }
  // With the last argument false a syntax error gives a discarded value instead of an exception.
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_discarded()) {
    return err("invalid browser page response: error decoding response body");
  }
  auto websocket_url = required_response_string(body, "webSocketDebuggerUrl");
  if (!websocket_url) {
    return Err{std::move(websocket_url).error()};
  }
  if (auto local = check_loopback(websocket_url.value()); !local) {
    return Err{std::move(local).error()};
  }
  // Only the address is required. A missing url falls back to the one asked for, and a missing
  // title stays absent.
  return PageTarget{std::move(websocket_url).value(),
                    non_empty_member(body, "url").value_or(first_url),
                    non_empty_member(body, "title")};
}

asio::awaitable<Result<PageTarget>> open_page(http::Client& client, std::uint16_t port,
                                              const std::string& first_url) {
  http::Request request;
  request.method = http::Method::Put;
  // Encoding keeps characters such as "&" and "#" in the page's address from being read as part of
  // this request: "about:blank" is sent as "about%3Ablank".
  request.url = fmt::format("http://127.0.0.1:{}/json/new?{}", port, form_urlencode(first_url));
  http::Options options;
  auto outcome = co_await client.send(std::move(request), std::move(options));
  if (!outcome) {
    co_return err(fmt::format("failed to create browser page: {}", outcome.error().text));
  }
  co_return read_page_target(outcome.value(), first_url);
}

// Starts the browser on a new profile. The session it answers owns both, so any later failure
// stops the browser and removes the profile by letting the session go (as do the failures here).
asio::awaitable<Result<BrowserProcessSession>> start_browser(const std::string& executable,
                                                             const fs::path& temp_dir,
                                                             const std::string& session_id,
                                                             const BrowserCreateSessionArgs& args) {
  // Filled step by step: if the second folder cannot be made, the session already owns the first
  // and removes it on return.
  BrowserProcessSession session;
  if (auto made = make_browser_folders(temp_dir, session_id, session); !made) {
    co_return Err{std::move(made).error()};
  }
  const std::string first_url = args.url.value_or("about:blank");
  // Has to come before launch_options, which puts the address on the command line. A refused
  // address also drops the two new folders.
  if (auto checked = validate_browser_url(first_url); !checked) {
    co_return Err{std::move(checked).error()};
  }
  const auto options = launch_options(executable, session, args.headless.value_or(true), first_url);
  auto started = Process::spawn(co_await asio::this_coro::executor, options);
  if (!started) {
    co_return err(fmt::format("failed to start browser runtime at {}: {}", executable,
                              os_error_text(started.error())));
  }
  session.child = std::move(started).value();
  // The session is moved out, as OwnedFolder cannot be copied. The moved-from folders have empty
  // paths, so the end of this coroutine deletes nothing.
  co_return session;
}

}  // namespace

// The order is chosen path, Edge if asked for, then the candidates. A step whose path does not
// exist falls through to the next one instead of failing, so asking for Edge on a machine without
// it can start Chrome.
std::optional<std::string> choose_browser_executable(const BrowserLocator& locator,
                                                     bool edge_first) {
  if (locator.chosen_path && !locator.chosen_path->empty() && exists(*locator.chosen_path)) {
    return locator.chosen_path;
  }
  if (edge_first && exists(locator.edge_path)) {
    return locator.edge_path;
  }
  for (const auto& candidate : locator.candidates) {
    if (exists(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_devtools_port(std::string_view file_text) {
  // Later lines are ignored, so "9222\n/devtools/browser/x" gives 9222. Without a line break find
  // answers npos and the whole text is the line.
  std::string_view line = file_text.substr(0, file_text.find('\n'));
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  line = trim_unicode_whitespace(line);
  // Done after trimming, and once: " +9222" is accepted, "+ 9222" and "++9222" are not.
  if (line.starts_with('+')) {
    line.remove_prefix(1);
  }
  if (line.empty()) {
    return std::nullopt;
  }
  std::uint32_t port = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each digit, which also rules out overflow: the largest value reached is 65535 *
    // 10 + 9. For "65536" the last step gives 65536 and the text is refused.
    if (port > 65535) {
      return std::nullopt;
    }
  }
  return static_cast<std::uint16_t>(port);
}

// args is taken by value, so the coroutine keeps its own copy while suspended. state, locator and
// http are references and must outlive the whole wait.
asio::awaitable<ToolExecResult> browser_create_session(BrowserRuntimeState& state,
                                                       const BrowserLocator& locator,
                                                       http::Client& http,
                                                       BrowserCreateSessionArgs args) {
  const auto executable = choose_browser_executable(locator, args.browser_type == "edge");
  if (!executable) {
    co_return ToolExecResult::failure(std::string(kNoBrowser));
  }
  const std::string session_id = fmt::format("desktop-browser-{}", next_browser_id());
  auto started = co_await start_browser(*executable, locator.temp_dir, session_id, args);
  if (!started) {
    co_return ToolExecResult::failure(std::move(started).error());
  }
  // From here this local is the only owner of the browser; returning on a missing port or a failed
  // page stops it.
  BrowserProcessSession session = std::move(started).value();
  const auto port = co_await wait_for_devtools_port(session.profile_dir.path());
  if (!port) {
    co_return ToolExecResult::failure("browser runtime did not expose a DevTools port in time");
  }
  const std::string first_url = args.url.value_or("about:blank");
  // The browser was given first_url on its command line too, but the page opened here is the one
  // whose DevTools address the session keeps.
  auto page = co_await open_page(http, *port, first_url);
  if (!page) {
    co_return ToolExecResult::failure(std::move(page).error());
  }
  session.websocket_url = page.value().websocket_url;
  session.url = page.value().url;
  session.title = page.value().title;
  json result = json::object();
  result["sessionId"] = session_id;
  // The title key is present in every successful answer, with null when the browser named none.
  result["title"] = page.value().title ? json(*page.value().title) : json(nullptr);
  result["url"] = page.value().url;
  // The session is moved in, so it must not be used after this call. When insert refuses, its own
  // parameter holds the session and stops the browser.
  if (!state.insert(session_id, std::move(session))) {
    co_return ToolExecResult::failure("browser runtime is shutting down");
  }
  co_return ToolExecResult::ok(std::move(result));
}

}  // namespace qv::browser
