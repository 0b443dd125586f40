/*
 * Picks the deep links out of a list of arguments. deep_link_schemes reads the accepted schemes
 * from the configuration, and deep_link_arguments keeps the arguments whose scheme is among them;
 * the comparison is made in lower case.
 */
#include "shell/launch.h"

#include <algorithm>

#include <glib.h>

namespace qv::shell {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return g_ascii_tolower(c); });
  return text;
}

}  // namespace

std::vector<std::string> deep_link_schemes(const AppConfig& config) {
  std::vector<std::string> schemes;
  const auto settings = config.plugins.find("deep-link");
  // Missing or misshapen settings give an empty list, and with that no argument counts as a link.
  if (settings == config.plugins.end() || !settings->is_object()) {
    return schemes;
  }
  const auto desktop = settings->find("desktop");
  if (desktop == settings->end() || !desktop->is_object() || !desktop->contains("schemes")) {
    return schemes;
  }
  for (const auto& scheme : desktop->at("schemes")) {
    if (scheme.is_string()) {
      schemes.push_back(lower(scheme.get<std::string>()));
    }
  }
  return schemes;
}

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& schemes,
                                             const std::vector<std::string>& arguments) {
  std::vector<std::string> urls;
  for (const auto& argument : arguments) {
    // The scheme in lower case, or null for anything not shaped like "<scheme>:...".
    const char* scheme = g_uri_peek_scheme(argument.c_str());
    // With "myapp" in schemes, "MyApp:open" is kept and returned in its own spelling, while a
    // plain file path has no scheme and is skipped.
    if (scheme != nullptr && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end()) {
      urls.push_back(argument);
    }
  }
  return urls;
}

}  // namespace qv::shell
