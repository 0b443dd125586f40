#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/ipc.h"

namespace qv::shell {

class PermissionSets;
class PluginRegistry;

/// A message posted by a page to the bridge's script message handler.
struct IpcMessage {
  std::string_view text;          // {"cmd": ..., "args": {...}, "token": ...} as JSON text
  std::string window_label;       // the window whose web view received it
  std::string_view document_uri;  // the web view's current URI
  std::shared_ptr<PageOutbox> page;
};

/// Admits page calls and routes them. Only the top frame of a page served by our own scheme
/// knows the per-launch token, so a framed page (a dev server, the Expo page) cannot reach
/// native code even though the message handler is visible to it. Shell and plugin commands
/// are checked against the calling window's permission set; the program's own commands go to
/// the invoke handler.
class IpcRouter {
 public:
  IpcRouter(std::string launch_token, const PermissionSets& permissions,
            const PluginRegistry& plugins, InvokeHandler invoke);

  /// Main thread. Answers exactly once through reply, possibly later; never throws.
  void route(const IpcMessage& message, const Reply& reply) const;

 private:
  bool admitted(std::string_view token, std::string_view document_uri) const;
  void route_admitted(const IpcMessage& message, const Reply& reply) const;
  void route_plugin(const CommandCall& call, const Reply& reply) const;

  std::string m_token;
  const PermissionSets& m_permissions;
  const PluginRegistry& m_plugins;
  InvokeHandler m_invoke;
};

/// The text of a refused call from outside the application's own page.
inline constexpr std::string_view kRefusedCaller =
    "IPC call refused: it did not come from the application's own page";

}  // namespace qv::shell
