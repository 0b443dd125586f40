/*
 * Declares the shell that ties one GtkApplication to a set of labelled web windows. Its state
 * fills in two stages: the context, asset server and router when run begins, the web context and
 * window services when GLib signals startup. The optional members mark what does not exist yet.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/asset_server.h"
#include "shell/gtk/gobject.h"
#include "shell/gtk/web_window.h"
#include "shell/ipc_router.h"
#include "shell/shell.h"

namespace qv::shell::gtk {

/// The shell on GtkApplication and WebKitGTK. Main thread only.
class GtkShell final : public Shell {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Blocks until the main loop ends, then returns its exit status, or an error if a plugin failed
  // to set up.
  Result<int> run(ShellContext context) override;
  // Fails before startup has made the window services, and when the label is already in use.
  Result<Ok> open(const WindowConfig& config) override;
  // Returns false when no window has that label, as focus does.
  bool close(std::string_view label) override;
  bool focus(std::string_view label) override;

  /// The open window of that label, or nullptr.
  WebWindow* find(std::string_view label) const;

  /// Runs hook on every window made from now on, right after its web view exists (plugins
  /// that handle the view's own signals).
  void on_window_created(std::function<void(WebWindow&)> hook);

 private:
  static void on_startup(GApplication* app, gpointer self);
  static void on_activate(GApplication* app, gpointer self);
  static void on_open(GApplication* app, GFile** files, gint count, const gchar* hint,
                      gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession* session, gpointer self);
  void startup();
  void launched(std::vector<std::string> urls);
  void open_first_windows();
  Result<Ok> set_up_plugins();
  void collect_plugin_scripts();
  std::shared_ptr<WebWindow> make_window(const WindowConfig& config);

  ShellOptions m_options;
  std::optional<ShellContext> m_context;
  std::optional<AssetServer> m_assets;
  std::optional<IpcRouter> m_router;
  // Empty until startup; open() tests it to learn whether the shell is running.
  std::optional<WindowServices> m_services;
  std::string m_token;
  GObjectPtr<GtkApplication> m_app;
  GObjectPtr<WebKitWebContext> m_web_context;
  // std::less<> lets find look up a string_view without building a string.
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> m_windows;
  std::vector<std::function<void(WebWindow&)>> m_window_hooks;
  std::vector<PluginScript> m_plugin_scripts;
  // Not empty after a failed plugin setup; launched then does nothing.
  std::string m_startup_error;
  // Tells this process's own launch from those handed over later.
  bool m_activated = false;
  bool m_held = false;
};

}  // namespace qv::shell::gtk
