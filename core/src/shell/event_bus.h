#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qv::shell {

class PageOutbox;

/// Event names are made of letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

/// The global event bus: native code emits JSON events to every open page or to one window's
/// page, from any thread. Pages filter by their own listeners.
class EventBus {
 public:
  /// Registers a window's page under its label (replacing an earlier page of that label).
  void attach(const std::string& label, std::weak_ptr<PageOutbox> page);
  void detach(const std::string& label);

  /// Sends the event to every page; returns how many took it.
  std::size_t emit(std::string_view event, const nlohmann::json& payload);
  /// The same for a payload whose keys keep the order they were written in.
  std::size_t emit_ordered(std::string_view event, const nlohmann::ordered_json& payload);
  /// Sends the event to one window's page; false when there is no such window.
  bool emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload);

 private:
  std::size_t emit_text(std::string_view event, const std::string& text);

  std::mutex m_mutex;
  std::map<std::string, std::weak_ptr<PageOutbox>, std::less<>> m_pages;
};

}  // namespace qv::shell
