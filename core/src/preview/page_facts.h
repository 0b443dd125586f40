#pragma once

// What the port scan learns from a listening server: the pure steps, each testable alone.

#include <optional>
#include <string>
#include <string_view>

namespace qv::preview {

/// The text of the first <title ...>text</title> element (tag names in any letter case), as it
/// stands; nothing when there is none or its text is empty.
std::optional<std::string> find_page_title(std::string_view page);

/// The title without surrounding white space and without the bundler's " - Vite App" and
/// " | Vite" suffixes; nothing when that leaves it empty. Entities are not decoded.
std::optional<std::string> clean_page_title(std::string_view raw);

/// The web framework named by the first marker found in the page, or nothing.
std::optional<std::string> detect_framework(std::string_view page);

/// The display name of a server known only by its (lower-cased) process name.
std::string process_server_name(std::string_view process);

/// True for the system services that listen on development ports but are no development
/// server (lower-cased names as lsof cuts them short).
bool is_ignored_process(std::string_view process);

/// The lower-cased command of the first listener in lsof's output, skipping its header line.
std::optional<std::string> first_listening_command(std::string_view lsof_output);

}  // namespace qv::preview
