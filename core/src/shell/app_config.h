#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace qv::shell {

/// Logical pixels.
struct Size {
  int width = 0;
  int height = 0;
};

/// One window record of the packaged configuration.
struct WindowConfig {
  std::string label;
  bool create = true;  // opened at start
  std::string url = "index.html";
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool center = false;
  bool resizable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool drag_drop_enabled = true;
  std::string theme;  // "Dark", "Light" or empty for the system's
  /// Settings the GTK backend has no counterpart for (title-bar style, hidden title, the macOS
  /// window buttons' position, window effects): kept so another backend can apply them.
  nlohmann::json platform_settings = nlohmann::json::object();
};

/// The application configuration compiled into the program.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string dev_url;
  std::vector<std::string> icons;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  nlohmann::json plugins = nlohmann::json::object();  // settings keyed by plugin name

  /// The declared window with this label, or nullptr.
  const WindowConfig* window(std::string_view label) const;
};

/// Reads the packaged configuration (core/config/app.json).
Result<AppConfig> parse_app_config(std::string_view json_text);

/// Reads one window record.
Result<WindowConfig> parse_window_config(const nlohmann::json& record);

}  // namespace qv::shell
