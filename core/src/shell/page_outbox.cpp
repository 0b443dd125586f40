#include "shell/page_outbox.h"

#include <nlohmann/json.hpp>

namespace qv::shell {

PageOutbox::PageOutbox(Schedule schedule) : m_schedule(std::move(schedule)) {}

bool PageOutbox::push_channel(std::uint64_t channel_id, std::string_view payload_json) {
  std::string entry = "[0," + std::to_string(channel_id) + ",";
  entry += payload_json;
  entry += ']';
  return push(std::move(entry));
}

bool PageOutbox::push_event(std::string_view name, std::string_view payload_json) {
  std::string entry = "[1," + nlohmann::json(name).dump() + ",";
  entry += payload_json;
  entry += ']';
  return push(std::move(entry));
}

bool PageOutbox::push(std::string entry) {
  bool schedule = false;
  {
    const std::lock_guard lock(m_mutex);
    if (m_closed) {
      return false;
    }
    m_entries.push_back(std::move(entry));
    schedule = !m_scheduled;
    m_scheduled = true;
  }
  if (schedule) {
    m_schedule();
  }
  return true;
}

PageOutbox::Batch PageOutbox::take(std::size_t max_entries, std::size_t max_bytes) {
  const std::lock_guard lock(m_mutex);
  Batch batch;
  if (m_entries.empty()) {
    m_scheduled = false;
    return batch;
  }
  batch.json = "[";
  std::size_t taken = 0;
  while (!m_entries.empty() && taken < max_entries &&
         (taken == 0 || batch.json.size() + m_entries.front().size() <= max_bytes)) {
    batch.json += taken == 0 ? "" : ",";
    batch.json += m_entries.front();
    m_entries.pop_front();
    ++taken;
  }
  batch.json += ']';
  batch.more = !m_entries.empty();
  m_scheduled = batch.more;
  return batch;
}

void PageOutbox::close() {
  const std::lock_guard lock(m_mutex);
  m_closed = true;
  m_entries.clear();
}

}  // namespace qv::shell
