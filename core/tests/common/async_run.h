#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/hang_guard.h"
#include "support/runtime.h"

namespace qv::testing {

/// Starts a coroutine on the runtime; its result arrives in the future (wrapped, since the
/// future's type must have a default value).
template <class T>
std::future<std::optional<T>> spawn_task(Runtime& runtime, boost::asio::awaitable<T> task) {
  auto wrapped = [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  return boost::asio::co_spawn(runtime.executor(), wrapped(std::move(task)),
                               boost::asio::use_future);
}

inline std::future<void> spawn_task(Runtime& runtime, boost::asio::awaitable<void> task) {
  return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future);
}

/// Runs a coroutine on the runtime and waits for its result.
template <class T>
T run_task(Runtime& runtime, boost::asio::awaitable<T> task) {
  return *spawn_task(runtime, std::move(task)).get();
}

inline void run_task(Runtime& runtime, boost::asio::awaitable<void> task) {
  spawn_task(runtime, std::move(task)).get();
}

/// Waits on a condition, polling; false when it did not hold within the limit.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = kHangGuard) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// True once the process is gone and reaped.
inline bool is_reaped(int pid) {
  std::error_code ignored;
  return !std::filesystem::exists(std::filesystem::path("/proc") / std::to_string(pid), ignored);
}

}  // namespace qv::testing
