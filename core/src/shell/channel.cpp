/*
 * Sends JSON messages from native code to a page's channel, addressed by a numeric id. A Channel
 * holds its page weakly and locks it for the length of each call, so it never keeps a closed page
 * alive.
 */
#include "shell/channel.h"

#include <charconv>

#include "shell/page_outbox.h"

namespace qv::shell {
namespace {
constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
}

Channel::Channel(std::weak_ptr<PageOutbox> page, std::uint64_t id)
    : m_page(std::move(page)), m_id(id) {}

bool Channel::send(const nlohmann::json& message) const {
  // Invalid UTF-8 is replaced with U+FFFD; the default handler would throw.
  return send_json(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool Channel::send_json(std::string_view message_json) const {
  const auto page = m_page.lock();
  return page && page->push_channel(m_id, message_json);
}

void Channel::when_room(std::function<void()> resume) const {
  if (const auto page = m_page.lock()) {
    page->when_room(std::move(resume));
  } else {
    resume();
  }
}

Result<Channel> channel_from_arg(const CommandCall& call, const nlohmann::json& value) {
  if (!value.is_string()) {
    return err("expected a channel");
  }
  const auto& text = value.get_ref<const std::string&>();
  std::uint64_t id = 0;
  // The min keeps substr from throwing on short text; the prefix itself is checked below.
  // "__CHANNEL__:7" gives 7, while "__CHANNEL__:7x" fails because parsing stops before the end.
  const auto digits = std::string_view(text).substr(std::min(text.size(), kChannelPrefix.size()));
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (!text.starts_with(kChannelPrefix) || digits.empty() || ec != std::errc() ||
      end != digits.data() + digits.size()) {
    return err("expected a channel, got " + value.dump());
  }
  return Channel(call.page, id);
}

}  // namespace qv::shell
