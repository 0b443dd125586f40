#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace qv::shell {

/// Process-wide state objects registered with the shell, found again by type. Each lives as
/// long as the registry (the whole process).
class StateRegistry {
 public:
  /// Registers the object; false when one of that type is registered already.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    return m_states.emplace(std::type_index(typeid(T)), std::move(state)).second;
  }

  /// The registered object of that type, or nullptr.
  template <class T>
  std::shared_ptr<T> get() const {
    const auto it = m_states.find(std::type_index(typeid(T)));
    return it == m_states.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> m_states;
};

}  // namespace qv::shell
