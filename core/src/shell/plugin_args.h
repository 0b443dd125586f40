#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/ipc.h"
#include "support/json_decoder.h"
#include "support/result.h"

namespace qv::shell {

/// A plugin command's arguments, read key by key. Every failure reads
/// "invalid args `<key>` for command `<command>`: <reason>", like the program's own commands.
class PluginArgs {
 public:
  explicit PluginArgs(const CommandCall& call);

  /// The key's value as a T; absent or null is an error (unless T is itself optional).
  template <class T>
  Result<T> required(std::string_view key) const {
    auto found = find(key);
    if (!found) {
      return Err{std::move(found).error()};
    }
    const json::Value& value = found.value() != nullptr ? *found.value() : kNull;
    if (found.value() == nullptr && !json::is_optional_v<T>) {
      return Err{invalid(key, json::missing_field(key))};
    }
    auto decoded = json::decode<T>(value);
    if (!decoded) {
      return Err{invalid(key, decoded.error())};
    }
    return decoded;
  }

  /// The key's value as a T, or nullopt when the key is absent or null.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) const {
    return required<std::optional<T>>(key);
  }

  /// The error text for a key whose value the command cannot use.
  std::string invalid(std::string_view key, std::string_view reason) const;

 private:
  static inline const json::Value kNull{};

  Result<const json::Value*> find(std::string_view key) const;

  std::string m_command;
  Result<json::Value> m_parsed;
};

/// The error of the first failed read, in argument order, or nullopt when all succeeded.
template <class... T>
std::optional<std::string> first_failure(const Result<T>&... reads) {
  std::optional<std::string> failure;
  (void)((!reads.ok() && (failure = reads.error(), true)) || ...);
  return failure;
}

}  // namespace qv::shell
