/*
 * Builds a new client TLS context on each call with peer verification on. One error code runs
 * through the loading steps, so the first failure skips the later ones and its text becomes the
 * result.
 */
#include "ws_client/tls_context.h"

#include <cstdlib>

namespace qv::ws {
namespace {

// An empty variable counts as unset, so the caller need only test for null.
const char* non_empty_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

Result<std::shared_ptr<boost::asio::ssl::context>> make_client_tls_context() {
  namespace ssl = boost::asio::ssl;
  auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
  context->set_verify_mode(ssl::verify_peer);
  boost::system::error_code ec;
  const char* cert_file = non_empty_variable("SSL_CERT_FILE");
  const char* cert_dir = non_empty_variable("SSL_CERT_DIR");
  if (cert_file == nullptr && cert_dir == nullptr) {
    context->set_default_verify_paths(ec);
  }
  if (!ec && cert_file != nullptr) {
    context->load_verify_file(cert_file, ec);
  }
  if (!ec && cert_dir != nullptr) {
    context->add_verify_path(cert_dir, ec);
  }
  if (ec) {
    return err(ec.message());
  }
  return context;
}

}  // namespace qv::ws
