#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// One line of a child's output, without its line feed.
struct CutLine {
  std::string text;
  /// The line was longer than the limit: text holds its first bytes, the rest was dropped.
  bool cut = false;
};

/// Cuts a byte stream into lines as it arrives. A line ends at a line feed, which is not part
/// of it; bytes after the last line feed form a last line at the end of the stream. A line may
/// grow to a limit, so that a child that never ends its line cannot exhaust memory: a longer
/// line keeps its first max_line_bytes and loses the rest up to its line feed.
class LineCutter {
 public:
  explicit LineCutter(std::size_t max_line_bytes) : m_max_line_bytes(max_line_bytes) {}

  /// The lines that bytes complete, in order.
  std::vector<CutLine> feed(std::string_view bytes);

  /// At the end of the stream: the last line when it had no line feed.
  std::vector<CutLine> finish();

 private:
  void append(std::string_view piece);

  std::size_t m_max_line_bytes;
  CutLine m_line;
  bool m_pending = false;  // bytes of an unfinished line have arrived
};

/// The line without the carriage return that ended it, if any.
std::string_view without_carriage_return(std::string_view line);

/// The text without an incomplete UTF-8 sequence at its end, left by cutting a line short.
std::string_view without_partial_utf8_tail(std::string_view text);

}  // namespace qv
