/*
 * Keeps a bounded log by appending at the back and dropping from the front, with total_bytes
 * following the text held.
 */
#include "mobile_preview/recent_log.h"

#include <utility>

namespace qv::mobile_preview {

void recent_log_push(RecentLogBuffer& buffer, std::string line) {
  // The size is read before the move empties the line.
  buffer.total_bytes += line.size();
  buffer.lines.push_back(std::move(line));
  while (!buffer.lines.empty() &&
         (buffer.total_bytes > kRecentLogMaxBytes || buffer.lines.size() > kRecentLogMaxLines)) {
    const std::size_t dropped = buffer.lines.front().size();
    // Stopping at zero keeps the unsigned total from wrapping around.
    buffer.total_bytes -= dropped < buffer.total_bytes ? dropped : buffer.total_bytes;
    buffer.lines.pop_front();
  }
}

}  // namespace qv::mobile_preview
