/*
 * Answers read-only questions about a window's title, size, position and state.
 * WindowPlugin::invoke looks the command up in the table from queries, picks the window through
 * the shell, runs the entry on its GtkWindow and resolves the reply with the resulting JSON as
 * text. The entries share one signature, so invoke needs no knowledge of the single commands.
 */
#include "shell/gtk/window_plugin.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "shell/gtk/gtk_shell.h"
#include "shell/plugin_args.h"

namespace qv::shell::gtk {
namespace {

using nlohmann::json;
using Query = std::function<json(GtkWindow*)>;

json size_of(int width, int height) {
  return {{"width", width}, {"height", height}};
}

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // A window not yet realized has no GdkWindow and reports false. The state is a bit set, so
  // testing one flag works whatever else is set: a window both maximized and fullscreen still
  // counts as fullscreen.
  return surface != nullptr && (gdk_window_get_state(surface) & state) != 0;
}

const std::map<std::string, Query, std::less<>>& queries() {
  // Built on first use and then kept. The std::less<> comparator lets find take a string_view
  // without making a std::string.
  static const std::map<std::string, Query, std::less<>> table{
      {"title", [](GtkWindow* w) { return json(gtk_window_get_title(w)); }},
      {"inner_size",
       [](GtkWindow* w) {
         // The child is the web view, so this is the page area in GTK's logical pixels: at scale
         // factor 2, a width of 800 covers 1600 device pixels.
         GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
         return size_of(gtk_widget_get_allocated_width(child),
                        gtk_widget_get_allocated_height(child));
       }},
      {"outer_size",
       [](GtkWindow* w) {
         int width = 0;
         int height = 0;
         gtk_window_get_size(w, &width, &height);
         return size_of(width, height);
       }},
      {"outer_position",
       [](GtkWindow* w) {
         int x = 0;
         int y = 0;
         gtk_window_get_position(w, &x, &y);
         return json{{"x", x}, {"y", y}};
       }},
      {"is_focused", [](GtkWindow* w) { return json(gtk_window_is_active(w) != 0); }},
      {"is_visible", [](GtkWindow* w) { return json(gtk_widget_get_visible(GTK_WIDGET(w)) != 0); }},
      {"is_resizable", [](GtkWindow* w) { return json(gtk_window_get_resizable(w) != 0); }},
      {"is_decorated", [](GtkWindow* w) { return json(gtk_window_get_decorated(w) != 0); }},
      {"is_maximized", [](GtkWindow* w) { return json(gtk_window_is_maximized(w) != 0); }},
      {"is_minimized", [](GtkWindow* w) { return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); }},
      {"is_fullscreen",
       [](GtkWindow* w) { return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); }},
      {"scale_factor",
       [](GtkWindow* w) { return json(gtk_widget_get_scale_factor(GTK_WIDGET(w))); }},
      {"theme",
       [](GtkWindow* /*w*/) {
         gboolean dark = FALSE;
         // This setting belongs to the whole application, so the answer does not depend on the
         // window asked about.
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                      nullptr);
         return json(dark != 0 ? "dark" : "light");
       }},
  };
  return table;
}

class WindowPlugin final : public Plugin {
 public:
  explicit WindowPlugin(GtkShell& shell) : m_shell(shell) {}

  std::string_view name() const override { return "window"; }

  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    const auto query = queries().find(command);
    if (query == queries().end()) {
      reply.reject(command_not_found(call.name));
      return;
    }
    const auto named = PluginArgs(call).optional<std::string>("label");
    if (!named) {
      reply.reject(named.error());
      return;
    }
    // With {"label": "main"} the query is about that window; without a label it is about the
    // calling one.
    const std::string label = named.value().value_or(call.window_label);
    auto* window = m_shell.find(label);
    if (window == nullptr) {
      reply.reject("no window labelled \"" + label + "\"");
      return;
    }
    reply.resolve(query->second(window->window()).dump());
  }

 private:
  GtkShell& m_shell;
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin(GtkShell& shell) {
  return std::make_unique<WindowPlugin>(shell);
}

}  // namespace qv::shell::gtk
