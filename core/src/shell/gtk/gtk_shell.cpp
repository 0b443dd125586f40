/*
 * Runs the application on GtkApplication and keeps its web windows by label. run builds the asset
 * server and the router, then enters the GLib main loop, which calls back through static functions
 * that recover the shell from their self pointer. startup creates the web context, the window
 * services and the plugins; activate and open both lead to launched, which opens the configured
 * windows the first time and delivers the URLs. Under automation, windows are made when a
 * WebDriver session asks for them. A failed plugin setup is kept in m_startup_error and becomes
 * the result of run.
 */
#include "shell/gtk/gtk_shell.h"

#include "shell/bridge_script.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/window_plugin.h"
#include "shell/plugins/core_plugins.h"
#include "support/logging.h"

namespace qv::shell {

std::unique_ptr<Shell> make_shell(ShellOptions options) {
  return std::make_unique<gtk::GtkShell>(std::move(options));
}

namespace gtk {
namespace {
constexpr std::string_view kLogTarget = "quorvantel_desktop::shell";
constexpr std::string_view kMainWindow = "main";

// GLib sees the program name and the deep-link URLs only: our own options are read by the
// process entry, and GLib refuses options it does not know.
std::vector<std::string> glib_arguments(const AppConfig& config,
                                        const std::vector<std::string>& arguments) {
  // The first entry takes the place of argv[0]. With nothing after it GLib emits "activate"; with
  // a URL after it GLib emits "open".
  std::vector<std::string> kept{"quorvantel-desktop"};
  for (auto& url : deep_link_arguments(deep_link_schemes(config), arguments)) {
    kept.push_back(std::move(url));
  }
  return kept;
}
}  // namespace

// The token is made once per shell and handed to both the router and the window services, so the
// two sides hold the same value.
GtkShell::GtkShell(ShellOptions options)
    : m_options(std::move(options)), m_token(new_launch_token()) {
  // The shell's own command sets come first; the program's plugins follow in their order.
  (void)plugins().add(make_app_plugin());
  (void)plugins().add(make_event_plugin(events()));
  (void)plugins().add(make_window_plugin(*this));
}

GtkShell::~GtkShell() {
  // Releases the windows while every other member of the shell is still alive.
  m_windows.clear();
}

Result<int> GtkShell::run(ShellContext context) {
  // The asset server and the router are built from the context, so it has to be in place first.
  m_context.emplace(std::move(context));
  m_assets.emplace(*m_context->assets, m_context->config.content_security_policy);
  m_router.emplace(m_token, m_context->permissions, plugins(), invoke_handler());
  // One instance per user session: a later launch hands its deep-link URLs over the session
  // bus to the running one and ends. Without a session bus every launch runs on its own.
  const bool unique = !m_options.automation || m_options.single_instance_under_automation;
  // G_APPLICATION_HANDLES_OPEN is what makes GLib accept the URLs and pass them to on_open as
  // GFile objects.
  const auto flags = static_cast<GApplicationFlags>(
      G_APPLICATION_HANDLES_OPEN |
      (unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE));
  m_app.reset(gtk_application_new(m_context->config.identifier.c_str(), flags));
  g_signal_connect(m_app.get(), "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(m_app.get(), "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(m_app.get(), "open", G_CALLBACK(on_open), this);
  auto arguments = glib_arguments(m_context->config, m_options.arguments);
  // The pointers refer into the strings of arguments, which must stay unchanged until
  // g_application_run returns. The closing null is not counted: one URL gives a count of 2 and
  // three pointers.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const int status = g_application_run(G_APPLICATION(m_app.get()),
                                       static_cast<int>(arguments.size()), argv.data());
  m_windows.clear();
  // A quit during startup leaves no reason in the exit status, so a stored message takes
  // precedence over it.
  if (!m_startup_error.empty()) {
    return err(m_startup_error);
  }
  return status;
}

void GtkShell::on_startup(GApplication* /*app*/, gpointer self) {
  static_cast<GtkShell*>(self)->startup();
}

void GtkShell::on_activate(GApplication* /*app*/, gpointer self) {
  static_cast<GtkShell*>(self)->launched({});
}

void GtkShell::on_open(GApplication* /*app*/, GFile** files, gint count, const gchar* /*hint*/,
                       gpointer self) {
  std::vector<std::string> urls;
  for (gint i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    urls.emplace_back(uri);
    g_free(uri);
  }
  static_cast<GtkShell*>(self)->launched(std::move(urls));
}

void GtkShell::startup() {
  const auto* main_window = m_context->config.window(kMainWindow);
  // The setting applies to the whole process, so the theme of "main" decides for the other windows
  // too. It is set before a window exists.
  if (main_window != nullptr && main_window->theme == "Dark") {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  }
  m_web_context.reset(webkit_web_context_new());
  register_asset_scheme(m_web_context.get(), *m_assets);
  collect_plugin_scripts();
  // Comes after the web context and the plugin scripts because it takes both. Once it is set,
  // open() stops refusing. The callback erases a window by label and so gives up the map's share
  // of it.
  m_services.emplace(WindowServices{
      m_web_context.get(), m_context->bridge_script, m_plugin_scripts, m_context->permissions,
      m_token, *m_router, events(), m_options.automation,
      [this](const std::string& label) { m_windows.erase(label); }, files_dropped_handler()});
  if (m_options.automation) {
    webkit_web_context_set_automation_allowed(m_web_context.get(), TRUE);
    g_signal_connect(m_web_context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     this);
  }
  // Plugins are set up once the services exist, so a plugin may open a window from its setup, and
  // before launched runs, so their window hooks see the first windows.
  if (auto plugins_ready = set_up_plugins(); !plugins_ready) {
    m_startup_error = std::move(plugins_ready).error();
    g_application_quit(G_APPLICATION(m_app.get()));
  }
}

Result<Ok> GtkShell::set_up_plugins() {
  ShellServices services{*m_context, events(), *this};
  for (const auto& plugin : plugins().ordered()) {
    // The first failure ends the loop, and the plugins after it are not set up.
    if (auto ready = plugin->setup(services); !ready) {
      return err("plugin " + std::string(plugin->name()) + " failed to set up: " + ready.error());
    }
  }
  return Ok{};
}

// This process's own launch, or a later one handed over to it (with or without URLs).
void GtkShell::launched(std::vector<std::string> urls) {
  // GLib can still emit "activate" or "open" after startup has asked to quit; no window may open
  // then.
  if (!m_startup_error.empty()) {
    return;
  }
  // Read before m_activated changes, so the first launch is delivered with later false and the
  // following ones with true. The first windows are opened before the URLs go out.
  const bool later = m_activated;
  if (!later) {
    m_activated = true;
    open_first_windows();
  }
  launches().deliver({.later = later, .urls = std::move(urls)});
}

void GtkShell::open_first_windows() {
  if (m_options.automation) {
    // Windows come from the WebDriver session; keep running until it asks for one.
    g_application_hold(G_APPLICATION(m_app.get()));
    // Pairs the hold with a single release in on_automation_view, made once the first window
    // exists.
    m_held = true;
    return;
  }
  for (const auto& window : m_context->config.windows) {
    if (!window.create) {
      continue;
    }
    // A window that cannot be opened is logged and the remaining ones are still tried.
    if (auto opened = open(window); !opened) {
      log::error(kLogTarget, "could not open a window",
                 {{"window", window.label}, {"error", opened.error()}});
    }
  }
}

// Page scripts follow the plugins' order, after the bridge they call through.
void GtkShell::collect_plugin_scripts() {
  for (const auto& plugin : plugins().ordered()) {
    const auto script = m_context->plugin_scripts.find(plugin->name());
    if (script != m_context->plugin_scripts.end()) {
      m_plugin_scripts.push_back({std::string(plugin->name()), script->second});
    }
  }
}

std::shared_ptr<WebWindow> GtkShell::make_window(const WindowConfig& config) {
  auto window = WebWindow::create(m_app.get(), config, *m_services);
  // The window is in the map before the hooks run, so a hook can already find it by label.
  // Assigning would replace an entry of the same label, which is why both callers check for one
  // first.
  m_windows[config.label] = window;
  for (const auto& hook : m_window_hooks) {
    hook(*window);
  }
  return window;
}

void GtkShell::on_window_created(std::function<void(WebWindow&)> hook) {
  m_window_hooks.push_back(std::move(hook));
}

Result<Ok> GtkShell::open(const WindowConfig& config) {
  if (!m_services) {
    return err("the shell is not running");
  }
  if (m_windows.contains(config.label)) {
    return err("a window labelled \"" + config.label + "\" is already open");
  }
  // The hooks have run by the time the page starts loading, so their signal handlers are connected
  // before its scripts can raise a dialog.
  make_window(config)->load_app_page(config.url);
  return Ok{};
}

bool GtkShell::close(std::string_view label) {
  auto* window = find(label);
  if (window != nullptr) {
    // The map entry is not erased here but by the callback in the window services, so the pointer
    // may dangle once destroy returns and is only compared with null afterwards.
    window->destroy();
  }
  return window != nullptr;
}

bool GtkShell::focus(std::string_view label) {
  auto* window = find(label);
  if (window != nullptr) {
    window->present();
  }
  return window != nullptr;
}

WebWindow* GtkShell::find(std::string_view label) const {
  const auto it = m_windows.find(label);
  return it == m_windows.end() ? nullptr : it->second.get();
}

void GtkShell::on_automation_started(WebKitWebContext* /*context*/,
                                     WebKitAutomationSession* session, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->m_context->config.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference, so the one from webkit_application_info_new is given
  // back.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
  // Swapped, so that g_application_quit receives the application and not the session: the program
  // ends together with its WebDriver session.
  g_signal_connect_swapped(session, "will-close", G_CALLBACK(g_application_quit),
                           shell->m_app.get());
}

// The first view a WebDriver session asks for is window "main"; a further one is the second
// window the app knows, "mobile-preview". Views start blank: the test navigates them.
WebKitWebView* GtkShell::on_automation_view(WebKitAutomationSession* /*session*/, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const auto* main_window = shell->m_context->config.window(kMainWindow);
  if (main_window == nullptr) {
    return nullptr;
  }
  auto config = *main_window;
  // The second window is a copy of the configuration of "main" with another label and title. While
  // both are open, a further request finds its label taken and gets null.
  if (shell->m_windows.contains(kMainWindow)) {
    config.label = "mobile-preview";
    config.title = "Mobile Preview";
  }
  if (shell->m_windows.contains(config.label)) {
    return nullptr;
  }
  auto window = shell->make_window(config);
  if (shell->m_held) {
    shell->m_held = false;
    g_application_release(G_APPLICATION(shell->m_app.get()));
  }
  return window->view();
}

}  // namespace gtk
}  // namespace qv::shell
