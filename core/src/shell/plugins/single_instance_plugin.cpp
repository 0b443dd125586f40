/*
 * Passes later launches on to the hand_over callback together with the window host. The
 * constructor subscribes with a captured this and nothing unsubscribes, so the plugin must outlive
 * the deliveries.
 */
#include "shell/plugins/launch_plugins.h"

namespace qv::shell {
namespace {

class SingleInstancePlugin final : public Plugin {
 public:
  SingleInstancePlugin(LaunchEvents& launches, HandOver hand_over)
      : m_hand_over(std::move(hand_over)) {
    launches.subscribe([this](const Launch& launch) {
      // The process's own launch is ignored, and so is a later one that arrives before setup has
      // set m_windows.
      if (launch.later && m_windows != nullptr) {
        m_hand_over(*m_windows, launch);
      }
    });
  }

  std::string_view name() const override { return "single-instance"; }

  Result<Ok> setup(ShellServices& services) override {
    m_windows = &services.windows;
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view /*command*/, Reply reply) override {
    // The plugin has no commands, so every call is refused.
    reply.reject(command_not_found(call.name));
  }

 private:
  HandOver m_hand_over;
  WindowHost* m_windows = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> make_single_instance_plugin(LaunchEvents& launches, HandOver hand_over) {
  return std::make_unique<SingleInstancePlugin>(launches, std::move(hand_over));
}

}  // namespace qv::shell
