/*
 * Turns raw page text and lsof output into the facts shown for a port: title, framework and server
 * name. The functions keep no state and are plain string searches, not an HTML parser. A title
 * takes two steps, first found as it stands and then cleaned. A process name leaves the lsof text
 * in lower case, which the two process name tables rely on because they are compared exactly.
 */
#include "preview/page_facts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "support/utf8_text.h"

namespace qv::preview {
namespace {

constexpr std::array<std::string_view, 8> kIgnoredProcessNames = {
    "controlce", "rapportd", "mdnsresponde", "airplayxpchelper",
    "sharingd",  "httpd",    "launchd",      "systemd"};

struct FrameworkMarkers {
  std::string_view first;
  std::string_view second;  // empty where a framework has one marker
  std::string_view framework;
};

// The first row with a marker in the page names the framework.
constexpr std::array<FrameworkMarkers, 10> kFrameworkMarkers = {{
    {"__NEXT_DATA__", "", "Next.js"},
    {"__NUXT__", "", "Nuxt"},
    {"ng-version", "", "Angular"},
    {"data-reactroot", "__REACT_DEVTOOLS_GLOBAL_HOOK__", "React"},
    {"data-v-", "", "Vue"},
    {"@vite/client", "", "Vite"},
    {"csrfmiddlewaretoken", "django", "Django"},
    {"Werkzeug", "flask", "Flask"},
    {"FastAPI", "", "FastAPI"},
    {"laravel", "Laravel", "Laravel"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kServerNames = {{
    {"go", "Go server"},
    {"php", "PHP server"},
    {"bun", "Bun server"},
    {"node", "Node.js server"},
    {"ruby", "Ruby server"},
    {"deno", "Deno server"},
    {"java", "Java server"},
    {"python", "Python server"},
    {"python3", "Python server"},
}};

// ASCII white space as HTML and lsof use it.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && is_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// word must be in lower case, and at must not exceed text.size(): the subtraction is unsigned and
// would wrap.
bool starts_with_ignoring_case(std::string_view text, std::size_t at, std::string_view word) {
  return text.size() - at >= word.size() && ascii_lower(text.substr(at, word.size())) == word;
}

// The search resumes where the cut was made. part must not be empty, since find would match it for
// ever without shortening the text.
void erase_all(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

// find answers 0 for an empty marker, so without the first test a row with one marker would match
// every page.
bool contains(std::string_view page, std::string_view marker) {
  return !marker.empty() && page.find(marker) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> find_page_title(std::string_view page) {
  // The text runs to the first "<", which must open the closing tag; otherwise the next
  // opening tag is tried.
  for (std::size_t at = 0; at < page.size(); ++at) {
    if (page[at] != '<' || !starts_with_ignoring_case(page, at, "<title")) {
      continue;
    }
    const std::size_t tag_end = page.find('>', at);
    // With no closing bracket left, no later title tag can be complete either, so the search ends.
    if (tag_end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::size_t text_start = tag_end + 1;
    const std::size_t text_end = page.find('<', text_start);
    if (text_end == std::string_view::npos) {
      return std::nullopt;
    }
    // For a page that opens with a plain title tag, text_start is 7: the text "A" gives text_end 8
    // and is returned, while an empty element gives 7 and the scan goes on.
    if (text_end > text_start && starts_with_ignoring_case(page, text_end, "</title>")) {
      return std::string(page.substr(text_start, text_end - text_start));
    }
  }
  return std::nullopt;
}

std::optional<std::string> clean_page_title(std::string_view raw) {
  std::string title(trim_unicode_whitespace(raw));
  erase_all(title, " - Vite App");
  erase_all(title, " | Vite");
  // Erasing can bare white space: "Shop  - Vite App" with two spaces before the hyphen leaves
  // "Shop ", which needs this second trim.
  title = std::string(trim_unicode_whitespace(title));
  if (title.empty()) {
    return std::nullopt;
  }
  return title;
}

// Row order decides when several markers occur: a page with both __NEXT_DATA__ and data-reactroot
// is Next.js, not React. Letter case counts.
std::optional<std::string> detect_framework(std::string_view page) {
  for (const auto& row : kFrameworkMarkers) {
    if (contains(page, row.first) || contains(page, row.second)) {
      return std::string(row.framework);
    }
  }
  return std::nullopt;
}

std::string process_server_name(std::string_view process) {
  for (const auto& [name, server] : kServerNames) {
    if (process == name) {
      return std::string(server);
    }
  }
  // An unlisted name keeps its own text: "uvicorn" becomes "uvicorn server".
  return std::string(process) + " server";
}

bool is_ignored_process(std::string_view process) {
  return std::find(kIgnoredProcessNames.begin(), kIgnoredProcessNames.end(), process) !=
         kIgnoredProcessNames.end();
}

std::optional<std::string> first_listening_command(std::string_view lsof_output) {
  // The views below point into this copy, so it must outlive the loop.
  const std::string text = lossy_utf8(lsof_output);
  std::string_view rest(text);
  bool header = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (std::exchange(header, false)) {
      continue;
    }
    const std::string_view trimmed = trim_spaces(line);
    // With no separator in the line, find_first_of answers npos and substr keeps all of it.
    const std::string_view field = trimmed.substr(0, trimmed.find_first_of(" \t\r\f\v"));
    if (!field.empty()) {
      return ascii_lower(field);
    }
  }
  return std::nullopt;
}

}  // namespace qv::preview
