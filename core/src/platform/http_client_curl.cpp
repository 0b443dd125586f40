/*
 * Performs HTTP calls with a fresh curl handle for each exchange. perform_blocking prepares curl,
 * refuses bad headers and then either lets curl follow redirects within one perform_once, or
 * leaves them to follow_on_loopback, which runs perform_once again for each hop. The body arrives
 * through append_body in a BodySink, whose overflow flag perform_once has to read before it can
 * interpret curl's result code. Transport trouble comes back as a Failure, while a handle or
 * header list that cannot be created throws. CurlClient moves the same work to a blocking
 * executor.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include <curl/curl.h>
#include <fmt/format.h>
#include <strings.h>

#include "platform/http_client.h"
#include "support/run_blocking.h"

namespace qv::http {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

constexpr const char* kAllowedProtocols = "http,https";

void ensure_global_init() {
  static std::once_flag once;
  // Calls may start on several pool threads at once; call_once makes the later ones wait until
  // curl's global state is ready.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FailureKind classify(CURLcode code) {
  switch (code) {
    // curl uses this one code for the connect limit, the total limit and the low-speed limit, so a
    // time-out while connecting is a Timeout and not a Connect failure.
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::Timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      return FailureKind::Connect;
    default:
      return FailureKind::Other;
  }
}

Failure failure_of(CURLcode code, const char* error_buffer) {
  // The buffer starts out zeroed, so an empty one means that curl had no detail to add and the
  // general text for the code is used.
  std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  return Failure{classify(code), std::move(text)};
}

// Where the body goes while it arrives, and how much of it may come.
struct BodySink {
  // Only a reference: the response that owns the body must outlive the transfer.
  std::string& body;
  std::size_t limit;
  bool cut;
  bool overflowed = false;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto& sink = *static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes held, 2 more still fit; 5 more overflow, and a cutting sink keeps the first 2 of them.
  if (bytes > sink.limit - sink.body.size()) {
    if (sink.cut) {
      sink.body.append(data, sink.limit - sink.body.size());
    }
    sink.overflowed = true;
    return 0;  // curl ends the transfer with a write error
  }
  sink.body.append(data, bytes);
  return bytes;
}

// A CR or LF in a header would let the text start a header line of its own, so any control
// character is refused rather than stripped; a tab is ordinary white space in a value.
bool holds_control_character(std::string_view text, bool tab_allowed) {
  return std::any_of(text.begin(), text.end(), [tab_allowed](char c) {
    // char may be signed; without the cast the bytes of non-ASCII text would be negative and count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && !(tab_allowed && c == '\t')) || byte == 0x7F;
  });
}

std::optional<Failure> invalid_header(const Request& request) {
  for (const auto& header : request.headers) {
    // A colon would end the name early: "A:B" with a value would be read as header A.
    if (header.name.empty() || holds_control_character(header.name, false) ||
        header.name.find(':') != std::string::npos) {
      return Failure{FailureKind::InvalidRequest,
                     "invalid request header name: it must be non-empty text without a colon or "
                     "control characters"};
    }
    // The message quotes the name, which has passed the test above, and leaves out the value.
    if (holds_control_character(header.value, true)) {
      return Failure{FailureKind::InvalidRequest,
                     fmt::format("invalid value for request header {}: control characters are "
                                 "not allowed",
                                 header.name)};
    }
  }
  return std::nullopt;
}

// POST and PUT always carry a body, if only an empty one, so that a Content-Length goes out.
bool sends_body(const Request& request) {
  return request.body || request.method == Method::Post || request.method == Method::Put;
}

const char* method_name(Method method) {
  switch (method) {
    case Method::Get:
      return "GET";
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Delete:
      return "DELETE";
  }
  // Reached only for a value outside the enumeration.
  return "GET";
}

bool has_header(const Request& request, std::string_view name) {
  for (const auto& header : request.headers) {
    // Equal sizes are required first: they rule out a match on a mere prefix and keep the
    // comparison within both texts, as a string_view need not end in a zero byte.
    if (header.name.size() == name.size() &&
        strncasecmp(header.name.c_str(), name.data(), name.size()) == 0) {
      return true;
    }
  }
  return false;
}

void append_line(HeaderList& list, const std::string& line) {
  // On failure curl returns null and leaves the old list alone; list still owns it and frees it as
  // the exception passes.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr)
    throw std::bad_alloc();
  // The grown list still holds the old nodes: take them over without freeing them.
  (void)list.release();
  list.reset(grown);
}

// A line "Name:" with nothing after it stops curl from adding its own header of that name:
// the caller's headers are the only ones besides Host, Accept, Content-Length and User-Agent.
HeaderList header_list(const Request& request) {
  HeaderList list;
  for (const auto& header : request.headers) {
    append_line(list, header.name + ": " + header.value);
  }
  // Otherwise curl may announce a larger body with "Expect: 100-continue" and wait for the
  // server's go-ahead before sending it.
  append_line(list, "Expect:");
  // With a body set, curl would label it as a URL-encoded form by itself; a type given by the
  // caller is kept.
  if (sends_body(request) && !has_header(request, "Content-Type")) {
    append_line(list, "Content-Type:");
  }
  return list;
}

void set_connection_options(CURL* easy, const Options& options) {
  // Keeps curl from using signals for its time-outs, which would affect the whole process when
  // calls run on several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  // With following switched off, curl returns the redirect reply itself and follow_on_loopback
  // decides whether to go on.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.redirects_on_loopback_only ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  // Zero means no limit to curl as well, so the option passes through unchanged.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  // curl counts this period in whole seconds, hence the rounding up: 1500 ms becomes 2 s, and 200
  // ms becomes 1 s rather than 0, which would switch the check off.
  if (options.stall_timeout.count() > 0) {
    // Less than one byte a second over the whole period counts as a stall.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(options.stall_timeout);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(seconds.count()));
  }
  if (!options.user_agent.empty()) {
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str());
  }
}

void set_request_options(CURL* easy, const Request& request, curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // curl keeps the pointer and makes no copy, so the list must live until the transfer is over.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (sends_body(request)) {
    // The empty literal gives a pointer that is not null; with a null pointer curl would try to
    // read the body from a callback instead.
    const std::string_view body = request.body ? std::string_view(*request.body) : "";
    // With the length stated, a body that contains zero bytes is sent whole. The bytes themselves
    // are not copied, so the request must outlive the transfer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  }
  // Setting a body turns curl's request into a POST, so PUT, DELETE and a GET with a body need
  // their method named. A POST and a plain GET already go out correctly.
  if (request.method != Method::Post && (request.method != Method::Get || request.body)) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_name(request.method));
  }
}

class CurlClient final : public Client {
 public:
  explicit CurlClient(boost::asio::any_io_executor blocking) : m_blocking(std::move(blocking)) {}

  boost::asio::awaitable<Outcome> send(Request request, Options options) override {
    // co_spawn hands results over through a default-constructed slot, which Outcome lacks.
    auto job = [request = std::move(request), options = std::move(options)] {
      return std::optional<Outcome>(perform_blocking(request, options));
    };
    auto outcome = co_await run_blocking(m_blocking, job);
    co_return std::move(*outcome);
  }

 private:
  boost::asio::any_io_executor m_blocking;
};

// One exchange; with redirects left to the caller, next_url receives a redirect's target.
Outcome perform_once(const Request& request, const Options& options, std::string& next_url) {
  EasyHandle easy(curl_easy_init());
  if (!easy)
    throw std::runtime_error("could not create an HTTP client");
  const HeaderList headers = header_list(request);
  // The handle keeps pointers to this buffer, the sink and the headers, so they all have to stay
  // in scope until curl_easy_perform returns.
  char error_buffer[CURL_ERROR_SIZE] = {};
  Response response;
  BodySink sink{response.body, options.max_body_bytes, options.cut_long_body};
  curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
  set_connection_options(easy.get(), options);
  set_request_options(easy.get(), request, headers.get());
  const CURLcode code = curl_easy_perform(easy.get());
  // Tested before the code, because a refused chunk reaches curl as a write error. A body that was
  // cut on purpose passes both tests and is returned as an ordinary reply.
  if (sink.overflowed && !sink.cut)
    return Err{Failure{FailureKind::TooLarge,
                       fmt::format("the response body is larger than the limit of {} bytes",
                                   options.max_body_bytes)}};
  if (code != CURLE_OK && !sink.overflowed)
    return Err{failure_of(code, error_buffer)};
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
  char* redirect = nullptr;
  if (options.redirects_on_loopback_only &&
      curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
      redirect != nullptr) {
    // curl gives the target as an absolute URL in memory owned by the handle, so it is copied
    // before the handle goes.
    next_url = redirect;
  }
  return response;
}

bool is_loopback_host(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  return host == "[::1]" ||
         (host.size() == kLocalhost.size() &&
          strncasecmp(host.data(), kLocalhost.data(), kLocalhost.size()) == 0) ||
         (host.starts_with("127.") &&
          host.find_first_not_of("0123456789.") == std::string_view::npos);
}

bool is_loopback_url(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  char* host = nullptr;
  // curl's own parser picks out the host and leaves an IPv6 address in its brackets, the form
  // is_loopback_host compares with. A URL that does not parse is not loopback.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return false;
  }
  const bool loopback = is_loopback_host(host);
  // The host is a copy that belongs to the caller; it is freed only after the test has read it.
  curl_free(host);
  return loopback;
}

// Follows redirects one by one, each checked before it is followed, within the one overall
// time-out of the call.
Outcome follow_on_loopback(Request request, Options options) {
  using Clock = std::chrono::steady_clock;
  // Kept apart because options.total_timeout is overwritten with the remaining time on each hop:
  // of 20 s, a first hop of 5 s leaves at most 15 s for the next.
  const auto total = options.total_timeout;
  const auto deadline = Clock::now() + total;
  for (int hops = 0;; ++hops) {
    if (total.count() > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // A remainder below one millisecond is cut to zero, and handing zero to curl would lift the
      // limit instead of ending the call.
      if (left.count() <= 0)
        return Err{Failure{FailureKind::Timeout, "the request timed out"}};
      options.total_timeout = left;
    }
    std::string next_url;
    auto outcome = perform_once(request, options, next_url);
    if (!outcome || next_url.empty())
      return outcome;
    // With max_redirects at 2, three exchanges can take place; a redirect in the third reply fails
    // the call.
    if (hops == options.max_redirects)
      return Err{Failure{FailureKind::Other,
                         fmt::format("Maximum ({}) redirects followed", options.max_redirects)}};
    // Only redirect targets are tested; the first URL is used as the caller gave it.
    if (!is_loopback_url(next_url))
      return Err{Failure{FailureKind::Other, "a redirect away from this machine is not followed"}};
    request.url = std::move(next_url);
    // The next hop goes out as a GET without a body, whatever the first method was. The caller's
    // headers stay in the request and are sent again.
    request.method = Method::Get;
    request.body.reset();
  }
}

}  // namespace

std::string status_text(long status) {
  static const std::map<long, std::string_view> kReasons = {
      {200, "OK"},
      {201, "Created"},
      {204, "No Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {304, "Not Modified"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {410, "Gone"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  const auto found = kReasons.find(status);
  // A code outside the table, such as 418, gives just "418".
  return found == kReasons.end() ? std::to_string(status)
                                 : fmt::format("{} {}", status, found->second);
}

Outcome perform_blocking(const Request& request, const Options& options) {
  ensure_global_init();
  // Checked before a handle exists, so a refused request opens no connection.
  if (auto invalid = invalid_header(request))
    return Err{std::move(*invalid)};
  if (options.redirects_on_loopback_only)
    return follow_on_loopback(request, options);
  // Stays empty, since perform_once fills it only when redirects are limited to loopback.
  std::string unused;
  return perform_once(request, options, unused);
}

std::unique_ptr<Client> make_client(boost::asio::any_io_executor blocking) {
  return std::make_unique<CurlClient>(std::move(blocking));
}

}  // namespace qv::http
