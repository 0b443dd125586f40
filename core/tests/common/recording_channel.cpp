/*
 * Records what a producer writes into its sink and lets a test hold back its requests for room. A
 * written text is stored with its arrival time; a request for room is resumed at once, or queued
 * while room is held until release_room runs it. One mutex guards both lists and one condition
 * variable announces both, so each wait rechecks its own condition. Resume callbacks run outside
 * the lock, so they can write or ask for room again.
 */
#include "common/recording_channel.h"

#include <algorithm>
#include <utility>

namespace qv::testing {

ChannelSink RecordingChannel::sink() {
  // Needs an object owned by a shared_ptr, as make() gives; otherwise this throws.
  auto self = shared_from_this();
  return {[self](std::string_view text) {
            {
              const std::lock_guard lock(self->m_mutex);
              self->m_messages.push_back({std::string(text), Clock::now()});
            }
            self->m_arrived.notify_all();
            return true;
          },
          [self](std::function<void()> resume) {
            {
              std::unique_lock lock(self->m_mutex);
              if (self->m_room_held) {
                self->m_room_waiters.push_back(std::move(resume));
                lock.unlock();
                self->m_arrived.notify_all();
                return;
              }
            }
            resume();
          }};
}

void RecordingChannel::hold_room() {
  const std::lock_guard lock(m_mutex);
  m_room_held = true;
}

void RecordingChannel::release_room() {
  std::vector<std::function<void()>> waiters;
  {
    const std::lock_guard lock(m_mutex);
    m_room_held = false;
    // Emptying the queue under the lock keeps a request made during a resume out of the list being
    // walked.
    waiters = std::exchange(m_room_waiters, {});
  }
  for (auto& resume : waiters) {
    resume();
  }
}

bool RecordingChannel::wait_for_room_request(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_arrived.wait_for(lock, timeout, [&] { return !m_room_waiters.empty(); });
}

std::vector<RecordingChannel::Message> RecordingChannel::messages() const {
  const std::lock_guard lock(m_mutex);
  return m_messages;
}

std::vector<std::string> RecordingChannel::texts() const {
  std::vector<std::string> out;
  // messages() returns a copy, so moving the texts out leaves the record intact.
  for (auto& message : messages()) {
    out.push_back(std::move(message.text));
  }
  return out;
}

bool RecordingChannel::wait_for(const std::function<bool(const std::string& text)>& accepts,
                                std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  // accepts runs with the mutex held, so it must not call back into this channel.
  return m_arrived.wait_for(lock, timeout, [&] {
    return std::any_of(m_messages.begin(), m_messages.end(),
                       [&](const Message& message) { return accepts(message.text); });
  });
}

bool RecordingChannel::wait_for_count(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_arrived.wait_for(lock, timeout, [&] { return m_messages.size() >= count; });
}

}  // namespace qv::testing
