/*
 * Decides whether a shell command may run, which environment it gets and how long it may take, in
 * three functions that share no state. The refusal check trims the command and tests two
 * normalised copies of it: a lower-cased one against the destructive commands, and one that also
 * has backslashes turned into slashes against credential paths and network patterns. The first
 * rule that matches supplies the text, so the order of the tests decides what is reported.
 */
#include "tools/shell_policy.h"

#include <algorithm>
#include <array>
#include <memory>

#include <fmt/format.h>
#include <glib.h>

#include "support/utf8_text.h"

namespace qv::tools {
namespace {

// Commands that destroy data, the system or the repository's history, matched as substrings of
// the lower-cased command, in this order.
constexpr std::array<std::string_view, 28> kDeniedCommands = {
    "rm -rf /",       "rm -rf ~",     "rm -rf $HOME",   "rm -rf .",         "rm -rf *",
    "rm -fr .",       "rm -fr *",     "sudo rm -rf",    "git reset --hard", "git clean -fdx",
    "git clean -fxd", "chmod -r 777", "chmod 777",      "chmod -r 000",     "chmod 000",
    "chown -r",       "mkfs",         "dd if=",         " of=/dev/",        "> /dev/sd",
    "format c:",      "del /f /s /q", "erase /f /s /q", ":(){ :|:& };:",    "shutdown",
    "reboot",         "poweroff",     "halt",
};

// Searched for as written, so entries must be lower case and use forward slashes to match the
// normalised command.
constexpr std::array<std::string_view, 10> kCredentialPaths = {
    ".env",   "/.ssh/",  "id_rsa", "id_ed25519", "/.aws/credentials",
    ".npmrc", ".pypirc", ".pem",   ".pfx",       ".p12",
};

constexpr std::array<std::string_view, 5> kShellPipes = {"| bash", "| sh", "| zsh", "| powershell",
                                                         "| pwsh"};

// The trailing space keeps "nc" from matching inside a word such as "function".
constexpr std::array<std::string_view, 3> kNetcatWords = {"nc ", "netcat ", "ncat "};

// Entries must be upper case, since names are upper-cased before the search. "AUTH" therefore also
// removes SSH_AUTH_SOCK.
constexpr std::array<std::string_view, 11> kSecretNameMarkers = {
    "TOKEN",   "SECRET", "PASSWORD",   "PASSWD",  "PRIVATE_KEY", "ACCESS_KEY",
    "API_KEY", "AUTH",   "CREDENTIAL", "SESSION", "COOKIE",
};

// Two hours: both the value for an absent timeout and the ceiling for a given one.
constexpr auto kDefaultTimeout = std::chrono::milliseconds(7'200'000);
constexpr auto kShortestTimeout = std::chrono::milliseconds(100);

// GLib returns a newly allocated string, which the unique_ptr frees. It expects valid UTF-8, so
// command text goes through lossy_utf8 first.
std::string unicode_lower(std::string_view text) {
  std::unique_ptr<gchar, decltype(&g_free)> lowered(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
  return lowered ? std::string(lowered.get()) : std::string(text);
}

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& needles) {
  return std::any_of(needles.begin(), needles.end(), [text](std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
  });
}

std::string denied(std::string_view reason) {
  return fmt::format("command denied on desktop: {}", reason);
}

}  // namespace

std::optional<std::string> shell_command_refusal(std::string_view command) {
  const std::string_view trimmed = trim_unicode_whitespace(command);
  if (trimmed.empty()) {
    return "command is empty";
  }
  const std::string lowered = unicode_lower(lossy_utf8(trimmed));
  for (std::string_view entry : kDeniedCommands) {
    // The entry is lowered too because of "$HOME", while the refusal quotes it as the table spells
    // it. "rm -rf /tmp/x" contains "rm -rf /" and is refused.
    if (lowered.find(unicode_lower(entry)) != std::string::npos) {
      return denied(fmt::format("contains '{}'", entry));
    }
  }
  std::string path_view(trimmed);
  // "TYPE C:\Me\.SSH\Key" ends up as "type c:/me/.ssh/key", which matches "/.ssh/".
  std::replace(path_view.begin(), path_view.end(), '\\', '/');
  path_view = unicode_lower(lossy_utf8(path_view));
  if (contains_any(path_view, kCredentialPaths)) {
    return denied("command references protected credential path");
  }
  const bool fetches =
      path_view.find("curl") != std::string::npos || path_view.find("wget") != std::string::npos;
  // Both parts are needed: a download without a shell pipe, or a shell pipe without a download,
  // passes this test.
  if (fetches && contains_any(path_view, kShellPipes)) {
    return denied("command pipes network content into a shell");
  }
  if (contains_any(path_view, kNetcatWords) && path_view.find('<') != std::string::npos) {
    return denied("command may exfiltrate local file content");
  }
  return std::nullopt;
}

Environment scrubbed_environment(Environment environment) {
  std::erase_if(environment, [](const auto& variable) {
    // Works on a copy, so the variables that stay keep the case of their names.
    std::string name = variable.first;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return contains_any(name, kSecretNameMarkers);
  });
  // Set after the filter, so these values replace inherited ones of the same name.
  environment["QUORVANTEL_TOOL_EXECUTOR"] = "desktop";
  environment["QUORVANTEL_ENV_SCRUBBED"] = "1";
  return environment;
}

std::chrono::milliseconds shell_command_timeout(std::optional<std::uint64_t> timeout_ms) {
  if (!timeout_ms) {
    return kDefaultTimeout;
  }
  // Clamped while still unsigned: a value above the signed range would turn negative as
  // milliseconds. 0 becomes 100 and the largest 64-bit value becomes 7,200,000.
  const std::uint64_t clamped =
      std::clamp<std::uint64_t>(*timeout_ms, kShortestTimeout.count(), kDefaultTimeout.count());
  return std::chrono::milliseconds(clamped);
}

}  // namespace qv::tools
