#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_config.h"
#include "shell/context.h"
#include "shell/event_bus.h"
#include "shell/ipc.h"
#include "shell/launch.h"
#include "shell/plugin.h"
#include "support/result.h"

namespace qv::shell {

/// Opens, closes and focuses windows at run time, by label. Main thread only, while the shell
/// runs.
class WindowHost {
 public:
  virtual ~WindowHost() = default;

  /// Opens a window from its record; fails when the label is taken or the shell is not running.
  virtual Result<Ok> open(const WindowConfig& config) = 0;
  /// Closes the window; false when there is none of that label.
  virtual bool close(std::string_view label) = 0;
  /// Shows the window, brings it to the front and gives it focus; false when there is none.
  virtual bool focus(std::string_view label) = 0;
};

/// Receives the paths of files the user dropped on a window, as the drop event gave them.
/// Main thread.
using FilesDroppedHandler =
    std::function<void(const std::string& window_label, const std::vector<std::string>& paths)>;

struct ShellOptions {
  /// Lets a WebDriver session drive the windows (tests only): the app then runs non-unique,
  /// opens no window by itself and makes one view per automation request.
  bool automation = false;
  /// Tests of the hand-over only: under automation, still register as the user session's one
  /// instance so that a later launch can hand over to the automated app.
  bool single_instance_under_automation = false;
  /// The process's command-line arguments after the program name. Only the deep-link URLs
  /// among them count (as this launch's URLs, or handed over by a later launch).
  std::vector<std::string> arguments;
};

/// The desktop shell: collects state objects, plugins and the command handler during start-up,
/// then builds the application and runs its event loop.
class Shell : public WindowHost {
 public:
  EventBus& events() { return *m_events; }
  std::shared_ptr<EventBus> shared_events() { return m_events; }
  PluginRegistry& plugins() { return m_plugins; }
  LaunchEvents& launches() { return m_launches; }
  /// Installs the handler of the program's own commands; without one, every such command is
  /// answered as not found.
  void set_invoke_handler(InvokeHandler handler) { m_invoke = std::move(handler); }
  /// Tells native code of every native file drop (pages get the drop as an event as well).
  void set_files_dropped_handler(FilesDroppedHandler handler) {
    m_files_dropped = std::move(handler);
  }

  /// Builds the application from the context and runs the event loop on the calling (main)
  /// thread until the application quits. Answers the loop's exit status, or why the
  /// application could not be built.
  virtual Result<int> run(ShellContext context) = 0;

 protected:
  Shell();

  const InvokeHandler& invoke_handler() const { return m_invoke; }
  const FilesDroppedHandler& files_dropped_handler() const { return m_files_dropped; }

 private:
  std::shared_ptr<EventBus> m_events;
  PluginRegistry m_plugins;
  LaunchEvents m_launches;
  InvokeHandler m_invoke;
  FilesDroppedHandler m_files_dropped;
};

/// The GTK + WebKitGTK shell.
std::unique_ptr<Shell> make_shell(ShellOptions options);

}  // namespace qv::shell
