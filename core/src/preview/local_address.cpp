/*
 * Finds out how the machine can be named to others: its outward IPv4 address and its host name.
 * The address is the kernel's own routing choice, read back from a connected but silent datagram
 * socket; the name comes from the environment. Neither lookup reports an error, as each has a
 * fixed fallback.
 */
#include "preview/local_address.h"

#include <cstdlib>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "support/unique_fd.h"
#include "support/utf8_text.h"

namespace qv::preview {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Connecting a datagram socket only picks the route and sends nothing; an address of the
// documentation range follows the default route like any outside address.
constexpr const char* kRouteProbeAddress = "192.0.2.1";
constexpr std::uint16_t kRouteProbePort = 80;

// Counts a variable that is not UTF-8 as unset, so the next name is tried.
std::optional<std::string> valid_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace

std::string local_ipv4_address() {
  const UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket_fd.valid()) {
    return kLoopback;
  }
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(kRouteProbePort);
  ::inet_pton(AF_INET, kRouteProbeAddress, &target.sin_addr);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
  if (::connect(socket_fd.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    return kLoopback;
  }
  // connect() made the kernel pick a source address; getsockname() reads it back.
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
  if (::getsockname(socket_fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET) {
    return kLoopback;
  }
  const std::uint32_t host_order = ntohl(local.sin_addr.s_addr);
  if ((host_order >> 24U) == 127U || host_order == 0) {
    return kLoopback;
  }
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return text;
}

std::string reported_host_name() {
  auto name = valid_variable("HOSTNAME");
  if (!name) {
    name = valid_variable("COMPUTERNAME");
  }
  // A blank HOSTNAME still ends the search: COMPUTERNAME is not tried and the answer is
  // "localhost".
  if (!name || trim_unicode_whitespace(*name).empty()) {
    return "localhost";
  }
  return *name;
}

}  // namespace qv::preview
