// The port scan with every candidate port closed (goal: 50 ms) and with six development
// servers (goal: 1 s), and Expo log lines through a pump (goal: 50,000 lines a second).
// The work runs on the runtime's threads, so the figures are wall-clock time.
// Run: build/dev/core/bench/qv_bench --benchmark_filter='Scan|Pump' (QV_FIXTURES set to
// core/tests/fixtures for the servers).

#include <boost/asio/readable_pipe.hpp>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "common/async_run.h"
#include "mobile_preview/log_pump.h"
#include "platform/local_port.h"
#include "preview/dev_servers.h"
#include "preview/port_scan.h"
#include "support/fd_write.h"

namespace {

using qv::Runtime;

// Both scan benchmarks go through here. One tunnel state serves every iteration, and run_task
// hands back the finished result, so an iteration covers a whole scan.
void scan(benchmark::State& state, Runtime& runtime) {
  auto tunnels = std::make_shared<qv::PreviewTunnelState>();
  for (auto _ : state) {
    auto result = qv::testing::run_task(
        runtime, qv::preview::scan_preview_ports(tunnels, runtime.blocking_executor()));
    benchmark::DoNotOptimize(result);
    // The counter is overwritten on each pass, so the figure printed is the last scan's number of
    // ports, not a sum.
    state.counters["reported"] = static_cast<double>(result["ports"].size());
  }
}

void BM_ScanAllPortsClosed(benchmark::State& state) {
  // A port that someone else holds would answer the scan and spoil the all-closed case, so the
  // benchmark gives up before its timed loop starts.
  for (const auto port : qv::preview::kScanCandidatePorts) {
    if (!qv::platform::is_local_port_free(port)) {
      state.SkipWithError("a candidate port is held on this machine");
      return;
    }
  }
  Runtime runtime;
  scan(state, runtime);
}
BENCHMARK(BM_ScanAllPortsClosed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanSixServers(benchmark::State& state) {
  const std::vector<std::string> servers = {"3000=next",  "4200=vite",        "5173=plain",
                                            "8080=empty", "8000=unavailable", "9000=plain"};
  for (const auto& spec : servers) {
    // stoi stops at the first character that is not a digit, so "3000=next" yields port 3000.
    if (!qv::platform::is_local_port_free(static_cast<std::uint16_t>(std::stoi(spec)))) {
      state.SkipWithError("a server port is held on this machine");
      return;
    }
  }
  Runtime runtime;
  // Started outside the timed loop, and declared after the runtime so that the servers are
  // destroyed before the runtime they were given.
  const qv::testing::DevServers running(runtime, servers);
  scan(state, runtime);
}
BENCHMARK(BM_ScanSixServers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PumpLines(benchmark::State& state) {
  constexpr int kLines = 100'000;
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    text += "› Metro waiting on exp://127.0.0.1:19006 line " + std::to_string(i) + "\n";
  }
  Runtime runtime;
  auto logs = std::make_shared<qv::AsyncMutex<qv::mobile_preview::RecentLogBuffer>>();
  for (auto _ : state) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    // The text is about 5 MB, far more than a pipe holds, so writing it on this thread before the
    // pump reads would block forever. Closing the write end gives the reader its end of file.
    std::thread writer([fd = fds[1], &text] {
      (void)qv::write_all(fd, text);
      ::close(fd);
    });
    // The pipe object takes over the read end and moves into the pump, so only the write end is
    // closed by hand.
    boost::asio::readable_pipe pipe(runtime.executor(), fds[0]);
    qv::testing::run_task(runtime, qv::mobile_preview::pump_expo_log(
                                       [](std::string_view, const nlohmann::ordered_json& event) {
                                         // Serialising each event is part of the measured cost.
                                         benchmark::DoNotOptimize(event.dump());
                                       },
                                       "/work/app", std::move(pipe), logs, "stdout"));
    // The writer borrows the text and must be joined before its thread object is destroyed.
    writer.join();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PumpLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
