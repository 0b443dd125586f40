#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

// The one HTTP client of the core. Every call gets a client of its own (nothing pooled, no
// cookies), is sent exactly once and runs on the blocking pool. Only http and https are
// spoken, also after a redirect; TLS peers are verified against the system's trust store;
// proxies come from the standard environment variables (http_proxy, HTTPS_PROXY, ALL_PROXY,
// NO_PROXY).
namespace qv::http {

enum class Method { Get, Post, Put, Delete };

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;
  /// Sent as the body when present; the Content-Type belongs in headers.
  std::optional<std::string> body;
};

/// Settings of one call's client.
struct Options {
  /// Sent as User-Agent; empty sends none.
  std::string user_agent;
  /// Limit for establishing the connection, TLS handshake included.
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  /// Limit for the whole exchange, from the first connect to the last body byte; zero sets
  /// none.
  std::chrono::milliseconds total_timeout = std::chrono::seconds(20);
  /// The call fails once this long passes without a byte arriving; zero sets no such limit.
  std::chrono::milliseconds stall_timeout{0};
  /// Redirects followed before the call fails.
  int max_redirects = 10;
  /// Follows a redirect only to a loopback address (127.0.0.0/8, [::1], localhost); a redirect
  /// elsewhere fails the call, so that a local page cannot send the caller to an outside site.
  bool redirects_on_loopback_only = false;
  /// The largest response body accepted; a longer one ends the call. The gateway's largest
  /// answers (conversation histories) stay far below it.
  std::size_t max_body_bytes = std::size_t{64} * 1024 * 1024;
  /// Keeps the first max_body_bytes of a longer body and answers the reply with them, instead
  /// of failing, for callers that only look at the start of a page.
  bool cut_long_body = false;
};

/// A reply that arrived whole: its status and its body bytes as received.
struct Response {
  long status = 0;
  std::string body;
};

enum class FailureKind {
  /// The connection was never established: name resolution, refused or unreachable host,
  /// proxy, TLS handshake or certificate.
  Connect,
  /// A time-out passed, while connecting or later.
  Timeout,
  /// The request could not be sent as given: a header name or value holds a control character.
  InvalidRequest,
  /// The response body grew past Options::max_body_bytes.
  TooLarge,
  /// Anything else (an unusable URL, a dropped connection, a malformed reply).
  Other,
};

/// Why no whole reply arrived.
struct Failure {
  FailureKind kind = FailureKind::Other;
  /// The HTTP library's own description.
  std::string text;
};

using Outcome = Result<Response, Failure>;

/// Sends requests; tests can stand in their own.
class Client {
 public:
  virtual ~Client() = default;
  /// Sends request once with a client made for this call alone and waits for the whole reply.
  /// Pass a named (moved) request: g++ 12 destroys a braced temporary in co_await twice.
  virtual boost::asio::awaitable<Outcome> send(Request request, Options options) = 0;
};

/// The status code with its standard reason phrase, as in a status line: "404 Not Found"; the
/// code alone for a code without one.
std::string status_text(long status);

/// Performs the request on the calling thread (blocks until the reply or a failure).
Outcome perform_blocking(const Request& request, const Options& options);

/// The client used by the program: perform_blocking on the blocking executor, whose pool must
/// outlive it.
std::unique_ptr<Client> make_client(boost::asio::any_io_executor blocking);

}  // namespace qv::http
