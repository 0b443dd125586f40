#include "shell/ipc_router.h"

#include <nlohmann/json.hpp>

#include <sodium.h>

#include "shell/app_origin.h"
#include "shell/permissions.h"
#include "shell/plugin.h"
#include "support/logging.h"

namespace qv::shell {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::shell::ipc";
constexpr std::string_view kPluginPrefix = "plugin:";

struct Parsed {
  std::string cmd;
  std::string args;
  std::string token;
};

Result<Parsed> parse(std::string_view text) {
  const auto root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object() || !root.contains("cmd") || !root["cmd"].is_string() ||
      !root.contains("token") || !root["token"].is_string()) {
    return err("invalid IPC message: expected an object with cmd and token");
  }
  const auto args = root.value("args", nlohmann::json::object());
  if (!args.is_object()) {
    return err("invalid IPC message: args must be an object");
  }
  return Parsed{root["cmd"].get<std::string>(), args.dump(), root["token"].get<std::string>()};
}

bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

IpcRouter::IpcRouter(std::string launch_token, const PermissionSets& permissions,
                     const PluginRegistry& plugins, InvokeHandler invoke)
    : m_token(std::move(launch_token)),
      m_permissions(permissions),
      m_plugins(plugins),
      m_invoke(std::move(invoke)) {}

bool IpcRouter::admitted(std::string_view token, std::string_view document_uri) const {
  const bool own_page = document_uri.starts_with(kAppOrigin) &&
                        document_uri.size() > kAppOrigin.size() &&
                        document_uri[kAppOrigin.size()] == '/';
  return own_page && same_secret(token, m_token);
}

void IpcRouter::route(const IpcMessage& message, Reply reply) const {
  auto parsed = parse(message.text);
  if (!parsed) {
    reply.reject(std::move(parsed).error());
    return;
  }
  if (!admitted(parsed.value().token, message.document_uri)) {
    log::warn(kLogTarget, "refused a call from outside the application's page",
              {{"window", message.window_label}, {"uri", message.document_uri}});
    reply.reject(std::string(kRefusedCaller));
    return;
  }
  CommandCall call{std::move(parsed.value().cmd), std::move(parsed.value().args),
                   message.window_label, message.page};
  if (call.name.starts_with(kPluginPrefix)) {
    route_plugin(call, std::move(reply));
  } else if (m_invoke) {
    m_invoke(std::move(call), std::move(reply));
  } else {
    reply.reject(command_not_found(call.name));
  }
}

void IpcRouter::route_plugin(const CommandCall& call, Reply reply) const {
  const auto spec = std::string_view(call.name).substr(kPluginPrefix.size());
  const auto bar = spec.find('|');
  if (bar == std::string_view::npos) {
    reply.reject(command_not_found(call.name));
    return;
  }
  const auto plugin_name = spec.substr(0, bar);
  const auto command = spec.substr(bar + 1);
  if (!m_permissions.allows(call.window_label, plugin_name, command)) {
    reply.reject("Command " + call.name + " is not allowed in window \"" + call.window_label +
                 "\"");
    return;
  }
  auto* plugin = m_plugins.find(plugin_name);
  if (plugin == nullptr) {
    reply.reject(command_not_found(call.name));
    return;
  }
  plugin->invoke(call, command, std::move(reply));
}

}  // namespace qv::shell
