#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace qv {

/// Wraps an error so that Result<T, E> can be built from it even when T and E are the same type.
/// A constructor rather than an aggregate: clang (and so clang-tidy) before 16 cannot build an
/// aggregate from parentheses, which `Err(code)` needs.
template <class E>
struct Err {
  explicit Err(E error) : value(std::move(error)) {}
  E value;
};

inline Err<std::string> err(std::string text) {
  return Err<std::string>{std::move(text)};
}

/// A value or an error: how fallible functions report at module edges (no std::expected in g++ 12).
template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value)
      : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  template <class U>
  requires std::is_constructible_v<E, U> Result(Err<U> error)  // NOLINT: implicit by design
      : m_state(std::in_place_index<1>, E(std::move(error.value))) {}

  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(m_state); }
  const T& value() const& { return std::get<0>(m_state); }
  T&& value() && { return std::get<0>(std::move(m_state)); }

  E& error() & { return std::get<1>(m_state); }
  const E& error() const& { return std::get<1>(m_state); }
  E&& error() && { return std::get<1>(std::move(m_state)); }

 private:
  std::variant<T, E> m_state;
};

/// Success without a value.
struct Ok {};

}  // namespace qv
