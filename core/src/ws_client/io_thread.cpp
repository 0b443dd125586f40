#include "ws_client/io_thread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>

#include <openssl/ssl.h>
#include <pthread.h>

namespace qv::ws {
namespace {

class IoThread {
 public:
  IoThread() : m_work(boost::asio::make_work_guard(m_io)), m_thread([this] { m_io.run(); }) {
    pthread_setname_np(m_thread.native_handle(), "qv-gateway-io");
  }

  /// OpenSSL registers its own clean-up at exit when it starts. Started before this object is
  /// complete, it is cleaned up after this thread has ended and let go of its TLS state.
  static IoThread& instance() {
    static const bool openssl_started = OPENSSL_init_ssl(0, nullptr) == 1;
    (void)openssl_started;
    static IoThread thread;
    return thread;
  }
  ~IoThread() {
    // Tasks still running are dropped with the context, as the runtime drops its own.
    m_io.stop();
    m_thread.join();
  }
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  boost::asio::any_io_executor executor() { return m_io.get_executor(); }

 private:
  boost::asio::io_context m_io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  std::thread m_thread;
};

}  // namespace

boost::asio::any_io_executor gateway_io_executor() {
  return IoThread::instance().executor();
}

}  // namespace qv::ws
