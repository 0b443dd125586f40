#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/ipc.h"
#include "support/result.h"

namespace qv::shell {

class PageOutbox;

/// The native end of a one-way channel the page created and passed as a command argument.
/// Writable from any thread; messages reach the page's callback in the order they were sent.
class Channel {
 public:
  Channel(std::weak_ptr<PageOutbox> page, std::uint64_t id);

  /// Queues one JSON message; false when the page (or its window) has gone.
  bool send(const nlohmann::json& message) const;
  /// The same with a message that is already JSON text.
  bool send_json(std::string_view message_json) const;
  /// Calls resume once the page has room for more (see PageOutbox::when_room); at once when the
  /// page has gone.
  void when_room(std::function<void()> resume) const;

  std::uint64_t id() const { return m_id; }

 private:
  std::weak_ptr<PageOutbox> m_page;
  std::uint64_t m_id;
};

/// Reads a channel argument of a call (the page writes a channel as "__CHANNEL__:<id>").
Result<Channel> channel_from_arg(const CommandCall& call, const nlohmann::json& value);

}  // namespace qv::shell
