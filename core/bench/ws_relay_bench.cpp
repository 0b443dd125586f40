// Gateway frames relayed by the client into a page channel sink, from the fake gateway over
// loopback: the rate for small streamed tokens, and the time one 1 MiB frame takes.

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "common/fake_gateway.h"
#include "ws_client/ws_client_handle.h"
#include "ws_client/ws_event.h"

namespace {

using namespace std::chrono_literals;

/// A sink that only counts and notes when the first frame after a mark and the latest frame
/// arrived, so the figures are the client's own.
struct CountingSink {
  using Clock = std::chrono::steady_clock;

  std::atomic<std::uint64_t> count{0};
  std::atomic<std::uint64_t> mark{0};
  std::atomic<Clock::rep> first_at{0};
  std::atomic<Clock::rep> last_at{0};
  std::atomic<std::uint64_t> target{0};

  qv::ChannelSink sink() {
    return [this](std::string_view /*event*/) {
      const auto now = Clock::now().time_since_epoch().count();
      if (count.load(std::memory_order_relaxed) == mark.load(std::memory_order_relaxed)) {
        first_at.store(now, std::memory_order_relaxed);
      }
      last_at.store(now, std::memory_order_relaxed);
      // Waking the waiter only at its target keeps system calls off the relaying thread.
      if (count.fetch_add(1, std::memory_order_release) + 1 >= target.load()) {
        count.notify_one();
      }
      return true;
    };
  }

  /// Seconds from the first frame after the mark to the latest one.
  double seconds_since_mark() const {
    return std::chrono::duration<double>(Clock::duration(last_at.load() - first_at.load())).count();
  }

  void wait_for(std::uint64_t until) {
    target = until;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (auto seen = count.load(std::memory_order_acquire); seen < until;
         seen = count.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() > deadline) {
        throw std::runtime_error("frames did not arrive");
      }
      count.wait(seen, std::memory_order_acquire);
    }
  }
};

/// One client connected to a fake gateway, past its hello.
struct Link {
  qv::testing::FakeGateway gateway;
  CountingSink counter;
  qv::ws::WsClientHandle handle;

  Link() {
    qv::ws::WsConnectOpts opts;
    opts.url = gateway.ws_url();
    opts.token = "bench-token";
    opts.device_id = "bench";
    opts.platform = "linux";
    opts.client_version = "0.0.0";
    handle = qv::ws::start_ws_client(std::move(opts), {}, counter.sink());
    counter.wait_for(3);  // connecting, connected, hello_ack
  }
};

// About 100 bytes on the wire once the gateway has numbered it.
const nlohmann::json kStreamToken = {
    {"type", "stream_token"},
    {"data", {{"conversationId", "c-1"}, {"token", std::string(36, 't')}}}};

void BM_RelaySmallFrames(benchmark::State& state) {
  Link link;
  const auto batch = static_cast<int>(state.range(0));
  std::uint64_t expected = link.counter.count.load();
  double relaying = 0;
  for (auto _ : state) {
    link.counter.mark = expected;
    expected += static_cast<std::uint64_t>(batch);
    link.gateway.send(kStreamToken, batch);
    link.counter.wait_for(expected);
    relaying += link.counter.seconds_since_mark();
  }
  // From the sink's first frame of a batch to its last: the gateway's HTTP control request
  // and its own sending start left out.
  state.counters["sink_frames_per_second"] =
      static_cast<double>(state.iterations() * (batch - 1)) / relaying;
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_RelaySmallFrames)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayOneMebibyteFrame(benchmark::State& state) {
  Link link;
  const nlohmann::json frame = {{"type", "file"}, {"data", std::string(1 << 20, 'x')}};
  std::uint64_t expected = link.counter.count.load();
  for (auto _ : state) {
    link.gateway.send(frame);
    link.counter.wait_for(++expected);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_RelayOneMebibyteFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's own share of the 1 MiB frame's time: parsing it and writing the relay event.
void BM_MessageEventOneMebibyte(benchmark::State& state) {
  const std::string frame =
      nlohmann::json{{"type", "file"}, {"data", std::string(1 << 20, 'x')}}.dump();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::ws::message_event(frame));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_MessageEventOneMebibyte)->Unit(benchmark::kMillisecond);

}  // namespace
