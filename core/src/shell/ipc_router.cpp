/*
 * Checks calls posted by pages and passes them on to native handlers. route is the outer guard
 * against exceptions; route_admitted reads the JSON text, checks where the call came from, and
 * builds a CommandCall. Names starting with "plugin:" go through route_plugin, with its permission
 * check and registry lookup, and the rest go to the invoke handler. Refusals travel back through
 * the same reply as results.
 */
#include "shell/ipc_router.h"

#include <exception>
#include <optional>
#include <tuple>

#include <sodium.h>

#include "shell/app_origin.h"
#include "shell/permissions.h"
#include "shell/plugin.h"
#include "support/exception_text.h"
#include "support/json_decoder.h"
#include "support/logging.h"

namespace qv::shell {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::shell::ipc";
constexpr std::string_view kPluginPrefix = "plugin:";

// The arguments' shape, checked while the envelope is read; the value itself is then moved
// out of the document, never copied (it may carry a secret).
struct ArgsObject {};

}  // namespace
}  // namespace qv::shell

// Placed outside the shell namespace and ahead of Envelope, because the specialisation must be
// declared before decoding an Envelope first needs it.
template <>
struct qv::json::Decode<qv::shell::ArgsObject> {
  static Result<qv::shell::ArgsObject> decode(const Value& value) {
    if (!value.is_object()) {
      return err("args must be an object");
    }
    return qv::shell::ArgsObject{};
  }
};

namespace qv::shell {
namespace {

// What a page posts: {"cmd": ..., "args": {...}, "token": ...}, read once with the typed
// reader, so a key given twice is refused rather than one of them silently winning.
struct Envelope {
  std::string cmd;
  // Optional: a call without args is accepted, and take_args then supplies an empty object.
  std::optional<ArgsObject> args;
  std::string token;
  static constexpr std::string_view json_name = "IpcMessage";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("cmd", &Envelope::cmd), json::field("args", &Envelope::args),
                           json::field("token", &Envelope::token));
  }
};

struct ReadMessage {
  Envelope envelope;
  json::Value args;
};

json::Value take_args(json::Value& document) {
  // get_ref throws if the document is not an object, so read_message calls this only after
  // decoding the envelope from it.
  for (auto& [key, member] : document.get_ref<json::Value::object_t&>()) {
    if (key == "args" && member.is_object()) {
      return std::move(member);
    }
  }
  return json::Value::object();
}

Result<ReadMessage> read_message(std::string_view text) {
  auto document = json::parse(text);
  if (!document) {
    return err("invalid IPC message: " + document.error());
  }
  auto envelope = json::decode<Envelope>(document.value());
  if (!envelope) {
    return err("invalid IPC message: " + envelope.error());
  }
  return ReadMessage{std::move(envelope).value(), take_args(document.value())};
}

bool same_secret(std::string_view a, std::string_view b) {
  // sodium_memcmp reads a.size() bytes from both sides, so the lengths must match first. Its
  // running time does not depend on where the bytes differ.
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
  // The size test guards the index after it. The slash shows that the origin ended there and is
  // not the start of a longer host name.
  const bool own_page = document_uri.starts_with(kAppOrigin) &&
                        document_uri.size() > kAppOrigin.size() &&
                        document_uri[kAppOrigin.size()] == '/';
  return own_page && same_secret(token, m_token);
}

// Called from a GLib signal handler, where an escaping exception would end the process: a
// command that throws is rejected with the exception's text instead.
void IpcRouter::route(const IpcMessage& message, const Reply& reply) const {
  try {
    route_admitted(message, reply);
  } catch (...) {
    auto text = exception_text(std::current_exception());
    log::error(kLogTarget, "command failed", {{"window", message.window_label}, {"error", text}});
    // If the command had already answered before it threw, this rejection is ignored.
    reply.reject(std::move(text));
  }
}

void IpcRouter::route_admitted(const IpcMessage& message, const Reply& reply) const {
  auto parsed = read_message(message.text);
  if (!parsed) {
    reply.reject(std::move(parsed).error());
    return;
  }
  auto& [envelope, args] = parsed.value();
  // This comes before any decision based on cmd, so a refused caller does not learn which commands
  // exist.
  if (!admitted(envelope.token, message.document_uri)) {
    log::warn(kLogTarget, "refused a call from outside the application's page",
              {{"window", message.window_label}, {"uri", message.document_uri}});
    reply.reject(std::string(kRefusedCaller));
    return;
  }
  CommandCall call{std::move(envelope.cmd), std::move(args), message.window_label, message.page};
  if (call.name.starts_with(kPluginPrefix)) {
    route_plugin(call, reply);
  } else if (m_invoke) {
    m_invoke(std::move(call), reply);
  } else {
    reply.reject(command_not_found(call.name));
  }
}

void IpcRouter::route_plugin(const CommandCall& call, const Reply& reply) const {
  // For "plugin:window|title" the prefix takes 7 characters, spec is "window|title", bar is 6, and
  // the parts are "window" and "title". They are views into call.name, so a plugin that answers
  // later must copy the command.
  const auto spec = std::string_view(call.name).substr(kPluginPrefix.size());
  const auto bar = spec.find('|');
  if (bar == std::string_view::npos) {
    reply.reject(command_not_found(call.name));
    return;
  }
  const auto plugin_name = spec.substr(0, bar);
  const auto command = spec.substr(bar + 1);
  // Asked before the registry lookup, so a window without the grant gets the same refusal whether
  // the plugin exists or not.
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
  plugin->invoke(call, command, reply);
}

}  // namespace qv::shell
