/*
 * Implements two built-in plugins: one answers queries about the application's identity from its
 * configuration, the other lets a page emit events on the EventBus. Commands are told apart by
 * name, successful replies are JSON text, and an unknown command is rejected under the call's full
 * name.
 */
#include "shell/core_plugins.h"

#include <nlohmann/json.hpp>

#include "shell/app_config.h"
#include "shell/context.h"
#include "shell/event_bus.h"

namespace qv::shell {
namespace {

using nlohmann::json;

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  Result<Ok> setup(ShellServices& services) override {
    // Must run before invoke, which dereferences m_config unchecked. The pointer refers into the
    // context, which has to outlive the plugin.
    m_config = &services.context.config;
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command == "version") {
      // Dumping through json adds the quotes and escapes: version 1.2 is sent as "1.2", quotes
      // included.
      reply.resolve(json(m_config->version).dump());
    } else if (command == "name") {
      reply.resolve(json(m_config->product_name).dump());
    } else if (command == "identifier") {
      reply.resolve(json(m_config->identifier).dump());
    } else {
      reply.reject(command_not_found(call.name));
    }
  }

 private:
  const AppConfig* m_config = nullptr;
};

class EventPlugin final : public Plugin {
 public:
  explicit EventPlugin(EventBus& events) : m_events(events) {}

  std::string_view name() const override { return "event"; }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    const auto args = json::parse(call.args_json, nullptr, false);
    const auto event = args.value("event", "");
    if (command != "emit" && command != "emit_to") {
      reply.reject(command_not_found(call.name));
      return;
    }
    if (!valid_event_name(event)) {
      reply.reject("invalid event name \"" + event + "\": use letters, digits and - / : _ only");
      return;
    }
    // An event sent without a payload reaches listeners with null.
    const auto payload = args.value("payload", json());
    // A broadcast resolves even if no page took it, since the count is ignored; a targeted event
    // that is not delivered is rejected.
    if (command == "emit") {
      m_events.emit(event, payload);
    } else if (!m_events.emit_to(args.value("label", ""), event, payload)) {
      reply.reject("no window labelled \"" + args.value("label", "") + "\"");
      return;
    }
    reply.resolve("null");
  }

 private:
  // Not owned: the bus must outlive the plugin.
  EventBus& m_events;
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() {
  return std::make_unique<AppPlugin>();
}

std::unique_ptr<Plugin> make_event_plugin(EventBus& events) {
  return std::make_unique<EventPlugin>(events);
}

}  // namespace qv::shell
