/*
 * Turns decoded tool arguments into usable values: a position word into its enum, and optional
 * text into trimmed text or its absence.
 */
#include "tools/tool_args.h"

#include <array>

#include "support/utf8_text.h"

qv::Result<qv::tools::InsertPosition> qv::json::Decode<qv::tools::InsertPosition>::decode(
    const Value& value) {
  // The order matters: decode_variant yields an index into this array, and index 0 is read as
  // Before.
  static constexpr std::array<std::string_view, 2> names = {"before", "after"};
  auto index = decode_variant(value, names);
  if (!index) {
    return Err{std::move(index).error()};
  }
  return index.value() == 0 ? qv::tools::InsertPosition::Before : qv::tools::InsertPosition::After;
}

namespace qv::tools {

std::optional<std::string> first_alias_value(const std::optional<std::string>& first,
                                             const std::optional<std::string>& second) {
  // Presence alone picks the field: a first of "  " with a second of "b.txt" gives nullopt.
  const auto& taken = first ? first : second;
  if (!taken) {
    return std::nullopt;
  }
  const auto trimmed = trim_unicode_whitespace(*taken);
  return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

Result<std::string> required_arg_error(const std::optional<std::string>& value,
                                       std::string_view key) {
  // Absent and blank both become an empty view, so they share one error, such as "path is
  // required".
  const auto trimmed = value ? trim_unicode_whitespace(*value) : std::string_view{};
  if (trimmed.empty()) {
    return Err{std::string(key) + " is required"};
  }
  return std::string(trimmed);
}

}  // namespace qv::tools
