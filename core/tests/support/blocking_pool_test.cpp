#include "support/blocking_pool.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_blocking.h"

namespace qv {
namespace {

namespace asio = boost::asio;

// Jobs that wait for the test to let them finish, so the pool's threads stay taken.
class HeldJobs {
 public:
  explicit HeldJobs(BlockingPool& pool) : m_pool(pool) {}
  ~HeldJobs() { release(); }
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // Posts a job and waits until it runs.
  void hold_one() {
    std::promise<void> started;
    auto running = started.get_future();
    asio::post(m_pool.get_executor(), [&started, gate = m_gate] {
      started.set_value();
      gate.wait();
    });
    running.wait();
  }
  void release() {
    if (!m_released) {
      m_open.set_value();
      m_released = true;
    }
  }

 private:
  BlockingPool& m_pool;
  std::promise<void> m_open;
  std::shared_future<void> m_gate = m_open.get_future().share();
  bool m_released = false;
};

TEST(BlockingPool, StartsAThreadOnlyWhenEveryThreadHasAJobUpToItsLimit) {
  BlockingPool pool(3);
  EXPECT_EQ(pool.thread_count(), 0U);
  HeldJobs held(pool);
  for (std::size_t taken = 1; taken <= 3; ++taken) {
    held.hold_one();
    EXPECT_EQ(pool.thread_count(), taken);
  }
  // A fourth job waits for a thread instead of starting one.
  std::promise<void> fourth;
  asio::post(pool.get_executor(), [&fourth] { fourth.set_value(); });
  EXPECT_EQ(pool.thread_count(), 3U);
  held.release();
  fourth.get_future().wait();
  EXPECT_EQ(pool.thread_count(), 3U);
}

TEST(BlockingPool, JobsOneAfterAnotherReuseACoupleOfThreads) {
  // A finished job is counted out just after its caller hears of it, so one more may be counted,
  // and on a loaded machine a thread may not be scheduled again before the next job is posted:
  // what must hold is that fifty jobs in a row reuse a couple of threads.
  BlockingPool pool(16);
  for (int i = 0; i < 50; ++i) {
    std::promise<void> done;
    asio::post(pool.get_executor(), [&done] { done.set_value(); });
    done.get_future().wait();
  }
  EXPECT_LE(pool.thread_count(), 3U);
}

// g++ 12 destroys twice a lambda that owns memory when it is written inside the co_await: the
// helper only takes such a job by name, and runs it once on the pool (ASan reports a double free).
template <class Job>
concept Accepted = requires(Job&& job) {
  run_blocking(std::declval<const asio::any_io_executor&>(), std::forward<Job>(job));
};
using OwningJob = decltype([text = std::string("owned")] { return text.size(); });
using OwningNothingJob = decltype([] { return 1; });
static_assert(Accepted<OwningJob&>);
static_assert(!Accepted<OwningJob>, "a temporary owning memory must not compile");
static_assert(Accepted<OwningNothingJob>);

TEST(RunBlocking, RunsANamedJobOwningMemoryOnceOnThePoolAndResumesTheCaller) {
  BlockingPool pool(2);
  asio::io_context io;
  const auto caller = std::this_thread::get_id();
  auto task = [&]() -> asio::awaitable<std::vector<std::string>> {
    std::vector<std::string> seen;
    auto job = [text = std::string(300, 'x'), caller] {
      return std::this_thread::get_id() != caller ? text : std::string("ran on the caller");
    };
    seen.push_back(co_await run_blocking(pool.get_executor(), job));
    seen.push_back(std::this_thread::get_id() == caller ? "resumed on the caller" : "elsewhere");
    auto failing = [reason = std::string("disk gone")]() -> int {
      throw std::runtime_error(reason);
    };
    try {
      co_await run_blocking(pool.get_executor(), failing);
    } catch (const std::runtime_error& e) {
      seen.emplace_back(e.what());
    }
    co_return seen;
  };
  auto result = asio::co_spawn(io, task(), asio::use_future);
  io.run();
  EXPECT_EQ(result.get(), (std::vector<std::string>{std::string(300, 'x'), "resumed on the caller",
                                                    "disk gone"}));
}

}  // namespace
}  // namespace qv
