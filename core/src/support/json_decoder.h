#pragma once

// The one typed JSON reader of the core: command arguments, tool arguments and gateway replies
// are all read through it, so every caller reports the same texts ("missing field `x`",
// "duplicate field `x`", "invalid type: string \"a\", expected u16", ...).
//
// A record type opts in by naming itself and listing its fields:
//
//   struct GitStatusArgs {
//     std::optional<std::string> cwd;
//     bool staged = false;
//     static constexpr std::string_view json_name = "GitStatusArgs";
//     static constexpr auto json_fields() {
//       return std::make_tuple(qv::json::field("cwd", &GitStatusArgs::cwd).alias("workingDir"),
//                              qv::json::field("staged", &GitStatusArgs::staged).or_default());
//     }
//   };
//   qv::Result<GitStatusArgs> args = qv::json::decode<GitStatusArgs>(value);
//
// Field rules: a std::optional member may be absent or null (both give nullopt); any other
// member is required unless marked or_default(), which keeps the member's initialiser when the
// key is absent. Keys outside the record are ignored. A field met twice (under the same key or
// under two of its keys, a null included) is "duplicate field `<first key>`".

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "support/result.h"

namespace qv::json {

/// A parsed document. Objects keep every member in document order, a key given twice
/// included, so that readers can refuse duplicates (a plain DOM silently keeps one of them).
using Value = nlohmann::ordered_json;

/// Arrays and objects may nest this deep; one level more is refused.
inline constexpr std::size_t max_depth = 128;

/// Parses exactly one JSON text (no trailing characters). Fails with "recursion limit
/// exceeded" past max_depth, or with the parser's syntax text.
Result<Value> parse(std::string_view text);

/// The plain DOM of a document for code that takes any JSON value: a key given twice keeps
/// its last value, and keys sort.
nlohmann::json to_plain(const Value& value);

/// The reader's words for a value found: "null", "boolean `true`", "integer `5`",
/// "floating point `2.5`", "string \"a\"", "sequence", "map".
std::string describe(const Value& value);

std::string invalid_type(const Value& found, std::string_view expected);
std::string invalid_value(const Value& found, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

/// Reads a unit variant given as a string (or as a one-member map whose value is null) and
/// answers its index in names; otherwise "unknown variant `x`, expected `a` or `b`" and kin.
Result<std::size_t> decode_variant(const Value& value, std::span<const std::string_view> names);

template <class T, class Enable = void>
struct Decode;

/// Reads value as a T with the reader's texts on failure.
template <class T>
Result<T> decode(const Value& value) {
  return Decode<T>::decode(value);
}

/// Parses text and reads it as a T; a parse failure gives the parser's text.
template <class T>
Result<T> decode_text(std::string_view text) {
  auto parsed = parse(text);
  if (!parsed) {
    return Err{std::move(parsed).error()};
  }
  return decode<T>(parsed.value());
}

template <>
struct Decode<std::string> {
  static Result<std::string> decode(const Value& value) {
    if (!value.is_string()) {
      return Err{invalid_type(value, "a string")};
    }
    return value.get<std::string>();
  }
};

template <>
struct Decode<bool> {
  static Result<bool> decode(const Value& value) {
    if (!value.is_boolean()) {
      return Err{invalid_type(value, "a boolean")};
    }
    return value.get<bool>();
  }
};

template <>
struct Decode<double> {
  static Result<double> decode(const Value& value) {
    if (!value.is_number()) {
      return Err{invalid_type(value, "f64")};
    }
    return value.get<double>();
  }
};

/// "u16", "i64", ...: how the reader names an integer type in its texts.
template <class I>
constexpr std::string_view integer_name() {
  constexpr bool is_signed = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return is_signed ? "i8" : "u8";
    case 2:
      return is_signed ? "i16" : "u16";
    case 4:
      return is_signed ? "i32" : "u32";
    default:
      return is_signed ? "i64" : "u64";
  }
}

/// Integers are exact: a floating-point value (even 8.0) is the wrong type, and a whole number
/// outside the type's range (70000 for u16, -1 for u64) is an invalid value.
template <class I>
struct Decode<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static Result<I> decode(const Value& value) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        return Err{invalid_value(value, integer_name<I>())};
      }
      return static_cast<I>(number);
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (!std::is_signed_v<I> ||
          number < static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
        return Err{invalid_value(value, integer_name<I>())};
      }
      return static_cast<I>(number);
    }
    return Err{invalid_type(value, integer_name<I>())};
  }
};

/// Null (and, for record fields, absence) is "not given"; anything else is read as a T.
template <class T>
struct Decode<std::optional<T>> {
  static Result<std::optional<T>> decode(const Value& value) {
    if (value.is_null()) {
      return std::optional<T>{};
    }
    auto inner = Decode<T>::decode(value);
    if (!inner) {
      return Err{std::move(inner).error()};
    }
    return std::optional<T>{std::move(inner).value()};
  }
};

template <class T>
struct Decode<std::vector<T>> {
  static Result<std::vector<T>> decode(const Value& value) {
    if (!value.is_array()) {
      return Err{invalid_type(value, "a sequence")};
    }
    std::vector<T> items;
    items.reserve(value.size());
    for (const auto& element : value) {
      auto item = Decode<T>::decode(element);
      if (!item) {
        return Err{std::move(item).error()};
      }
      items.push_back(std::move(item).value());
    }
    return items;
  }
};

/// An object of values by key; a key given twice keeps its last value, as in a plain DOM.
template <class T>
struct Decode<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> decode(const Value& value) {
    if (!value.is_object()) {
      return Err{invalid_type(value, "a map")};
    }
    std::map<std::string, T> entries;
    for (const auto& [key, member] : value.get_ref<const Value::object_t&>()) {
      auto item = Decode<T>::decode(member);
      if (!item) {
        return Err{std::move(item).error()};
      }
      entries.insert_or_assign(key, std::move(item).value());
    }
    return entries;
  }
};

/// Any JSON value, kept as parsed (duplicates included) for a later typed read.
template <>
struct Decode<Value> {
  static Result<Value> decode(const Value& value) { return value; }
};

/// Any JSON value as a plain DOM (see to_plain).
template <>
struct Decode<nlohmann::json> {
  static Result<nlohmann::json> decode(const Value& value) { return to_plain(value); }
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

/// One member of a record: its own key, up to two alternative keys, and whether it may be
/// absent.
template <class S, class M>
struct Field {
  static constexpr std::size_t max_keys = 3;

  std::array<std::string_view, max_keys> keys{};
  std::size_t key_count = 1;
  M S::*member = nullptr;
  bool has_default = false;

  /// Another accepted key of the same field; errors keep naming the first key.
  constexpr Field alias(std::string_view key) const {
    Field copy = *this;
    copy.keys.at(copy.key_count++) = key;
    return copy;
  }
  /// Absent is allowed and keeps the member's initialiser (null is still read as M).
  constexpr Field or_default() const {
    Field copy = *this;
    copy.has_default = true;
    return copy;
  }
  constexpr std::string_view name() const { return keys[0]; }
  constexpr bool required() const { return !has_default && !is_optional_v<M>; }
  bool matches(std::string_view key) const {
    for (std::size_t i = 0; i < key_count; ++i) {
      if (keys[i] == key) {
        return true;
      }
    }
    return false;
  }
};

template <class S, class M>
constexpr Field<S, M> field(std::string_view key, M S::*member) {
  return Field<S, M>{{key}, 1, member, false};
}

template <class T>
concept Record = requires {
  { T::json_name } -> std::convertible_to<std::string_view>;
  T::json_fields();
};

namespace detail {

template <class S, class M>
std::optional<std::string> read_field(const Field<S, M>& field, S& out, bool& seen,
                                      const Value& value) {
  if (seen) {
    return duplicate_field(field.name());
  }
  seen = true;
  auto decoded = Decode<M>::decode(value);
  if (!decoded) {
    return std::move(decoded).error();
  }
  out.*(field.member) = std::move(decoded).value();
  return std::nullopt;
}

template <class S, class Fields, std::size_t N, std::size_t... I>
std::optional<std::string> read_member(const Fields& fields, S& out, std::array<bool, N>& seen,
                                       std::string_view key, const Value& value,
                                       std::index_sequence<I...> /*indices*/) {
  std::optional<std::string> failure;
  (void)((std::get<I>(fields).matches(key) &&
          (failure = read_field(std::get<I>(fields), out, seen[I], value), true)) ||
         ...);
  return failure;
}

template <class Fields, std::size_t N, std::size_t... I>
std::optional<std::string> first_missing(const Fields& fields, const std::array<bool, N>& seen,
                                         std::index_sequence<I...> /*indices*/) {
  std::optional<std::string> failure;
  (void)(((!seen[I] && std::get<I>(fields).required()) &&
          (failure = missing_field(std::get<I>(fields).name()), true)) ||
         ...);
  return failure;
}

}  // namespace detail

/// Members are read in document order, so the first bad member reports first; missing fields
/// are reported after the whole object was read, in declared order.
template <Record T>
struct Decode<T> {
  static Result<T> decode(const Value& value) {
    if (!value.is_object()) {
      return Err{invalid_type(value, fmt::format("struct {}", T::json_name))};
    }
    const auto fields = T::json_fields();
    constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
    constexpr auto indices = std::make_index_sequence<count>{};
    std::array<bool, count> seen{};
    T out{};
    for (const auto& [key, member] : value.get_ref<const Value::object_t&>()) {
      if (auto failure = detail::read_member(fields, out, seen, key, member, indices)) {
        return Err{std::move(*failure)};
      }
    }
    if (auto failure = detail::first_missing(fields, seen, indices)) {
      return Err{std::move(*failure)};
    }
    return out;
  }
};

}  // namespace qv::json
