#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace qv::shell {

/// The per-window allow lists of shell and plugin commands ("plugin:<plugin>|<command>").
/// Everything not listed for a window is refused there; the program's own commands are not
/// subject to it.
class PermissionSets {
 public:
  /// Reads core/config/permissions.json: named sets of commands per plugin, the sets granted
  /// to each window label, and plugin URL scopes.
  static Result<PermissionSets> parse(std::string_view json_text);

  bool allows(std::string_view window_label, std::string_view plugin,
              std::string_view command) const;

  /// True when the window may use at least one command of the plugin.
  bool grants_plugin(std::string_view window_label, std::string_view plugin) const;

  /// The URL patterns a plugin may act on ("https://*"); empty when it has no scope.
  const std::vector<std::string>& url_scope(std::string_view plugin) const;

 private:
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> m_allowed;
  std::map<std::string, std::vector<std::string>, std::less<>> m_scopes;
};

}  // namespace qv::shell
