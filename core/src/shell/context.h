#pragma once

#include <map>
#include <string>

#include "shell/app_config.h"
#include "shell/packed_assets.h"
#include "shell/permissions.h"
#include "support/result.h"

namespace qv::shell {

/// Everything the shell is built from, made once before the event loop starts and immutable
/// afterwards.
struct ShellContext {
  AppConfig config;
  PermissionSets permissions;
  const PackedTable* assets = nullptr;  // the front-end, unpacked per request
  std::string bridge_script;            // injected into the top frame of every page
  /// Page scripts of plugins by plugin name, injected after the bridge where the plugin may be
  /// used.
  std::map<std::string, std::string, std::less<>> plugin_scripts;
};

/// Reads the packaged configuration, permission sets and bridge script from the shell's
/// resources. Only the resources are unpacked; the front-end stays packed.
Result<ShellContext> build_context(const PackedTable& assets, const PackedTable& resources);

}  // namespace qv::shell
