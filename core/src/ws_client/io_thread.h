#pragma once

#include <boost/asio/any_io_executor.hpp>

namespace qv::ws {

/// The executor of the gateway link's own I/O thread, started on first use and stopped at
/// process exit. Client tasks run there rather than on the shared runtime's workers: each
/// relayed frame takes a few asynchronous steps, and letting them hop between the workers
/// costs more than the relay itself (about a third of the rate at eight workers).
boost::asio::any_io_executor gateway_io_executor();

}  // namespace qv::ws
