/*
 * Keeps the URLs of the process's own launch for pages that ask and sends those of later launches
 * out as events. The constructor subscribes with a captured this and nothing unsubscribes, so the
 * plugin must live as long as launches are delivered.
 */
#include <nlohmann/json.hpp>

#include "shell/event_bus.h"
#include "shell/plugins/launch_plugins.h"

namespace qv::shell {
namespace {

class DeepLinkPlugin final : public Plugin {
 public:
  explicit DeepLinkPlugin(LaunchEvents& launches) {
    launches.subscribe([this](const Launch& launch) { on_launch(launch); });
  }

  std::string_view name() const override { return "deep-link"; }

  Result<Ok> setup(ShellServices& services) override {
    m_events = &services.events;
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command != "get_current") {
      reply.reject(command_not_found(call.name));
      return;
    }
    reply.resolve(m_current.empty() ? "null" : nlohmann::json(m_current).dump());
  }

 private:
  void on_launch(const Launch& launch) {
    if (!launch.later) {
      // Later launches never change this list, so get_current keeps answering with the first
      // launch's URLs.
      m_current = launch.urls;
    } else if (!launch.urls.empty() && m_events != nullptr) {
      m_events->emit(kOpenUrlEvent, launch.urls);
    }
  }

  EventBus* m_events = nullptr;
  std::vector<std::string> m_current;
};

}  // namespace

std::unique_ptr<Plugin> make_deep_link_plugin(LaunchEvents& launches) {
  return std::make_unique<DeepLinkPlugin>(launches);
}

}  // namespace qv::shell
