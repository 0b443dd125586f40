#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::mcp {

/// Cuts a server's output into lines as it arrives. A line ends at a line feed; a carriage
/// return before it is dropped. A line must be valid UTF-8 and may grow to a limit, so a server
/// that never ends its line cannot exhaust the desktop's memory.
class LineSplitter {
 public:
  using LineHandler = std::function<void(std::string_view line)>;

  explicit LineSplitter(std::size_t max_line_bytes) : m_max_line_bytes(max_line_bytes) {}

  /// Hands every line completed by bytes to handler; the failure text when the output broke a
  /// rule (the splitter is then of no further use).
  Result<Ok> feed(std::string_view bytes, const LineHandler& handler);

  /// At the end of the output: hands over a last line that had no line feed.
  Result<Ok> finish(const LineHandler& handler);

 private:
  Result<Ok> complete_line(const LineHandler& handler);

  std::size_t m_max_line_bytes;
  std::string m_line;
};

}  // namespace qv::mcp
