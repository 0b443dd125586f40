/*
 * Turns the permission JSON into lookup tables and answers queries from them. parse expands the
 * sets granted to each window into one sorted set of "plugin|command" keys, which allows searches
 * for an exact key and grants_plugin for a prefix. The name of a set doubles as the plugin part of
 * its keys, so it must equal the plugin's name.
 */
#include "shell/permissions.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace qv::shell {
namespace {

std::string key(std::string_view plugin, std::string_view command) {
  std::string out(plugin);
  out += '|';
  out += command;
  return out;
}

}  // namespace

Result<PermissionSets> PermissionSets::parse(std::string_view json_text) {
  using nlohmann::json;
  try {
    const auto root = json::parse(json_text);
    const auto& sets = root.at("sets");
    PermissionSets permissions;
    for (const auto& [label, granted] : root.at("windows").items()) {
      auto& allowed = permissions.m_allowed[label];
      for (const auto& set_name : granted) {
        const auto name = set_name.get<std::string>();
        if (!sets.contains(name)) {
          return err(
              fmt::format("window {} is granted the unknown permission set {}", label, name));
        }
        // With "sets" {"log": ["log"]} and "windows" {"main": ["log"]}, window main ends up with
        // the single key "log|log".
        for (const auto& command : sets.at(name)) {
          allowed.insert(key(name, command.get<std::string>()));
        }
      }
    }
    if (const auto scopes = root.find("scopes"); scopes != root.end()) {
      for (const auto& [plugin, scope] : scopes->items()) {
        permissions.m_scopes[plugin] = scope.at("allow").get<std::vector<std::string>>();
      }
    }
    return permissions;
  } catch (const json::exception& e) {
    // Missing "sets" or "windows" keys and values of the wrong type throw as well as bad syntax,
    // so they all end here.
    return err(std::string("invalid permission sets: ") + e.what());
  }
}

bool PermissionSets::allows(std::string_view window_label, std::string_view plugin,
                            std::string_view command) const {
  const auto window = m_allowed.find(window_label);
  return window != m_allowed.end() && window->second.contains(key(plugin, command));
}

bool PermissionSets::grants_plugin(std::string_view window_label, std::string_view plugin) const {
  const auto window = m_allowed.find(window_label);
  if (window == m_allowed.end()) {
    return false;
  }
  const auto prefix = std::string(plugin) + '|';
  // The first key not below "log|" is a "log" command if there is one; the bar keeps a plugin
  // named "login" from matching.
  const auto first = window->second.lower_bound(prefix);
  return first != window->second.end() && first->starts_with(prefix);
}

const std::vector<std::string>& PermissionSets::url_scope(std::string_view plugin) const {
  static const std::vector<std::string> kNone;
  const auto it = m_scopes.find(plugin);
  return it == m_scopes.end() ? kNone : it->second;
}

}  // namespace qv::shell
