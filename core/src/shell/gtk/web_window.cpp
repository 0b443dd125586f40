/*
 * Hosts a web view in a GTK window and carries traffic between its page and native code. Page
 * calls arrive in on_message and go to the router with a reply bound to the current document.
 * Native messages collect in the outbox, whose wake-up posts flush to the main loop; flush runs
 * one delivery script at a time, and on_delivery_done starts the next. The signal handlers hold a
 * raw pointer to the window, so the destructor disconnects them first.
 */
#include "shell/gtk/web_window.h"

#include <sodium.h>

#include "shell/app_origin.h"
#include "shell/bridge_script.h"
#include "shell/event_bus.h"
#include "shell/gtk/script_reply.h"
#include "shell/ipc_router.h"
#include "shell/page_outbox.h"
#include "shell/permissions.h"
#include "support/logging.h"
#include "support/main_thread.h"

namespace qv::shell::gtk {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::shell::window";
constexpr const char* kMessageHandler = "qv";
// One page call per batch; the caps keep a single call short so the main loop stays responsive
// during a flood of channel messages.
constexpr std::size_t kBatchEntries = 4096;
constexpr std::size_t kBatchBytes = 1 << 20;

void apply_geometry(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_default_size(window, config.size.width, config.size.height);
  GdkGeometry geometry{};
  // GTK reads only the limits whose hint bit is set, so the zeros left in geometry for an absent
  // limit do not count. With a minimum of 800 by 600 and no maximum, hints is GDK_HINT_MIN_SIZE
  // alone.
  int hints = 0;
  if (config.min_size) {
    geometry.min_width = config.min_size->width;
    geometry.min_height = config.min_size->height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_size) {
    geometry.max_width = config.max_size->width;
    geometry.max_height = config.max_size->height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  if (config.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
}

void apply_behaviour(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
  gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
  if (config.maximized) {
    gtk_window_maximize(window);
  }
  if (config.fullscreen) {
    gtk_window_fullscreen(window);
  }
}

}  // namespace

WebWindow::WebWindow(const WindowConfig& config, const WindowServices& services)
    : m_label(config.label), m_services(services) {}

std::shared_ptr<WebWindow> WebWindow::create(GtkApplication* app, const WindowConfig& config,
                                             const WindowServices& services) {
  std::shared_ptr<WebWindow> window(new WebWindow(config, services));
  // build calls weak_from_this, which yields an empty pointer until a shared_ptr owns the object,
  // so this work cannot move into the constructor.
  window->build(app, config);
  return window;
}

void WebWindow::build(GtkApplication* app, const WindowConfig& config) {
  m_window = GTK_WINDOW(gtk_application_window_new(app));
  apply_geometry(m_window, config);
  apply_behaviour(m_window, config);
  // The manager must exist first: a web view accepts its context, content manager and automation
  // flag at construction only.
  m_content.reset(webkit_user_content_manager_new());
  // Sinking the floating reference gives m_view a reference of its own, so the view outlasts the
  // GTK window and the destructor can still reach it.
  m_view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_services.web_context,
                   "user-content-manager", m_content.get(), "is-controlled-by-automation",
                   m_services.automation ? TRUE : FALSE, nullptr))));
  gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view.get()));
  std::weak_ptr<WebWindow> weak = weak_from_this();
  m_outbox = std::make_shared<PageOutbox>([weak] {
    qv::post_to_main([weak] {
      if (const auto window = weak.lock()) {
        window->flush();
      }
    });
  });
  m_services.events.attach(m_label, m_outbox);
  if (config.drag_drop_enabled) {
    m_drops = std::make_unique<DropEvents>(GTK_WIDGET(m_view.get()), [this](nlohmann::json e) {
      // Native code hears of a drop only from here, never from a page's own events.
      if (e["type"] == "drop" && m_services.files_dropped) {
        m_services.files_dropped(m_label, e["paths"].get<std::vector<std::string>>());
      }
      m_services.events.emit_to(m_label, "window:drag-drop", e);
    });
  }
  install_bridge();
  connect_signals();
  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(m_window));
  }
  if (config.focus && config.visible) {
    gtk_window_present(m_window);
  }
}

// Page scripts go into the top frame of our own pages only; frames never get them.
void WebWindow::add_page_script(const std::string& source) {
  const std::string pattern = std::string(kAppOrigin) + "/*";
  const gchar* const allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(m_content.get(), script);
  webkit_user_script_unref(script);
}

void WebWindow::install_bridge() {
  add_page_script(bridge_script_for(m_services.bridge_script, m_services.launch_token, m_label));
  for (const auto& script : m_services.plugin_scripts) {
    if (m_services.permissions.grants_plugin(m_label, script.plugin)) {
      add_page_script(script.source);
    }
  }
  const std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  // Connect before registering the name, or a message posted in between would find no listener.
  m_message_handler =
      g_signal_connect(m_content.get(), signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(),
                                                                         kMessageHandler, nullptr);
}

void WebWindow::connect_signals() {
  g_signal_connect(m_view.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(m_view.get(), "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_focus), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

WebWindow::~WebWindow() {
  m_services.events.detach(m_label);
  // Calls still in progress may hold the outbox through CommandCall::page, so it is closed here
  // rather than left to its last owner.
  if (m_outbox) {
    m_outbox->close();
  }
  g_signal_handlers_disconnect_by_data(m_view.get(), this);
  g_signal_handler_disconnect(m_content.get(), m_message_handler);
  webkit_user_content_manager_unregister_script_message_handler(m_content.get(), kMessageHandler);
  // Still set only if GTK has not destroyed the window yet. Disconnecting first keeps
  // gtk_widget_destroy from calling on_destroy on an object already in its destructor.
  if (m_window != nullptr) {
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(GTK_WIDGET(m_window));
  }
}

void WebWindow::load_app_page(std::string_view url) {
  std::string uri(kAppOrigin);
  // "index.html" becomes the origin plus "/index.html", while "/mobile-preview?x=1" is appended as
  // it stands.
  if (!url.starts_with('/')) {
    uri += '/';
  }
  uri += url;
  webkit_web_view_load_uri(m_view.get(), uri.c_str());
}

void WebWindow::present() {
  gtk_window_present(m_window);
}

// Runs on_destroy before it returns, and the shell may drop its last reference there, so a caller
// must not touch the window afterwards without a reference of its own.
void WebWindow::destroy() {
  gtk_widget_destroy(GTK_WIDGET(m_window));
}

bool WebWindow::shows_app_page() const {
  const gchar* uri = webkit_web_view_get_uri(m_view.get());
  // Without the slash, a longer host name that merely starts with the origin would pass as our
  // page.
  const std::string origin = std::string(kAppOrigin) + "/";
  return uri != nullptr && std::string_view(uri).starts_with(origin);
}

void WebWindow::flush() {
  // A script is still running in the page: note the wake-up and let on_delivery_done come back
  // here, so that batches reach the page one after another.
  if (m_delivering) {
    m_flush_again = true;
    return;
  }
  auto batch = m_outbox->take(kBatchEntries, kBatchBytes);
  if (batch.json.empty()) {
    return;
  }
  // An earlier request for another flush is met by this take, so only what the caps left behind
  // counts now.
  m_flush_again = batch.more;
  if (!shows_app_page()) {
    // Channel and event payloads are for our own page only.
    log::debug(kLogTarget, "dropped page messages: the window shows a foreign page",
               {{"window", m_label}});
    // No script was started, so no callback will come; calling delivered directly goes on until
    // the backlog is drained.
    delivered();
    return;
  }
  m_delivering = true;
  // Messages that arrive before the page's bridge exists (load start) have no listener yet.
  const std::string script =
      "window.__QV_NATIVE__ && window.__QV_NATIVE__.deliver(" + batch.json + ")";
  // The callback may come after the window is gone, and it gets a single bare pointer, so the weak
  // pointer travels on the heap.
  auto* weak = new std::weak_ptr<WebWindow>(weak_from_this());
  webkit_web_view_evaluate_javascript(m_view.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      on_delivery_done, weak);
}

void WebWindow::on_delivery_done(GObject* view, GAsyncResult* result, gpointer weak_window) {
  std::unique_ptr<std::weak_ptr<WebWindow>> owner(
      static_cast<std::weak_ptr<WebWindow>*>(weak_window));
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  if (error != nullptr) {
    log::debug(kLogTarget, "page delivery failed", {{"error", error->message}});
    g_error_free(error);
  }
  if (const auto window = owner->lock()) {
    // A failed script ends the delivery just like a good one; otherwise m_delivering would stay
    // set and flush would send nothing more.
    window->m_delivering = false;
    window->delivered();
  }
}

void WebWindow::delivered() {
  if (m_flush_again) {
    m_flush_again = false;
    flush();
  }
}

gboolean WebWindow::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup(""));
  const gchar* uri = webkit_web_view_get_uri(window->m_view.get());
  const IpcMessage message{text.get(), window->m_label, uri != nullptr ? uri : "",
                           window->m_outbox};
  // The temporary from shared_from_this lasts until route returns, so a command that destroys this
  // window does not pull it away midway. The lines after it use locals only.
  window->m_services.router.route(
      message, make_script_reply(window->shared_from_this(), reply, jsc_value_get_context(value)));
  // The message may carry a secret (a vault password): our copy of its text goes now. The
  // page's own copy lives in its script engine, out of our reach.
  sodium_memzero(text.get(), message.text.size());
  return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self) {
  // Commit is the moment the new document replaces the old one. Replies made under generation 3
  // are dropped once it reads 4, while a load that is only starting leaves them valid.
  if (event == WEBKIT_LOAD_COMMITTED) {
    ++static_cast<WebWindow*>(self)->m_document_generation;
  }
}

gboolean WebWindow::on_focus(GtkWidget* /*widget*/, GdkEventFocus* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->m_services.events.emit_to(window->m_label, "window:focus", {{"focused", event->in != 0}});
  return FALSE;
}

gboolean WebWindow::on_view_close(WebKitWebView* /*view*/, gpointer self) {
  static_cast<WebWindow*>(self)->destroy();
  return TRUE;
}

void WebWindow::on_destroy(GtkWidget* /*widget*/, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // The destructor may run inside on_destroyed below. With m_window null it skips
  // gtk_widget_destroy, which would otherwise be entered a second time for the same window.
  g_signal_handlers_disconnect_by_data(window->m_window, window);
  window->m_window = nullptr;
  // A copy, because m_label dies with the window while the callback may still be reading it.
  const auto label = window->m_label;
  window->m_services.on_destroyed(label);  // may delete window
}

}  // namespace qv::shell::gtk
