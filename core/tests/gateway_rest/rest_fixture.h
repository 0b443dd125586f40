#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/http_test_server.h"
#include "gateway_rest/rest_client.h"
#include "platform/http_client.h"
#include "support/blocking_pool.h"

namespace qv::gateway::testing {

using qv::testing::HttpTestServer;
using ServerReply = HttpTestServer::Reply;
using Answer = Result<json::Value>;
/// Starts one command call (not a coroutine itself, so no temporaries live in a co_await).
using Call = std::function<boost::asio::awaitable<Answer>(RestClient&, const std::string& base)>;

/// The production settings with a short overall time-out, so a silent gateway costs 3 s (long
/// enough that a loaded machine never turns a prompt answer into a network failure).
inline http::Options test_options() {
  http::Options options = rest_options();
  options.total_timeout = std::chrono::seconds(3);
  return options;
}

/// A real HTTP client on its own blocking pool against a scripted local gateway.
class RestFixture : public ::testing::Test {
 protected:
  explicit RestFixture(const http::Options& options = test_options())
      : m_client(http::make_client(m_pool.get_executor())), m_rest(*m_client, options) {}

  /// Runs call against base (the scripted server by default) and waits for its answer.
  Answer run(const Call& call, std::optional<std::string> base = {}) {
    boost::asio::io_context io;
    const std::string url = base.value_or(server.base_url());
    auto future = boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<std::optional<Answer>> {
          co_return co_await call(m_rest, url);
        },
        boost::asio::use_future);
    io.run();
    return *future.get();
  }

  HttpTestServer server;

 private:
  BlockingPool m_pool{2};
  std::unique_ptr<http::Client> m_client;
  RestClient m_rest;
};

/// "value:<compact JSON>" or "error:<text>", so one string compares either outcome.
inline std::string outcome_text(const Answer& answer) {
  return answer.ok() ? "value:" + answer.value().dump() : "error:" + answer.error();
}

inline std::string refused_base() {
  return "http://127.0.0.1:" + std::to_string(qv::testing::refused_port());
}

}  // namespace qv::gateway::testing
