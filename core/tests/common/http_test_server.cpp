/*
 * Serves scripted replies from a loopback port picked by the system. The acceptor thread gives
 * each connection its own thread, which reads one request, records it, looks up its route, waits
 * out the delay and answers before closing. One mutex guards the routes, the recorded requests and
 * the stop flag, so a test may change routes while the server runs. Shutdown sets the flag first,
 * then wakes the waiting threads and the blocked accept, and joins the acceptor before the
 * connection threads.
 */
#include "common/http_test_server.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::testing {
namespace {

// The zeroed address asks for port 0, which lets the kernel pick a free one; getsockname then
// reads the choice back. The caller owns the returned descriptor.
int bound_socket(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string text) {
  // Going through unsigned char matters because tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads one request (head and Content-Length body); false when the peer went away first.
bool read_request(int fd, HttpTestServer::Received* request) {
  std::string data;
  char buffer[4096];
  std::size_t head_end;
  // One recv may bring part of the head, or the head and some of the body, so the search repeats
  // on everything read so far.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t line_end = data.find("\r\n");
  const std::string request_line = data.substr(0, line_end);
  const std::size_t space1 = request_line.find(' ');
  const std::size_t space2 = request_line.find(' ', space1 + 1);
  request->method = request_line.substr(0, space1);
  request->target = request_line.substr(space1 + 1, space2 - space1 - 1);
  // line_end is the line break before the next header. For "GET / HTTP/1.1", "A: b" and the blank
  // line it starts at 14, the header is cut from 16 with length 4, and line_end becomes 20, which
  // equals head_end and ends the loop.
  while (line_end < head_end) {
    const std::size_t next = data.find("\r\n", line_end + 2);
    const std::string line = data.substr(line_end + 2, next - line_end - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const std::size_t value_start = line.find_first_not_of(' ', colon + 1);
      // A repeated header name overwrites the earlier value.
      request->headers[lower(line.substr(0, colon))] =
          value_start == std::string::npos ? "" : line.substr(value_start);
    }
    line_end = next;
  }
  const auto length_header = request->headers.find("content-length");
  const std::size_t length =
      length_header == request->headers.end() ? 0 : std::stoul(length_header->second);
  request->body = data.substr(head_end + 4);
  while (request->body.size() < length) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return false;
    request->body.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::string reply_text(const HttpTestServer::Reply& reply) {
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
  for (const auto& [name, value] : reply.headers)
    text += name + ": " + value + "\r\n";
  // These statuses carry no body in HTTP, so no length is announced.
  if (reply.status != 204 && reply.status != 304) {
    const std::size_t length = reply.declared_length.value_or(reply.body.size());
    text += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  text += "Connection: close\r\n\r\n";
  return text + reply.body;
}

void send_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and end the
    // test process. A short write is continued from sent.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

HttpTestServer::HttpTestServer() {
  m_listen_fd = bound_socket(&m_port);
  if (::listen(m_listen_fd, 64) != 0) {
    ::close(m_listen_fd);
    throw std::runtime_error("listen failed");
  }
  m_acceptor = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_stopped_cv.notify_all();
  ::shutdown(m_listen_fd, SHUT_RDWR);
  // Once the acceptor has ended, nothing adds to m_connections, so the loop below needs no lock.
  m_acceptor.join();
  ::close(m_listen_fd);
  for (auto& connection : m_connections)
    connection.join();
}

void HttpTestServer::route(const std::string& method, const std::string& path, Reply reply) {
  std::lock_guard lock(m_mutex);
  m_routes[method + " " + path] = std::move(reply);
}

std::string HttpTestServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<HttpTestServer::Received> HttpTestServer::received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

void HttpTestServer::accept_loop() {
  for (;;) {
    const int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(m_mutex);
    // The flag is checked under the same lock that guards adding a thread, so a connection
    // arriving during shutdown is closed unserved.
    if (fd < 0 || m_stopping) {
      if (fd >= 0)
        ::close(fd);
      return;
    }
    m_connections.emplace_back([this, fd] { serve(fd); });
  }
}

HttpTestServer::Reply HttpTestServer::reply_for(const Received& request) {
  std::lock_guard lock(m_mutex);
  // Recorded before the lookup, so unrouted and hanging requests show up in received() too.
  m_received.push_back(request);
  const std::string path = request.target.substr(0, request.target.find('?'));
  const auto found = m_routes.find(request.method + " " + path);
  return found == m_routes.end() ? Reply(404) : found->second;
}

void HttpTestServer::serve(int fd) {
  Received request;
  if (read_request(fd, &request)) {
    const Reply reply = reply_for(request);
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex while it sleeps, so a delayed reply does not hold up other
    // connections. It returns true when the server is stopping, and the reply is then dropped.
    const bool stopped = m_stopped_cv.wait_for(lock, reply.delay, [this] { return m_stopping; });
    if (reply.hang) {
      m_stopped_cv.wait(lock, [this] { return m_stopping; });
    } else if (!stopped) {
      // Sending can block on a slow client, so the mutex is released first.
      lock.unlock();
      send_all(fd, reply_text(reply));
    }
  }
  ::close(fd);
}

int refused_port() {
  int port = 0;
  ::close(bound_socket(&port));
  return port;
}

}  // namespace qv::testing
