#pragma once

// The process-wide state objects. Each is owned by one command family, which alone defines its
// contents; start-up creates them with the program's services and hands each to its family.

#include <cstdint>
#include <optional>

#include "browser/browser_sessions.h"
#include "mcp/mcp_runtime.h"
#include "support/async_rw_lock.h"
#include "ws_client/ws_client_handle.h"

namespace qv {

/// What WsClientState guards.
struct WsClientSlot {
  /// Bumped by every ws_connect and ws_disconnect, so a connect that was overtaken notices.
  std::uint64_t generation = 0;
  std::optional<ws::WsClientHandle> client;
};

/// The one running gateway client and its generation counter (gateway client family).
struct WsClientState {
  AsyncRwLock<WsClientSlot> slot;
  /// How long the links of clients started from now on wait for the gateway.
  ws::LinkTimeouts link_timeouts;
};

/// Running preview tunnels by port and the ports of the last scan (previews family).
struct PreviewTunnelState {};

/// Running Expo servers by project root (mobile preview family).
struct MobilePreviewState {};

// McpRuntimeState, running MCP servers by server id (MCP family): mcp/mcp_runtime.h.
// BrowserRuntimeState, open browser sessions by id (browser family): browser/browser_sessions.h.

}  // namespace qv
