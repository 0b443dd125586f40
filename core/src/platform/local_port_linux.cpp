/*
 * Probes a loopback TCP port by binding and listening on a short-lived socket.
 */
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/local_port.h"
#include "support/unique_fd.h"

namespace qv::platform {

bool is_local_port_free(std::uint16_t port) {
  const UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) {
    return false;
  }
  // With address reuse on, Linux can let two sockets bind one port while neither listens, so the
  // listen() below is part of the test.
  const int on = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
  return ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         ::listen(listener.get(), 1) == 0;
}

}  // namespace qv::platform
