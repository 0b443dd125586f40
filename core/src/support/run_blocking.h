#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <type_traits>
#include <utility>

namespace qv {

/// A job run_blocking takes: a named object (an lvalue, which it moves from), or a temporary
/// that owns nothing (a lambda without captures, or capturing references only).
///
/// g++ 12 destroys twice a closure or braced temporary built inside a co_await expression, so a
/// lambda owning a string, written inline in `co_await run_blocking(...)`, frees that string
/// twice. The constraint turns that mistake into a compile error; write instead
///   auto job = [text = std::move(text)] { ... };
///   co_await run_blocking(executor, job);
template <class Job>
concept BlockingJob =
    std::is_lvalue_reference_v<Job> || std::is_trivially_destructible_v<std::remove_cvref_t<Job>>;

namespace detail {
template <class Function>
auto spawn_blocking(const boost::asio::any_io_executor& blocking, Function function)
    -> boost::asio::awaitable<std::invoke_result_t<Function&>> {
  using R = std::invoke_result_t<Function&>;
  return boost::asio::co_spawn(
      blocking,
      [function = std::move(function)]() mutable -> boost::asio::awaitable<R> {
        co_return function();
      },
      boost::asio::use_awaitable);
}
}  // namespace detail

/// Runs job on the blocking executor and resumes the awaiting coroutine on its own executor with
/// the result; an exception thrown by job is rethrown there. The result type must be
/// default-constructible (wrap it in std::optional otherwise). A named job is moved from.
template <class Job>
auto run_blocking(const boost::asio::any_io_executor& blocking, Job& job) {
  return detail::spawn_blocking(blocking, std::remove_const_t<Job>(std::move(job)));
}

/// The same for a temporary job, which must own nothing (see BlockingJob).
template <class Job>
requires(!std::is_lvalue_reference_v<Job>) &&
    BlockingJob<Job> auto run_blocking(const boost::asio::any_io_executor& blocking, Job&& job) {
  return detail::spawn_blocking(blocking, Job(std::forward<Job>(job)));
}

}  // namespace qv
