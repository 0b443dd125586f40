#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::testing {

/// A scripted HTTP/1.1 peer on 127.0.0.1 for client tests: answers each request by its method
/// and path (query left out) and records what it received. One thread per connection.
class HttpTestServer {
 public:
  struct Reply {
    Reply() = default;
    Reply(int status_code, std::string text = "",
          std::vector<std::pair<std::string, std::string>> extra_headers = {})
        : status(status_code), body(std::move(text)), headers(std::move(extra_headers)) {}
    /// A request that is read and never answered.
    static Reply hanging() {
      Reply reply;
      reply.hang = true;
      return reply;
    }
    /// A reply whose body breaks off: declared bytes announced, text sent.
    static Reply truncated(std::string text, std::size_t declared) {
      Reply reply(200, std::move(text));
      reply.declared_length = declared;
      return reply;
    }

    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    /// Waits this long before answering.
    std::chrono::milliseconds delay{0};
    /// Never answers: holds the connection until the server stops.
    bool hang = false;
    /// Announces this Content-Length but sends only body, then closes.
    std::optional<std::size_t> declared_length;
  };

  struct Received {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool has_header(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
  };

  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  /// Answers requests "METHOD /path" with reply; unrouted requests get 404 with no body.
  void route(const std::string& method, const std::string& path, Reply reply);
  /// "http://127.0.0.1:PORT".
  std::string base_url() const;
  std::vector<Received> received() const;

 private:
  void accept_loop();
  void serve(int fd);
  Reply reply_for(const Received& request);

  int m_listen_fd = -1;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_stopped_cv;
  bool m_stopping = false;
  std::map<std::string, Reply> m_routes;
  std::vector<Received> m_received;
  std::vector<std::thread> m_connections;
  std::thread m_acceptor;
};

/// A local port with nothing listening on it: connecting is refused at once.
int refused_port();

}  // namespace qv::testing
