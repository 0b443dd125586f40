/*
 * Times hashing, log writing and passing values between threads, each on its own. The log
 * benchmarks give the logger a sink that counts or drops the line, so no file or terminal output
 * enters the figures. The channel benchmark fills a channel from the benchmark thread while a
 * coroutine on a one-worker runtime drains it; closing the channel ends the batch and a future
 * returns the count.
 */
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <string>

#include <benchmark/benchmark.h>

#include "support/logging.h"
#include "support/runtime.h"
#include "support/sha256.h"
#include "support/unbounded_channel.h"

namespace {

void BM_Sha256Hex(benchmark::State& state) {
  const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::sha256_hex(data));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256Hex)->Arg(64)->Arg(1 << 20);

void BM_LogRecord(benchmark::State& state) {
  std::size_t bytes = 0;
  qv::log::JsonLogger logger(*qv::log::LogFilter::parse("info"),
                             [&bytes](std::string_view line) { bytes += line.size(); });
  for (auto _ : state) {
    logger.write(qv::log::Level::Info, "quorvantel_desktop::ws_client", "frame relayed",
                 {{"bytes", 100}, {"generation", 3}});
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LogRecord);

void BM_LogFilteredOut(benchmark::State& state) {
  // A Debug record under a "warn" filter shows what a disabled log call costs.
  qv::log::JsonLogger logger(*qv::log::LogFilter::parse("warn"), [](std::string_view) {});
  for (auto _ : state) {
    logger.write(qv::log::Level::Debug, "quorvantel_desktop::ws_client", "frame relayed", {});
  }
}
BENCHMARK(BM_LogFilteredOut);

// Values sent from one thread and received by a coroutine on the runtime.
void BM_ChannelThroughput(benchmark::State& state) {
  qv::Runtime runtime({.workers = 1, .blocking_threads = 1});
  constexpr int kBatch = 10'000;
  for (auto _ : state) {
    // Closing ends a channel's use, so each batch gets a new one.
    qv::UnboundedChannel<int> channel;
    auto drained = boost::asio::co_spawn(
        runtime.executor(),
        [&]() -> boost::asio::awaitable<int> {
          int count = 0;
          while (co_await channel.receive()) {
            ++count;
          }
          co_return count;
        },
        boost::asio::use_future);
    for (int i = 0; i < kBatch; ++i) {
      channel.send(i);
    }
    channel.close();
    // The coroutine holds the channel by reference, so waiting here also keeps the channel alive
    // until draining ends.
    benchmark::DoNotOptimize(drained.get());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}
BENCHMARK(BM_ChannelThroughput);

}  // namespace
