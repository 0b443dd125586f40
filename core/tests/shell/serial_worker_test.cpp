#include "shell/serial_worker.h"

#include <atomic>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/blocking_pool.h"

namespace qv::shell {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInPostedOrderOnThePool) {
  BlockingPool pool(4);
  SerialWorker worker(pool.get_executor(), SerialWorker::Leftovers::run);
  constexpr int kJobs = 300;
  std::vector<int> order;  // unguarded on purpose: jobs that overlapped could tear it
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> on_caller{0};
  const auto caller = std::this_thread::get_id();
  std::promise<void> last;
  for (int i = 0; i < kJobs; ++i) {
    worker.post([&, i] {
      overlaps += inside.fetch_add(1) != 0 ? 1 : 0;
      on_caller += std::this_thread::get_id() == caller ? 1 : 0;
      order.push_back(i);
      inside.fetch_sub(1);
      if (i == kJobs - 1) {
        last.set_value();
      }
    });
  }
  last.get_future().wait();
  std::vector<int> expected(kJobs);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(on_caller, 0);
}

// When the app quits the pool stops first, dropping the worker's queued turn; the worker then
// decides what becomes of the jobs that never ran.
TEST(SerialWorker, JobsLeftWhenThePoolHasStoppedRunOrAreDroppedAsAsked) {
  struct Case {
    SerialWorker::Leftovers leftovers;
    std::vector<int> ran;
  };
  for (const auto& [leftovers, ran] :
       {Case{SerialWorker::Leftovers::run, {0, 1, 2}}, Case{SerialWorker::Leftovers::drop, {}}}) {
    BlockingPool pool(1);
    pool.stop();
    std::vector<int> order;
    auto captured = std::make_shared<int>(0);
    {
      SerialWorker worker(pool.get_executor(), leftovers);
      for (int i = 0; i < 3; ++i) {
        worker.post([&order, i, captured] { order.push_back(i); });
      }
    }
    EXPECT_EQ(order, ran);
    EXPECT_EQ(captured.use_count(), 1) << "the jobs, run or not, are gone with the worker";
  }
}

}  // namespace
}  // namespace qv::shell
