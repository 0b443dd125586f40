/*
 * Rebuilds whole lines from chunks that may be cut anywhere. The unfinished tail waits in m_line
 * between calls of feed, and finish hands it over once the output has ended.
 */
#include "mcp/mcp_line_splitter.h"

#include <fmt/core.h>

#include "support/utf8_text.h"

namespace qv::mcp {

Result<Ok> LineSplitter::feed(std::string_view bytes, const LineHandler& handler) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    // Tested before appending, so m_line stays within the limit: with 8 bytes held and a limit of
    // 10, a piece of 3 fails.
    if (m_line.size() + piece.size() > m_max_line_bytes) {
      return err(fmt::format("output line longer than {} bytes", m_max_line_bytes));
    }
    m_line.append(piece);
    if (end == std::string_view::npos) {
      break;
    }
    if (auto done = complete_line(handler); !done) {
      return done;
    }
    bytes.remove_prefix(end + 1);
  }
  return Ok{};
}

Result<Ok> LineSplitter::finish(const LineHandler& handler) {
  return m_line.empty() ? Result<Ok>(Ok{}) : complete_line(handler);
}

Result<Ok> LineSplitter::complete_line(const LineHandler& handler) {
  if (m_line.ends_with('\r')) {
    m_line.pop_back();
  }
  // Checked on the whole line, since a chunk may end inside a character.
  if (!is_valid_utf8(m_line)) {
    return err("stream did not contain valid UTF-8");
  }
  handler(m_line);
  m_line.clear();
  return Ok{};
}

}  // namespace qv::mcp
