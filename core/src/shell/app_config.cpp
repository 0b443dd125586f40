/*
 * Turns JSON configuration text into typed structs and reports failures as an error Result. Both
 * parse functions go through window_from, which signals a bad record by throwing; the exception is
 * caught at the parse boundary, so one bad window record fails the whole application
 * configuration. AppConfig::window looks up a parsed record by its label.
 */
#include "shell/app_config.h"

namespace qv::shell {
namespace {

using nlohmann::json;

// Keys of a window record that only some platforms act on; GTK ignores them.
constexpr std::string_view kPlatformKeys[] = {"titleBarStyle",        "hiddenTitle",
                                              "trafficLightPosition", "windowEffects",
                                              "acceptFirstMouse",     "shadow"};

// With neither key there is no limit at all; with one, the other side becomes 0, so {"minWidth":
// 400} gives 400 x 0.
std::optional<Size> optional_size(const json& record, const char* width, const char* height) {
  if (!record.contains(width) && !record.contains(height)) {
    return std::nullopt;
  }
  return Size{record.value(width, 0), record.value(height, 0)};
}

// Only "label" is required. A default stands in for an absent key only: a key that is present with
// null or the wrong type throws a json::exception, which the callers must catch.
WindowConfig window_from(const json& record) {
  WindowConfig window;
  window.label = record.at("label").get<std::string>();
  window.create = record.value("create", true);
  // The defaults for url and size are read from the fresh struct, so they are stated once, in
  // WindowConfig.
  window.url = record.value("url", window.url);
  window.title = record.value("title", "");
  window.size = {record.value("width", window.size.width),
                 record.value("height", window.size.height)};
  window.min_size = optional_size(record, "minWidth", "minHeight");
  window.max_size = optional_size(record, "maxWidth", "maxHeight");
  window.center = record.value("center", false);
  window.resizable = record.value("resizable", true);
  window.maximized = record.value("maximized", false);
  window.fullscreen = record.value("fullscreen", false);
  window.focus = record.value("focus", true);
  window.visible = record.value("visible", true);
  window.decorations = record.value("decorations", true);
  window.always_on_top = record.value("alwaysOnTop", false);
  window.drag_drop_enabled = record.value("dragDropEnabled", true);
  window.theme = record.value("theme", "");
  // Copied as raw JSON without a type check; an absent key stays absent.
  for (const auto key : kPlatformKeys) {
    if (const auto it = record.find(key); it != record.end()) {
      window.platform_settings[std::string(key)] = *it;
    }
  }
  return window;
}

}  // namespace

// The pointer refers into windows and dangles once that vector changes or the AppConfig goes away.
// Of duplicate labels the first wins.
const WindowConfig* AppConfig::window(std::string_view label) const {
  for (const auto& record : windows) {
    if (record.label == label) {
      return &record;
    }
  }
  return nullptr;
}

Result<WindowConfig> parse_window_config(const json& record) {
  try {
    return window_from(record);
  } catch (const json::exception& e) {
    return err(std::string("invalid window configuration: ") + e.what());
  }
}

Result<AppConfig> parse_app_config(std::string_view json_text) {
  try {
    const auto root = json::parse(json_text);
    AppConfig config;
    config.product_name = root.at("productName").get<std::string>();
    config.version = root.at("version").get<std::string>();
    config.identifier = root.at("identifier").get<std::string>();
    config.package_name = root.value("packageName", "");
    config.dev_url = root.value("devUrl", "");
    config.icons = root.value("icons", std::vector<std::string>{});
    for (const auto& record : root.at("windows")) {
      config.windows.push_back(window_from(record));
    }
    // Both levels are required: a missing "security" or a csp that is not a string fails the
    // parse.
    config.content_security_policy = root.at("security").at("csp").get<std::string>();
    config.plugins = root.value("plugins", json::object());
    return config;
  } catch (const json::exception& e) {
    return err(std::string("invalid application configuration: ") + e.what());
  }
}

}  // namespace qv::shell
