/*
 * Fills a BrowserLocator from fixed Linux install paths and two environment variables.
 */
#include <cstdlib>

#include "browser/browser_launch.h"
#include "support/utf8_text.h"

namespace qv::browser {
namespace {

constexpr const char* kChrome = "/usr/bin/google-chrome";
constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kEdge = "/usr/bin/microsoft-edge";

// The program only reads its environment, never sets it.
const char* environment_value(const char* name) {
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
}

// Text that is not UTF-8 counts as unset. An empty value is passed on, and
// choose_browser_executable skips it.
std::optional<std::string> environment_text(const char* name) {
  const char* value = environment_value(name);
  if (value == nullptr || !is_valid_utf8(value)) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace

BrowserLocator BrowserLocator::from_environment() {
  // Read without the UTF-8 check, since a Linux path may hold other bytes. Unset and empty both
  // lead to /tmp.
  const char* temp = environment_value("TMPDIR");
  return BrowserLocator{
      .chosen_path = environment_text("QUORVANTEL_BROWSER_PATH"),
      .candidates = {kChrome, kChromium, kEdge},
      .edge_path = kEdge,
      .temp_dir = temp != nullptr && *temp != '\0' ? std::filesystem::path(temp) : "/tmp",
  };
}

}  // namespace qv::browser
