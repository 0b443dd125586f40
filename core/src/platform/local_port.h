#pragma once

#include <cstdint>

namespace qv::platform {

/// True when a listener could be bound on 127.0.0.1 at the port, the way a server binds it
/// (address reuse on, so a port whose old connections linger in their closing states counts
/// as free). Only tests: nothing is held afterwards.
bool is_local_port_free(std::uint16_t port);

}  // namespace qv::platform
