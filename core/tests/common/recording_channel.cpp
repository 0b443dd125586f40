#include "common/recording_channel.h"

#include <algorithm>

namespace qv::testing {

ChannelSink RecordingChannel::sink() {
  return [self = shared_from_this()](std::string_view text) {
    {
      const std::lock_guard lock(self->m_mutex);
      self->m_messages.push_back({std::string(text), Clock::now()});
    }
    self->m_arrived.notify_all();
    return true;
  };
}

std::vector<RecordingChannel::Message> RecordingChannel::messages() const {
  const std::lock_guard lock(m_mutex);
  return m_messages;
}

std::vector<std::string> RecordingChannel::texts() const {
  std::vector<std::string> out;
  for (auto& message : messages()) {
    out.push_back(std::move(message.text));
  }
  return out;
}

bool RecordingChannel::wait_for(const std::function<bool(const std::string& text)>& accepts,
                                std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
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
