// The browser commands against Debian's Chromium, headless: how long a session takes to open
// (its goal is under 2 s) and how long one page command takes on an open page (under 50 ms).

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "browser/browser_launch.h"
#include "browser/page_commands.h"
#include "common/temp_dir.h"
#include "support/runtime.h"

namespace {

using qv::ToolExecResult;
namespace browser = qv::browser;

const std::string kFixtures = QV_BROWSER_FIXTURES;

ToolExecResult run(qv::Runtime& runtime, boost::asio::awaitable<ToolExecResult> task) {
  return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
}

// One browser setting: the runtime, the sessions and where profiles go.
struct Bench {
  Bench() {
    locator.chosen_path = kFixtures + "/chromium-no-sandbox";
    locator.temp_dir = dir.path();
  }

  std::string create(const std::string& url) {
    browser::BrowserCreateSessionArgs args;
    args.url = url;
    const auto client = qv::http::make_client(runtime.blocking_executor());
    const auto answer =
        run(runtime, browser::browser_create_session(state, locator, *client, args));
    if (!answer.success) {
      throw std::runtime_error(answer.error.value_or("browser session failed"));
    }
    return answer.result->at("sessionId").get<std::string>();
  }

  qv::testing::TempDir dir;
  browser::BrowserLocator locator;
  qv::Runtime runtime;
  qv::BrowserRuntimeState state;
};

void BM_BrowserCreateSession(benchmark::State& timing) {
  Bench bench;
  for (auto _ : timing) {
    const std::string id = bench.create("about:blank");
    timing.PauseTiming();
    (void)bench.state.close(id);
    timing.ResumeTiming();
  }
}
BENCHMARK(BM_BrowserCreateSession)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BrowserPageCommand(benchmark::State& timing) {
  Bench bench;
  const std::string id = bench.create("file://" + kFixtures + "/form.html");
  // Surveys first, outside the measure, until the page has loaded, as an agent looks before it
  // clicks.
  for (int attempt = 0; attempt < 600; ++attempt) {
    const auto survey = run(bench.runtime, browser::browser_get_elements(bench.state, {id, ""}));
    if (survey.success && !survey.result->at("elements").empty()) {
      break;
    }
  }
  for (auto _ : timing) {
    const auto answer = run(bench.runtime, browser::browser_click(bench.state, {id, "#email"}));
    if (!answer.success) {
      timing.SkipWithError(answer.error.value_or("click failed").c_str());
      break;
    }
  }
}
BENCHMARK(BM_BrowserPageCommand)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace
