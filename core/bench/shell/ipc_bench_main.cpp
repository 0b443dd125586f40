// Whole-program benchmark of the page bridge in a real WebKitGTK window (run under Xvfb with
// run-shell-bench.sh): the round trip of a small command page -> core -> page, and the rate at
// which channel messages written by a native thread reach the page, with the longest stall of
// the main loop while they flow.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include <gio/gio.h>

#include "shell/channel.h"
#include "shell/context.h"
#include "shell/shell.h"
#include "support/json_decoder.h"
#include "support/main_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Ticks every 2 ms on the main loop; the largest gap between ticks is its longest stall.
struct StallMeter {
  Clock::time_point last = Clock::now();
  double worst_ms = 0;

  static gboolean tick(gpointer self) {
    auto& meter = *static_cast<StallMeter*>(self);
    const auto now = Clock::now();
    meter.worst_ms = std::max(meter.worst_ms,
                              std::chrono::duration<double, std::milli>(now - meter.last).count());
    meter.last = now;
    return G_SOURCE_CONTINUE;
  }
};

void flood(const qv::shell::CommandCall& call, const qv::shell::Reply& reply, StallMeter& meter) {
  const auto args = qv::json::to_plain(call.args.document().value());
  auto channel = qv::shell::channel_from_arg(call, args["channel"]);
  if (!channel) {
    reply.reject(channel.error());
    return;
  }
  meter.worst_ms = 0;
  meter.last = Clock::now();
  std::thread([channel = channel.value(), count = args["count"].get<int>(), reply] {
    for (int i = 0; i < count; ++i) {
      channel.send_json("{\"i\":" + std::to_string(i) + "}");
    }
    reply.resolve("null");
  }).detach();
}

void report(const qv::shell::CommandCall& call, const qv::shell::Reply& reply,
            const StallMeter& meter) {
  const auto r = qv::json::to_plain(call.args.document().value());
  if (r.contains("error")) {
    std::printf("benchmark failed in the page: %s\n", r["error"].get<std::string>().c_str());
  } else {
    std::printf("round trip page->core->page: %.1f us (mean of %d calls)\n",
                r["roundTripMs"].get<double>() * 1000, r["rounds"].get<int>());
    std::printf("channel delivery: %.0f messages/s (%d messages in %.3f s, in order: %s)\n",
                r["rate"].get<double>(), r["messages"].get<int>(), r["seconds"].get<double>(),
                r["inOrder"].get<bool>() ? "yes" : "NO");
    std::printf("longest main-loop stall during delivery: %.1f ms\n", meter.worst_ms);
  }
  std::fflush(stdout);
  reply.resolve("null");
  qv::post_to_main([] { g_application_quit(g_application_get_default()); });
}

}  // namespace

int main() {
  auto context =
      qv::shell::build_context(qv::generated::page_assets(), qv::generated::shell_resources());
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return 1;
  }
  StallMeter meter;
  g_timeout_add(2, StallMeter::tick, &meter);
  auto shell = qv::shell::make_shell({});
  shell->set_invoke_handler(
      [&meter](const qv::shell::CommandCall& call, const qv::shell::Reply& reply) {
        if (call.name == "bench_echo") {
          reply.resolve(call.args.document().value().dump());
        } else if (call.name == "bench_flood") {
          flood(call, reply, meter);
        } else if (call.name == "bench_report") {
          report(call, reply, meter);
        } else {
          reply.reject(qv::shell::command_not_found(call.name));
        }
      });
  const auto status = shell->run(std::move(context).value());
  return status ? status.value() : 1;
}
