#pragma once

// The one reader of a call's arguments, for the program's commands and the shell's plugin
// commands alike. Every failure reads "invalid args `<key>` for command `<command>`: <reason>".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/json_decoder.h"
#include "support/result.h"

namespace qv {

/// A call's arguments object: JSON text parsed once here, or a document its caller parsed.
/// Copies share the one document.
class CallPayload {
 public:
  CallPayload(std::string_view json_text);   // NOLINT: implicit by design
  CallPayload(const std::string& json_text)  // NOLINT: implicit by design
      : CallPayload(std::string_view(json_text)) {}
  CallPayload(const char* json_text)  // NOLINT: implicit by design
      : CallPayload(std::string_view(json_text)) {}
  CallPayload(json::Value parsed);  // NOLINT: implicit by design

  /// The parsed object, or the parser's text.
  const Result<json::Value>& document() const { return *m_document; }

  /// Overwrites every text in the shared document with zero bytes, for arguments that carried
  /// a secret, once their command is done with them.
  void wipe_texts() const;

 private:
  std::shared_ptr<Result<json::Value>> m_document;
};

/// How a reader words a required key that the call's object lacks.
enum class MissingKeyText {
  command_key,  // "command <command> missing required key <key>": the program's commands
  field,        // "missing field `<key>`": plugin commands
};

/// One key a command reads: its name, whether the call must give it and, for an object read as
/// a record, the record's own keys.
struct ArgKey {
  std::string name;
  bool required = true;
  std::vector<ArgKey> fields = {};

  bool operator==(const ArgKey&) const = default;
};

namespace detail {

template <class T>
struct without_optional {
  using type = T;
};
template <class T>
struct without_optional<std::optional<T>> {
  using type = T;
};

template <class T>
ArgKey arg_key(std::string_view name) {
  ArgKey key{std::string(name), !json::is_optional_v<T>};
  using Value = typename without_optional<T>::type;
  if constexpr (json::Record<Value>) {
    std::apply(
        [&key](const auto&... fields) {
          (key.fields.push_back(ArgKey{std::string(fields.name()), fields.required()}), ...);
        },
        Value::json_fields());
  }
  return key;
}

}  // namespace detail

/// Reads a call's arguments one key at a time. A key given twice is refused with
/// "duplicate field `<key>`", and a payload that is not an object has no keys.
class CallArgs {
 public:
  CallArgs(std::string command, CallPayload payload, MissingKeyText missing);
  /// Arguments that hold nothing and only survey what a command reads: every read is noted in
  /// `survey`, in reading order, and fails, so the command names its keys and stops before it
  /// does any work. Checks the command reference against the code.
  CallArgs(std::string command, std::shared_ptr<std::vector<ArgKey>> survey,
           MissingKeyText missing);

  const std::string& command() const { return m_command; }
  /// The whole arguments object (or the parser's text), for a command that reads it as one.
  const Result<json::Value>& payload() const { return m_payload.document(); }

  /// A failure about key in the invalid-args form.
  std::string invalid(std::string_view key, std::string_view reason) const;

  /// The key's value as a T. Absent is an error unless T is itself optional; a JSON null is
  /// read as a T (so it is the wrong type for a text).
  template <class T>
  Result<T> required(std::string_view key) const {
    if (m_survey) {
      m_survey->push_back(detail::arg_key<T>(key));
      return Err{invalid(key, "the arguments are only surveyed")};
    }
    auto found = find(key);
    if (!found) {
      return Err{std::move(found).error()};
    }
    if (found.value() == nullptr) {
      if constexpr (json::is_optional_v<T>) {
        return T{};
      } else {
        return Err{invalid(key, missing(key))};
      }
    }
    auto decoded = json::decode<T>(*found.value());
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

 private:
  /// The key's member in the payload object, nullptr when absent; an error (already in the
  /// invalid-args form) when the payload cannot give one.
  Result<const json::Value*> find(std::string_view key) const;
  std::string missing(std::string_view key) const;

  std::string m_command;
  CallPayload m_payload;
  MissingKeyText m_missing;
  std::shared_ptr<std::vector<ArgKey>> m_survey;
};

/// The error of the first failed read, in argument order, or nullopt when all succeeded.
template <class... T>
std::optional<std::string> first_failure(const Result<T>&... reads) {
  std::optional<std::string> failure;
  (void)((!reads.ok() && (failure = reads.error(), true)) || ...);
  return failure;
}

}  // namespace qv
