#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shell/ipc.h"
#include "support/result.h"

namespace qv::shell {

class EventBus;
class WindowHost;
struct ShellContext;

/// What the shell lends its plugins. Main thread only, except the event bus.
struct ShellServices {
  const ShellContext& context;
  EventBus& events;
  WindowHost& windows;
};

/// A shell plugin: owns the commands "plugin:<name>|<command>".
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;

  /// Called once, in registration order, while the shell builds the application; an error
  /// stops start-up with that text.
  virtual Result<Ok> setup(ShellServices& /*services*/) { return Ok{}; }

  /// Answers one command, already admitted by the calling window's permission set. Main
  /// thread; the reply may be given later from any thread.
  virtual void invoke(const CommandCall& call, std::string_view command, Reply reply) = 0;
};

/// The plugins in the order they were added, which is the order of their set-up.
class PluginRegistry {
 public:
  /// Adds a plugin after the others; fails when its name is taken.
  Result<Ok> add(std::unique_ptr<Plugin> plugin);

  Plugin* find(std::string_view name) const;

  const std::vector<std::unique_ptr<Plugin>>& ordered() const { return m_plugins; }

 private:
  std::vector<std::unique_ptr<Plugin>> m_plugins;
};

}  // namespace qv::shell
