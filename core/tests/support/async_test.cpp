/*
 * Exercises the coroutine lock, the channel, the blocking-job runner and the hand-over to the GLib
 * main loop. Tests about contention use a Runtime with several threads and wait on futures. Tests
 * about exact ordering use an io_context that the test thread drives by itself: poll() brings each
 * coroutine to the point where it must wait, the test then changes something, and run() lets the
 * rest finish.
 */
#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "support/async_rw_lock.h"
#include "support/main_thread.h"
#include "support/runtime.h"
#include "support/unbounded_channel.h"

namespace qv {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Runs a coroutine on the runtime and waits for its result on the test thread.
template <class T>
T run(Runtime& runtime, asio::awaitable<T> task) {
  // The future also carries exceptions, so one thrown in the task is thrown again here. As get()
  // blocks, this must be called from a thread that the runtime does not need.
  return asio::co_spawn(runtime.executor(), std::move(task), asio::use_future).get();
}

// Lets other coroutines run before this one goes on.
asio::awaitable<void> suspend() {
  // Posting puts the rest of the coroutine at the back of the executor's queue; with several
  // workers it may go on in another thread.
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

TEST(AsyncMutex, ManyWaitersAcrossThreadsNeverOverlap) {
  Runtime runtime({.workers = 4, .blocking_threads = 2});
  AsyncMutex<int> counter(0);
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  constexpr int kTasks = 200;
  std::vector<std::future<void>> done;
  for (int i = 0; i < kTasks; ++i) {
    done.push_back(asio::co_spawn(
        runtime.executor(),
        [&]() -> asio::awaitable<void> {
          auto guard = co_await counter.lock();
          // fetch_add returns the count before the addition, so anything but 0 means that another
          // task is inside the lock at the same time.
          if (inside.fetch_add(1) != 0) {
            overlaps.fetch_add(1);
          }
          co_await suspend();  // hold the lock across a suspension
          ++*guard;
          // Counted out while the guard is still held; it is released only at the end of the
          // scope, so the next holder finds 0.
          inside.fetch_sub(1);
        },
        asio::use_future));
  }
  for (auto& f : done) {
    f.get();
  }
  EXPECT_EQ(overlaps.load(), 0);
  // The plain int is increased without atomics, so a lost update would leave it below 200. That
  // try_lock succeeds shows that every guard was released.
  EXPECT_EQ(*counter.try_lock().value(), kTasks);
}

// The tests below run their coroutines on a context of their own that the test thread drives:
// once poll() returns, every coroutine that could go on has, and the rest wait.
bool is_ready(const std::future<std::string>& result) {
  return result.wait_for(0s) == std::future_status::ready;
}

TEST(AsyncRwLock, ReadersShareAndAWaitingWriterHoldsBackLaterReaders) {
  asio::io_context io;
  AsyncRwLock<std::string> lock("start");
  auto first_reader = lock.try_read();
  ASSERT_TRUE(first_reader.has_value());
  // This second guard is a temporary and is gone after the statement, which leaves first_reader as
  // the only holder.
  EXPECT_TRUE(lock.try_read().has_value()) << "readers share";
  EXPECT_FALSE(lock.try_write().has_value());

  auto writer = asio::co_spawn(
      io,
      [&]() -> asio::awaitable<std::string> {
        auto guard = co_await lock.write();
        *guard = "written";
        co_return "wrote";
      },
      asio::use_future);
  // Brings the writer into the queue. It cannot go further while first_reader holds the lock.
  io.poll();
  EXPECT_FALSE(is_ready(writer));
  EXPECT_FALSE(lock.try_read().has_value()) << "a queued writer holds back new readers";
  auto late_reader = asio::co_spawn(
      io, [&]() -> asio::awaitable<std::string> { co_return *co_await lock.read(); },
      asio::use_future);
  io.poll();
  EXPECT_FALSE(is_ready(late_reader));
  // Releases the last reader, so the writer goes first and the late reader after it. Reading
  // "written" instead of "start" proves that order.
  first_reader.reset();
  io.run();
  EXPECT_EQ(writer.get(), "wrote");
  EXPECT_EQ(late_reader.get(), "written");
}

TEST(AsyncRwLock, CancelledWaitLeavesTheQueueAndUnblocksReadersBehindIt) {
  asio::io_context io;
  AsyncRwLock<int> lock(0);
  auto reader = lock.try_read();
  asio::cancellation_signal cancel_writer;
  std::promise<std::string> writer_outcome;
  // Kept in a named variable because the coroutine reaches the lock through the lambda's captures,
  // so the lambda has to outlive it.
  auto write_once = [&]() -> asio::awaitable<void> { auto guard = co_await lock.write(); };
  asio::co_spawn(
      io, write_once(),
      asio::bind_cancellation_slot(cancel_writer.slot(), [&](const std::exception_ptr& e) {
        try {
          if (e) {
            std::rethrow_exception(e);
          }
          writer_outcome.set_value("acquired");
        } catch (const boost::system::system_error& error) {
          writer_outcome.set_value(error.code() == asio::error::operation_aborted ? "aborted"
                                                                                  : error.what());
        }
      }));
  io.poll();
  ASSERT_FALSE(lock.try_read().has_value()) << "the writer is queued";
  auto queued_reader = asio::co_spawn(
      io, [&]() -> asio::awaitable<int> { co_return *co_await lock.read(); }, asio::use_future);
  io.poll();
  // The first reader still holds the lock here, so only the writer's place in the queue keeps the
  // second reader waiting.
  cancel_writer.emit(asio::cancellation_type::terminal);
  io.run();
  EXPECT_EQ(writer_outcome.get_future().get(), "aborted");
  EXPECT_EQ(queued_reader.get(), 0) << "the reader queued behind the cancelled writer proceeds";
  // With both readers gone, a leftover queue entry or hold of the cancelled writer would be the
  // only thing to refuse a new writer.
  reader.reset();
  EXPECT_TRUE(lock.try_write().has_value()) << "the cancelled writer holds nothing";
}

TEST(UnboundedChannel, KeepsOrderFromManySendersAndDrainsAfterClose) {
  Runtime runtime({.workers = 3, .blocking_threads = 1});
  UnboundedChannel<std::pair<int, int>> channel;
  auto received = asio::co_spawn(
      runtime.executor(),
      [&]() -> asio::awaitable<std::map<int, std::vector<int>>> {
        std::map<int, std::vector<int>> by_sender;
        // An empty result ends the loop; it comes once the channel is closed and the values
        // already in it have been taken.
        while (auto item = co_await channel.receive()) {
          by_sender[item->first].push_back(item->second);
        }
        co_return by_sender;
      },
      asio::use_future);
  std::vector<std::thread> senders;
  for (int s = 0; s < 4; ++s) {
    senders.emplace_back([&channel, s] {
      for (int i = 0; i < 1000; ++i) {
        channel.send({s, i});
      }
    });
  }
  // All senders must finish before close(), since a later send would be refused and its value
  // missing from the count.
  for (auto& t : senders) {
    t.join();
  }
  channel.close();
  EXPECT_FALSE(channel.send({9, 9})) << "closed channels refuse values";
  const auto by_sender = received.get();
  ASSERT_EQ(by_sender.size(), 4U);
  for (const auto& [sender, values] : by_sender) {
    ASSERT_EQ(values.size(), 1000U) << sender;
    // Values of different senders may mix in any way; only the numbers 0 to 999 of one sender must
    // arrive in order.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "per-sender order kept";
  }
}

TEST(UnboundedChannel, CloseWakesEveryWaitingReceiver) {
  asio::io_context io;
  UnboundedChannel<int> channel;
  std::vector<std::future<std::optional<int>>> receivers;
  for (int i = 0; i < 5; ++i) {
    receivers.push_back(asio::co_spawn(io, channel.receive(), asio::use_future));
  }
  io.poll();  // all five wait
  // One value for five waiting receivers: one gets the 7, and the other four must be woken by
  // close() with an empty result.
  channel.send(7);
  channel.close();
  io.run();
  int values = 0;
  int ends = 0;
  for (auto& r : receivers) {
    (r.get() ? values : ends)++;
  }
  EXPECT_EQ(values, 1);
  EXPECT_EQ(ends, 4);
}

TEST(UnboundedChannel, CancelledReceiveLosesNoValue) {
  asio::io_context io;
  UnboundedChannel<int> channel;
  asio::cancellation_signal cancel;
  std::promise<bool> aborted;
  asio::co_spawn(
      io, channel.receive(),
      asio::bind_cancellation_slot(cancel.slot(), [&](const std::exception_ptr& e, auto) {
        aborted.set_value(e != nullptr);
      }));
  io.poll();  // the receive waits
  cancel.emit(asio::cancellation_type::terminal);
  io.run();
  EXPECT_TRUE(aborted.get_future().get());
  // Sent after the cancellation: the value must stay in the channel instead of going to the
  // receiver that gave up.
  channel.send(1);
  EXPECT_EQ(channel.try_receive(), 1);
}

TEST(Runtime, RunBlockingReturnsValuesAndRethrowsOnTheCaller) {
  Runtime runtime({.workers = 2, .blocking_threads = 2});
  const auto caller = std::this_thread::get_id();
  // The job gives 42 only if it runs off the test thread, and -1 otherwise, so one comparison
  // checks both the value and the place.
  EXPECT_EQ(run(runtime, runtime.run_blocking(
                             [&] { return std::this_thread::get_id() != caller ? 42 : -1; })),
            42);
  // Named so that it outlives the coroutine, which reaches runtime through the lambda's captures.
  auto failing = [&]() -> asio::awaitable<std::string> {
    try {
      co_await runtime.run_blocking([]() -> int { throw std::runtime_error("disk gone"); });
    } catch (const std::exception& e) {
      co_return e.what();
    }
    co_return "no error";
  };
  EXPECT_EQ(run(runtime, failing()), "disk gone");
}

TEST(PostToMain, RunsOnTheMainLoopInPostedOrderFromAnyThread) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      post_to_main([&order, i] { order.push_back(i); });
    }
    // Posted last, so in posted order it runs after the hundred numbers; if it ran earlier, some
    // of them would be missing.
    post_to_main([loop] { g_main_loop_quit(loop); });
  });
  // Runs the callbacks on the test thread, the only one to touch order, so the vector needs no
  // lock.
  g_main_loop_run(loop);
  worker.join();
  g_main_loop_unref(loop);
  std::vector<int> expected(100);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace qv
