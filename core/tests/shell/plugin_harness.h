#pragma once

// Runs one shell plugin without a window: the packaged context, an event bus, no windows.

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "common/hang_guard.h"
#include "shell/context.h"
#include "shell/event_bus.h"
#include "shell/packed_assets.h"
#include "shell/plugin.h"
#include "shell/shell.h"
#include "support/blocking_pool.h"

namespace qv::shell::testing {

struct Answer {
  bool ok = false;
  std::string text;  // the JSON value, or the error text
};

class NoWindows final : public WindowHost {
 public:
  Result<Ok> open(const WindowConfig& /*config*/) override { return err("no windows in tests"); }
  bool close(std::string_view /*label*/) override { return false; }
  bool focus(std::string_view /*label*/) override { return false; }
};

class PluginHarness {
 public:
  PluginHarness()
      : m_context(build_context(generated::page_assets(), generated::shell_resources()).value()),
        m_services{m_context, m_events, m_windows} {}

  ShellServices& services() { return m_services; }
  /// Where the plugins under test run their blocking work.
  boost::asio::any_io_executor blocking() { return m_blocking.get_executor(); }

  /// Calls "plugin:<plugin>|<command>" and waits for its answer (given on any thread).
  Answer call(Plugin& plugin, const std::string& command, const nlohmann::json& args,
              const std::string& window = "main") {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    const CommandCall call{"plugin:" + std::string(plugin.name()) + "|" + command, args.dump(),
                           window, nullptr};
    plugin.invoke(call, command, Reply([promise](bool ok, std::string text) {
                    promise->set_value({ok, std::move(text)});
                  }));
    if (answered.wait_for(qv::testing::kHangGuard) != std::future_status::ready) {
      return {false, "no answer"};
    }
    return answered.get();
  }

 private:
  ShellContext m_context;
  EventBus m_events;
  NoWindows m_windows;
  ShellServices m_services;
  BlockingPool m_blocking{4};
};

}  // namespace qv::shell::testing
