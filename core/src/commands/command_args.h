#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "support/json_decoder.h"
#include "support/result.h"

namespace qv::commands {

/// Reads a command's arguments from the call's payload, one key at a time in the command's
/// reading order. Every failure reads "invalid args `<key>` for command `<command>`: <reason>".
/// The payload is parsed on the first read, so a command that reads nothing never parses it.
class CommandArgs {
 public:
  /// payload_json: the call's JSON text; nullopt when the page sent raw bytes instead.
  CommandArgs(std::string command, std::optional<std::string> payload_json);

  const std::string& command() const { return m_command; }

  /// A failure about key in the invalid-args form.
  std::string invalid(std::string_view key, std::string_view reason) const;

  /// The key's value as a T. Absent is an error; a JSON null is read as a T (so it is the
  /// wrong type for a text).
  template <class T>
  Result<T> required(std::string_view key) {
    auto found = find(key);
    if (!found) {
      return Err{std::move(found).error()};
    }
    if (found.value() == nullptr) {
      return Err{invalid(key, fmt::format("command {} missing required key {}", m_command, key))};
    }
    return read<T>(key, *found.value());
  }

  /// The key's value as a T, or nullopt when the key is absent or null.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) {
    auto found = find(key);
    if (!found) {
      return Err{std::move(found).error()};
    }
    if (found.value() == nullptr || found.value()->is_null()) {
      return std::optional<T>{};
    }
    auto value = read<T>(key, *found.value());
    if (!value) {
      return Err{std::move(value).error()};
    }
    return std::optional<T>{std::move(value).value()};
  }

 private:
  /// The key's member in the payload object, nullptr when absent; an error (already in the
  /// invalid-args form) when the payload cannot give one.
  Result<const json::Value*> find(std::string_view key);

  template <class T>
  Result<T> read(std::string_view key, const json::Value& value) const {
    auto decoded = json::decode<T>(value);
    if (!decoded) {
      return Err{invalid(key, decoded.error())};
    }
    return decoded;
  }

  std::string m_command;
  std::optional<std::string> m_payload_json;
  std::optional<Result<json::Value>> m_parsed;
};

}  // namespace qv::commands
