#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/app_config.h"
#include "shell/gtk/drop_events.h"
#include "shell/gtk/gobject.h"

namespace qv::shell {
class EventBus;
class PermissionSets;
class IpcRouter;
class PageOutbox;
}  // namespace qv::shell

namespace qv::shell::gtk {

/// A plugin's page script, injected after the bridge into the windows allowed that plugin.
struct PluginScript {
  std::string plugin;
  std::string source;
};

/// What every window shares with the shell. Outlives the windows.
struct WindowServices {
  WebKitWebContext* web_context;
  const std::string& bridge_script;
  const std::vector<PluginScript>& plugin_scripts;
  const PermissionSets& permissions;
  const std::string& launch_token;
  const IpcRouter& router;
  EventBus& events;
  bool automation;
  /// Called from the window's "destroy" handler; the shell drops its handle there.
  std::function<void(const std::string& label)> on_destroyed;
  /// Told of every drop of files, beside the page's event.
  const std::function<void(const std::string& label, const std::vector<std::string>& paths)>&
      files_dropped;
};

/// One application window with its web view, its own content manager (so a call's window is
/// known from where it arrived, not from what the page claims), and its page outbox.
/// Main thread only.
class WebWindow : public std::enable_shared_from_this<WebWindow> {
 public:
  static std::shared_ptr<WebWindow> create(GtkApplication* app, const WindowConfig& config,
                                           const WindowServices& services);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return m_label; }
  GtkWindow* window() const { return m_window; }
  WebKitWebView* view() const { return m_view.get(); }

  /// Counts committed documents; an answer meant for an earlier document is dropped.
  std::uint64_t document_generation() const { return m_document_generation; }

  /// Loads a page of the packed front-end ("index.html", "/mobile-preview?x=1").
  void load_app_page(std::string_view url);
  void present();
  void destroy();

 private:
  WebWindow(const WindowConfig& config, const WindowServices& services);
  void build(GtkApplication* app, const WindowConfig& config);
  void install_bridge();
  void add_page_script(const std::string& source);
  void connect_signals();
  void flush();
  void delivered();
  bool shows_app_page() const;

  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static gboolean on_view_close(WebKitWebView* view, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  /// The end of one delivery script; weak_window is a heap std::weak_ptr<WebWindow> it frees.
  static void on_delivery_done(GObject* view, GAsyncResult* result, gpointer weak_window);

  std::string m_label;
  const WindowServices& m_services;
  GtkWindow* m_window = nullptr;  // owned by GTK's toplevel list until destroyed
  GObjectPtr<WebKitWebView> m_view;
  GObjectPtr<WebKitUserContentManager> m_content;
  std::shared_ptr<PageOutbox> m_outbox;
  std::unique_ptr<DropEvents> m_drops;
  std::uint64_t m_document_generation = 0;
  bool m_delivering = false;
  bool m_flush_again = false;
  gulong m_message_handler = 0;
};

}  // namespace qv::shell::gtk
