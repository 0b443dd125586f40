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

}  // namespace

Result<ShellContext> build_context(const PackedTable& assets, const PackedTable& resources) {
  auto app_json = resource(resources, "/config/app.json");
  auto permissions_json = resource(resources, "/config/permissions.json");
  auto bridge = resource(resources, "/bridge.js");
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
  return ShellContext{std::move(config).value(), std::move(permissions).value(), &assets,
                      std::move(bridge).value()};
}

}  // namespace qv::shell
