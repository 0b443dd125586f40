/*
 * Turns a call's arguments, given as JSON text or as a parsed document, into key lookups and
 * failure texts. The parse result, success or error, sits behind a shared pointer, so payload
 * copies look at one document and a wipe through one reaches them all. A lookup hands out a
 * pointer into that document, valid only while it lives.
 */
#include "support/call_args.h"

#include <utility>

#include <fmt/core.h>
#include <sodium.h>

namespace qv {

namespace {

void wipe(json::Value& value) {
  if (value.is_string()) {
    // The reference matters: a copy would be zeroed while the document kept its text.
    auto& text = value.get_ref<std::string&>();
    sodium_memzero(text.data(), text.size());
  } else if (value.is_object()) {
    for (auto& [key, member] : value.get_ref<json::Value::object_t&>()) {
      wipe(member);
    }
  } else if (value.is_array()) {
    for (auto& element : value) {
      wipe(element);
    }
  }
}

}  // namespace

CallPayload::CallPayload(std::string_view json_text)
    : m_document(std::make_shared<Result<json::Value>>(json::parse(json_text))) {}

CallPayload::CallPayload(json::Value parsed)
    : m_document(std::make_shared<Result<json::Value>>(std::move(parsed))) {}

void CallPayload::wipe_texts() const {
  // A failed parse holds an error and no value to wipe.
  if (m_document->ok()) {
    wipe(m_document->value());
  }
}

CallArgs::CallArgs(std::string command, CallPayload payload, MissingKeyText missing)
    : m_command(std::move(command)), m_payload(std::move(payload)), m_missing(missing) {}

// A command that reads its arguments as one object finds no object in a survey either.
CallArgs::CallArgs(std::string command, std::shared_ptr<std::vector<ArgKey>> survey,
                   MissingKeyText missing)
    : m_command(std::move(command)),
      m_payload(std::string_view()),
      m_missing(missing),
      m_survey(std::move(survey)) {}

std::string CallArgs::invalid(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason);
}

std::string CallArgs::missing(std::string_view key) const {
  if (m_missing == MissingKeyText::command_key) {
    return fmt::format("command {} missing required key {}", m_command, key);
  }
  return json::missing_field(key);
}

Result<const json::Value*> CallArgs::find(std::string_view key) const {
  const auto& document = m_payload.document();
  if (!document) {
    return Err{invalid(key, document.error())};
  }
  const json::Value& payload = document.value();
  // A null pointer means absent, which required turns into an empty optional or a missing-key
  // failure.
  if (!payload.is_object()) {
    return static_cast<const json::Value*>(nullptr);
  }
  const json::Value* match = nullptr;
  for (const auto& [name, value] : payload.get_ref<const json::Value::object_t&>()) {
    if (name != key) {
      continue;
    }
    // The scan runs on past a match to catch this: in {"a":1,"a":2}, reading a fails, while
    // reading b merely finds it absent.
    if (match != nullptr) {
      return Err{invalid(key, json::duplicate_field(key))};
    }
    match = &value;
  }
  return match;
}

}  // namespace qv
