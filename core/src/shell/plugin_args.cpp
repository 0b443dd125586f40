/*
 * Parses a command's argument text once and looks up single keys in it. A parse failure is kept in
 * m_parsed and reported by find for whichever key is asked first.
 */
#include "shell/plugin_args.h"

#include <fmt/core.h>

namespace qv::shell {

PluginArgs::PluginArgs(const CommandCall& call)
    : m_command(call.name), m_parsed(json::parse(call.args_json)) {}

std::string PluginArgs::invalid(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason);
}

Result<const json::Value*> PluginArgs::find(std::string_view key) const {
  if (!m_parsed) {
    return Err{invalid(key, m_parsed.error())};
  }
  const json::Value& args = m_parsed.value();
  // Arguments that are not an object read as if the key were absent: a null pointer, not an error.
  if (!args.is_object()) {
    return static_cast<const json::Value*>(nullptr);
  }
  const json::Value* match = nullptr;
  // The loop runs on after a match, so that a repeated key is refused.
  for (const auto& [name, value] : args.get_ref<const json::Value::object_t&>()) {
    if (name == key) {
      if (match != nullptr) {
        return Err{invalid(key, json::duplicate_field(key))};
      }
      match = &value;
    }
  }
  return match;
}

}  // namespace qv::shell
