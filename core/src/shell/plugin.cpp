/*
 * Keeps plugins in a vector in the order added and looks them up by a linear search on their
 * names; add runs the same search first, so names stay unique and find has at most one match.
 */
#include "shell/plugin.h"

#include <string>

namespace qv::shell {

Result<Ok> PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
  if (find(plugin->name()) != nullptr) {
    return err("plugin " + std::string(plugin->name()) + " is registered twice");
  }
  m_plugins.push_back(std::move(plugin));
  return Ok{};
}

Plugin* PluginRegistry::find(std::string_view name) const {
  for (const auto& plugin : m_plugins) {
    if (plugin->name() == name) {
      return plugin.get();
    }
  }
  return nullptr;
}

}  // namespace qv::shell
