/*
 * Delivers JSON events to page outboxes registered by window label. Senders turn the weak pointers
 * into shared ones under m_mutex and push after releasing it, so a push may call back into the bus
 * without deadlock and the outbox stays alive until the push returns.
 */
#include "shell/event_bus.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "shell/page_outbox.h"

namespace qv::shell {
namespace {

// A template so that ordered_json is dumped directly and keeps its key order. Invalid UTF-8 is
// replaced instead of throwing.
template <class Json>
std::string payload_text(const Json& payload) {
  return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool valid_event_name(std::string_view name) {
  // The cast matters: isalnum is undefined for negative char values.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' || c == ':' ||
           c == '_';
  });
}

void EventBus::attach(const std::string& label, std::weak_ptr<PageOutbox> page) {
  const std::lock_guard lock(m_mutex);
  m_pages[label] = std::move(page);
}

void EventBus::detach(const std::string& label) {
  const std::lock_guard lock(m_mutex);
  m_pages.erase(label);
}

std::size_t EventBus::emit(std::string_view event, const nlohmann::json& payload) {
  return emit_text(event, payload_text(payload));
}

std::size_t EventBus::emit_ordered(std::string_view event, const nlohmann::ordered_json& payload) {
  return emit_text(event, payload_text(payload));
}

std::size_t EventBus::emit_text(std::string_view event, const std::string& text) {
  std::vector<std::shared_ptr<PageOutbox>> pages;
  {
    const std::lock_guard lock(m_mutex);
    for (const auto& [label, page] : m_pages) {
      if (auto live = page.lock()) {
        pages.push_back(std::move(live));
      }
    }
  }
  // The predicate does the sending, so it must run for every page; an algorithm that stops early
  // would skip some.
  return std::count_if(pages.begin(), pages.end(),
                       [&](const auto& page) { return page->push_event(event, text); });
}

bool EventBus::emit_to(std::string_view label, std::string_view event,
                       const nlohmann::json& payload) {
  std::shared_ptr<PageOutbox> page;
  {
    const std::lock_guard lock(m_mutex);
    if (const auto it = m_pages.find(label); it != m_pages.end()) {
      page = it->second.lock();
    }
  }
  // The payload is serialized only if the page is still alive.
  return page && page->push_event(event, payload_text(payload));
}

}  // namespace qv::shell
