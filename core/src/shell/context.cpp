/*
 * Unpacks the configuration, permission sets, bridge and plugin scripts from the resource table
 * and bundles them into one ShellContext. The build is all or nothing: the first failure found is
 * returned and no partial context reaches the caller.
 */
#include "shell/context.h"

#include "shell/asset_server.h"

namespace qv::shell {
namespace {

Result<std::string> resource(const PackedTable& resources, std::string_view path) {
  const auto* record = find_record(resources, path);
  if (record == nullptr) {
    return err("the shell resources lack " + std::string(path));
  }
  return unpack(resources, *record);
}

constexpr std::string_view kPluginScripts = "/plugins/";
constexpr std::string_view kScriptExtension = ".js";

// "/plugins/<plugin>.js" is that plugin's page script.
Result<std::map<std::string, std::string, std::less<>>> plugin_scripts(
    const PackedTable& resources) {
  std::map<std::string, std::string, std::less<>> scripts;
  for (const auto& record : resources.records) {
    // Other resources are passed over. The prefix ends in "/" and the extension starts with ".",
    // so the two cannot overlap and the length computed below cannot wrap.
    if (!record.path.starts_with(kPluginScripts) || !record.path.ends_with(kScriptExtension)) {
      continue;
    }
    auto script = unpack(resources, record);
    if (!script) {
      return Err{std::move(script).error()};
    }
    // "/plugins/event.js" has 17 characters; less 9 for the prefix and 3 for the extension, 5
    // remain: "event".
    const auto name =
        record.path.substr(kPluginScripts.size(),
                           record.path.size() - kPluginScripts.size() - kScriptExtension.size());
    scripts.emplace(name, std::move(script).value());
  }
  return scripts;
}

}  // namespace

Result<ShellContext> build_context(const PackedTable& assets, const PackedTable& resources) {
  auto app_json = resource(resources, "/config/app.json");
  auto permissions_json = resource(resources, "/config/permissions.json");
  auto bridge = resource(resources, "/bridge.js");
  // Pointers avoid copying the unpacked texts; with several failures the first in this order is
  // reported.
  for (const auto* part : {&app_json, &permissions_json, &bridge}) {
    if (!*part) {
      return err(part->error());
    }
  }
  auto config = parse_app_config(app_json.value());
  if (!config) {
    return err(std::move(config).error());
  }
  auto permissions = PermissionSets::parse(permissions_json.value());
  if (!permissions) {
    return err(std::move(permissions).error());
  }
  auto scripts = plugin_scripts(resources);
  if (!scripts) {
    return Err{std::move(scripts).error()};
  }
  // Only the address of assets is stored, so that table must outlive the context.
  return ShellContext{std::move(config).value(), std::move(permissions).value(), &assets,
                      std::move(bridge).value(), std::move(scripts).value()};
}

}  // namespace qv::shell
