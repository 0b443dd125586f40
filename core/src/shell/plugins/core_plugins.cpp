/*
 * Answers the application's identity and relays page events to the event bus. Replies are JSON
 * texts, so strings go through json and dump to be quoted and escaped. The app plugin reads the
 * configuration through a pointer taken in setup, while the event plugin gets its bus at
 * construction; both only borrow these objects, which must outlive them.
 */
#include "shell/plugins/core_plugins.h"

#include <nlohmann/json.hpp>

#include "shell/app_config.h"
#include "shell/context.h"
#include "shell/event_bus.h"
#include "shell/plugin_args.h"

namespace qv::shell {
namespace {

using nlohmann::json;

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  Result<Ok> setup(ShellServices& services) override {
    // Has to happen before the first invoke, which uses the pointer without a check.
    m_config = &services.context.config;
    return Ok{};
  }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    if (command == "version") {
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
    if (command != "emit" && command != "emit_to") {
      reply.reject(command_not_found(call.name));
      return;
    }
    const PluginArgs args(call);
    const auto event = args.required<std::string>("event");
    const auto payload = args.optional<json>("payload");
    // Only emit_to needs a label; emit gets an empty one that counts as a success, so
    // first_failure can check all three results together.
    const auto label = command == "emit_to" ? args.required<std::string>("label")
                                            : Result<std::string>(std::string());
    if (auto failure = first_failure(event, payload, label)) {
      reply.reject(std::move(*failure));
      return;
    }
    // Checked before anything is sent, so a refused name reaches no page.
    if (!valid_event_name(event.value())) {
      reply.reject("invalid event name \"" + event.value() +
                   "\": use letters, digits and - / : _ only");
      return;
    }
    // An event sent without a payload carries JSON null.
    const json& body = payload.value() ? *payload.value() : kNoPayload;
    if (command == "emit") {
      m_events.emit(event.value(), body);
    } else if (!m_events.emit_to(label.value(), event.value(), body)) {
      reply.reject("no window labelled \"" + label.value() + "\"");
      return;
    }
    reply.resolve("null");
  }

 private:
  static inline const json kNoPayload{};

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
