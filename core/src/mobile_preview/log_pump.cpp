/*
 * Turns the raw bytes of one server output stream into log lines. Each read passes through a
 * cutter that gives back lines, and the pump stores each line in the shared recent log before it
 * sends the event. Text that is not UTF-8 turns the capture off while reading goes on; a read
 * error ends the task.
 */
#include "mobile_preview/log_pump.h"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <optional>

#include "support/line_cutter.h"
#include "support/logging.h"
#include "support/utf8_text.h"

namespace qv::mobile_preview {
namespace {

namespace asio = boost::asio;

constexpr std::string_view kLogTarget = "mobile_preview";
constexpr std::size_t kReadSize = 8192;

// The line's text without its carriage return (a cut line keeps whole characters only), or
// nothing when it is not UTF-8.
std::optional<std::string> line_text(const CutLine& line) {
  // A cut can fall inside a multi-byte character, and the leftover bytes would make a good line
  // fail the check below.
  const std::string_view text =
      line.cut ? without_partial_utf8_tail(line.text) : without_carriage_return(line.text);
  if (!is_valid_utf8(text)) {
    return std::nullopt;
  }
  return std::string(text);
}

class LogPump {
 public:
  LogPump(EmitPreviewEvent emit, std::string project_root,
          std::shared_ptr<AsyncMutex<RecentLogBuffer>> logs, std::string_view stream)
      : m_emit(std::move(emit)),
        m_project_root(std::move(project_root)),
        m_logs(std::move(logs)),
        m_stream(stream) {}

  bool capturing() const { return m_capturing; }

  asio::awaitable<void> take(std::vector<CutLine> lines) {
    for (const auto& line : lines) {
      if (!m_capturing) {
        co_return;
      }
      auto text = line_text(line);
      if (!text) {
        stop("stream did not contain valid UTF-8");
        co_return;
      }
      {
        // The lock covers the push alone, so the other pump and a status call do not wait for the
        // listener.
        auto logs = co_await m_logs->lock();
        recent_log_push(*logs, *text);
      }
      if (m_emit) {
        m_emit(kLogEvent, log_line_json(m_project_root, m_stream, *text));
      }
    }
  }

  // Nothing turns capturing on again, and callers check it first, so a pump warns at most once.
  void stop(const std::string& reason) {
    m_capturing = false;
    log::warn(kLogTarget, "log pump read error", {{"err", reason}, {"stream", m_stream}});
  }

 private:
  EmitPreviewEvent m_emit;
  std::string m_project_root;
  std::shared_ptr<AsyncMutex<RecentLogBuffer>> m_logs;
  // Only a view: the text must outlive the pump, as the literals passed by the launch do.
  std::string_view m_stream;
  bool m_capturing = true;
};

}  // namespace

asio::awaitable<void> pump_expo_log(EmitPreviewEvent emit, std::string project_root,
                                    asio::readable_pipe pipe,
                                    std::shared_ptr<AsyncMutex<RecentLogBuffer>> logs,
                                    std::string_view stream) {
  LogPump pump(std::move(emit), std::move(project_root), std::move(logs), stream);
  LineCutter cutter(kMaxLogLineBytes);
  std::array<char, kReadSize> buffer{};
  for (;;) {
    auto [error, count] =
        co_await pipe.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    // Looked at before the error, so bytes that arrive together with one are not lost.
    if (pump.capturing() && count > 0) {
      co_await pump.take(cutter.feed(std::string_view(buffer.data(), count)));
    }
    if (error == asio::error::eof) {
      break;
    }
    if (error) {
      if (pump.capturing()) {
        pump.stop(error.message());
      }
      co_return;
    }
  }
  // Takes what the cutter still holds, such as a last line without a line break.
  if (pump.capturing()) {
    co_await pump.take(cutter.finish());
  }
}

}  // namespace qv::mobile_preview
