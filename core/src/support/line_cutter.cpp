#include "support/line_cutter.h"

#include <utility>

namespace qv {

void LineCutter::append(std::string_view piece) {
  m_pending = true;
  const std::size_t room = m_max_line_bytes - m_line.text.size();
  if (piece.size() > room) {
    m_line.cut = true;
    piece = piece.substr(0, room);
  }
  m_line.text.append(piece);
}

std::vector<CutLine> LineCutter::feed(std::string_view bytes) {
  std::vector<CutLine> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    append(bytes.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    lines.push_back(std::exchange(m_line, CutLine{}));
    m_pending = false;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<CutLine> LineCutter::finish() {
  std::vector<CutLine> lines;
  if (m_pending) {
    lines.push_back(std::exchange(m_line, CutLine{}));
    m_pending = false;
  }
  return lines;
}

std::string_view without_carriage_return(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

std::string_view without_partial_utf8_tail(std::string_view text) {
  // Step back over continuation bytes to the last lead byte; keep it only when all the bytes
  // its sequence needs are there.
  std::size_t at = text.size();
  std::size_t continuation = 0;
  while (at > 0 && continuation < 3 &&
         (static_cast<unsigned char>(text[at - 1]) & 0xC0U) == 0x80U) {
    --at;
    ++continuation;
  }
  if (at == 0) {
    return text;
  }
  const auto lead = static_cast<unsigned char>(text[at - 1]);
  std::size_t needed = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    needed = 1;
  } else if ((lead & 0xF0U) == 0xE0U) {
    needed = 2;
  } else if ((lead & 0xF8U) == 0xF0U) {
    needed = 3;
  } else {
    return text;  // ASCII or a stray byte: nothing was cut inside a sequence
  }
  return continuation < needed ? text.substr(0, at - 1) : text;
}

}  // namespace qv
