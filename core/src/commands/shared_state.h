#pragma once

// The five process-wide state objects. Start-up creates each empty, in this order, and
// registers it with the shell, where any command finds it by type. Each is owned by one
// command family, which alone defines its contents.

namespace qv {

/// The one running gateway client and its generation counter (gateway client family).
struct WsClientState {};

/// Running preview tunnels by port and the ports of the last scan (previews family).
struct PreviewTunnelState {};

/// Running Expo servers by project root (mobile preview family).
struct MobilePreviewState {};

/// Open browser sessions by id (browser family).
struct BrowserRuntimeState {};

/// Running MCP servers by server id (MCP family).
struct McpRuntimeState {};

}  // namespace qv
