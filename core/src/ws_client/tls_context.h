#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>

#include "support/result.h"

namespace qv::ws {

/// A TLS client context that verifies peers against the system's trusted roots, read anew for
/// each connection, or against SSL_CERT_FILE / SSL_CERT_DIR alone when either is set.
Result<std::shared_ptr<boost::asio::ssl::context>> make_client_tls_context();

}  // namespace qv::ws
