/*
 * Finds a command's arguments by key in its JSON payload, which is parsed at the first lookup and
 * kept for the later ones. A lookup ends in a pointer to the value, a null pointer for an absent
 * key, or an error text naming the key and the command.
 */
#include "commands/command_args.h"

#include <utility>

namespace qv::commands {

CommandArgs::CommandArgs(std::string command, std::optional<std::string> payload_json)
    : m_command(std::move(command)), m_payload_json(std::move(payload_json)) {}

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason);
}

Result<const json::Value*> CommandArgs::find(std::string_view key) {
  if (!m_payload_json) {
    return Err{invalid(key, fmt::format("command {} expected a value for key {} but the IPC call "
                                        "used a bytes payload",
                                        m_command, key))};
  }
  // A failed parse is kept too, so each later key reports the same error under its own name.
  if (!m_parsed) {
    m_parsed = json::parse(*m_payload_json);
  }
  if (!m_parsed->ok()) {
    return Err{invalid(key, m_parsed->error())};
  }
  const json::Value& payload = m_parsed->value();
  if (!payload.is_object()) {
    // Only an object has keys: every key of any other payload is absent.
    return static_cast<const json::Value*>(nullptr);
  }
  // Stays null only for an absent key; a member whose value is JSON null gives a real pointer. The
  // pointer refers into m_parsed.
  const json::Value* match = nullptr;
  for (const auto& [name, value] : payload.get_ref<const json::Value::object_t&>()) {
    if (name != key) {
      continue;
    }
    // With both members of {"port":1,"port":2} present, looking up port fails here, though other
    // keys still read.
    if (match != nullptr) {
      return Err{invalid(key, json::duplicate_field(key))};
    }
    match = &value;
  }
  return match;
}

}  // namespace qv::commands
