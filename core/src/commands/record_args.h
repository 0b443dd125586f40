#pragma once

// Reads a command's arguments into a record, key by key in the order its json_fields() lists
// them: a std::optional member through CommandArgs::optional, any other through required. The
// record's field list is then the one place that names the command's keys.

#include <optional>
#include <tuple>
#include <utility>

#include "commands/command_args.h"
#include "support/json_decoder.h"

namespace qv::commands {
namespace detail {

template <class S, class M>
std::optional<std::string> read_arg(CommandArgs& args, const json::Field<S, M>& field, S& out) {
  if constexpr (json::is_optional_v<M>) {
    auto value = args.optional<typename M::value_type>(field.name());
    if (!value)
      return std::move(value).error();
    out.*(field.member) = std::move(value).value();
  } else {
    auto value = args.required<M>(field.name());
    if (!value)
      return std::move(value).error();
    out.*(field.member) = std::move(value).value();
  }
  return std::nullopt;
}

}  // namespace detail

/// The call's arguments as a T, or the first argument error in T's field order. Every key is
/// read even after a failure, so that a survey of the command's keys finds them all.
template <json::Record T>
Result<T> read_record_args(CommandArgs& args) {
  T out{};
  std::optional<std::string> failure;
  auto read = [&](const auto& field) {
    auto failed = detail::read_arg(args, field, out);
    if (failed && !failure)
      failure = std::move(failed);
  };
  std::apply([&](const auto&... fields) { (read(fields), ...); }, T::json_fields());
  if (failure)
    return Err{std::move(*failure)};
  return out;
}

}  // namespace qv::commands
