#pragma once

// What the browser tests share: running the family's coroutines to their end, the fixtures
// folder, and the answers' shape.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/hang_guard.h"
#include "support/runtime.h"
#include "support/tool_result.h"

namespace qv::browser::testing {

/// Runs task on the runtime and waits for its result, up to the hang guard.
template <class T>
T run(Runtime& runtime, boost::asio::awaitable<T> task) {
  // The future's slot must be default-constructible, which a Result is not.
  auto wrapped = [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  auto answer =
      boost::asio::co_spawn(runtime.executor(), wrapped(std::move(task)), boost::asio::use_future);
  if (answer.wait_for(qv::testing::kHangGuard) != std::future_status::ready) {
    throw std::runtime_error("the browser coroutine hung");
  }
  return *answer.get();
}

/// A file of core/tests/fixtures/browser.
inline std::filesystem::path fixture(const std::string& name) {
  const char* root = std::getenv("QV_FIXTURES");  // NOLINT(concurrency-mt-unsafe)
  return std::filesystem::path(root == nullptr ? "core/tests/fixtures" : root) / "browser" / name;
}

/// The answer's error text, or "ok" for a success: the form every failure case compares.
inline std::string error_of(const ToolExecResult& answer) {
  return answer.success ? "ok" : answer.error.value_or("(failure without a text)");
}

}  // namespace qv::browser::testing
