/*
 * Queues messages as finished JSON array texts under one mutex and hands them out in batches. Both
 * public pushes build an entry and meet in push, which asks for a drain only when none is pending;
 * take cuts a batch and then resumes the producers parked by when_room. The owner has to call take
 * again while a batch says more, since m_scheduled stays set and later pushes ask for nothing.
 */
#include "shell/page_outbox.h"

#include <nlohmann/json.hpp>
#include <utility>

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
    // Counted before the move, which may leave entry empty.
    m_bytes += entry.size();
    m_entries.push_back(std::move(entry));
    schedule = !m_scheduled;
    m_scheduled = true;
  }
  if (schedule) {
    // Called with the lock released, so the callback may use the outbox itself.
    m_schedule();
  }
  return true;
}

PageOutbox::Batch PageOutbox::take(std::size_t max_entries, std::size_t max_bytes) {
  std::vector<std::function<void()>> resume;
  Batch batch = take_batch(max_entries, max_bytes, resume);
  for (auto& waiter : resume) {
    waiter();
  }
  return batch;
}

PageOutbox::Batch PageOutbox::take_batch(std::size_t max_entries, std::size_t max_bytes,
                                         std::vector<std::function<void()>>& resume) {
  const std::lock_guard lock(m_mutex);
  Batch batch;
  if (m_entries.empty()) {
    m_scheduled = false;
    resume = take_waiters_if_room(kLowWaterBytes);
    return batch;
  }
  batch.json = "[";
  std::size_t taken = 0;
  // The first entry is taken whatever its size; otherwise one larger than max_bytes would block
  // the queue for good.
  while (!m_entries.empty() && taken < max_entries &&
         (taken == 0 || batch.json.size() + m_entries.front().size() <= max_bytes)) {
    batch.json += taken == 0 ? "" : ",";
    batch.json += m_entries.front();
    m_bytes -= m_entries.front().size();
    m_entries.pop_front();
    ++taken;
  }
  batch.json += ']';
  batch.more = !m_entries.empty();
  m_scheduled = batch.more;
  resume = take_waiters_if_room(kLowWaterBytes);
  return batch;
}

void PageOutbox::when_room(std::function<void()> resume) {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_closed && m_bytes > kHighWaterBytes) {
      m_waiters.push_back(std::move(resume));
      return;
    }
  }
  resume();
}

std::vector<std::function<void()>> PageOutbox::take_waiters_if_room(std::size_t limit) {
  // Once closed, the limit no longer counts and every waiter is released.
  if (m_bytes > limit && !m_closed) {
    return {};
  }
  return std::exchange(m_waiters, {});
}

void PageOutbox::close() {
  std::vector<std::function<void()>> resume;
  {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_entries.clear();
    m_bytes = 0;
    resume = take_waiters_if_room(0);
  }
  for (auto& waiter : resume) {
    waiter();
  }
}

}  // namespace qv::shell
