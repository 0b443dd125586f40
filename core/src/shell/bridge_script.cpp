#include "shell/bridge_script.h"

#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include <sodium.h>

namespace qv::shell {
namespace {

// The placeholders sit inside string literals of the compiled script, so each value goes in
// JSON-escaped without its quotes.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  const auto quoted = nlohmann::json(value).dump();
  const auto escaped = std::string_view(quoted).substr(1, quoted.size() - 2);
  for (auto pos = text.find(placeholder); pos != std::string::npos;
       pos = text.find(placeholder, pos + escaped.size())) {
    text.replace(pos, placeholder.size(), escaped);
  }
}

}  // namespace

std::string bridge_script_for(std::string_view script, std::string_view launch_token,
                              std::string_view window_label) {
  std::string out(script);
  replace_all(out, "__QV_LAUNCH_TOKEN__", launch_token);
  replace_all(out, "__QV_WINDOW_LABEL__", window_label);
  return out;
}

std::string new_launch_token() {
  if (sodium_init() < 0) {
    std::abort();  // no usable randomness source: nothing safe to fall back to
  }
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, bytes.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return {hex.data(), bytes.size() * 2};
}

}  // namespace qv::shell
