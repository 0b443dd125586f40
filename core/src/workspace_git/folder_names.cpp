/*
 * Makes folder-name text byte by byte without merging neighbouring hyphens: "Café 1" becomes
 * "Caf--1", one for "é" and one for the space.
 */
#include "workspace_git/folder_names.h"

namespace qv::workspace_git {

std::string hyphenate_name(std::string_view text, std::string_view also_kept) {
  std::string name;
  name.reserve(text.size());
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    // Top bits 10 mark a continuation byte, such as 0xA9 in "é" (0xC3 0xA9).
    if ((value & 0xC0U) == 0x80U) {
      continue;  // a continuation byte: its character has its hyphen already
    }
    const bool ascii_alnum = (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
                             (value >= 'a' && value <= 'z');
    const bool kept = ascii_alnum || also_kept.find(byte) != std::string_view::npos;
    name += kept ? byte : '-';
  }
  return name;
}

}  // namespace qv::workspace_git
