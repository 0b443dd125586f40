#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "preview/tunnel_client_install.h"
#include "preview/tunnel_state.h"

namespace qv::commands {

struct PreviewServices {
  /// The tunnels and the latest scan; start-up registers the same object with the shell.
  std::shared_ptr<PreviewTunnelState> state = std::make_shared<PreviewTunnelState>();
  /// Installs the tunnel client on the first start.
  std::shared_ptr<preview::TunnelClientInstaller> installer;
};

/// The real tunnel client installer: the program's release table, this platform, the user's
/// home folder.
std::shared_ptr<preview::TunnelClientInstaller> make_tunnel_client_installer();

/// preview_scan_ports, preview_start_tunnel, preview_stop_tunnel, preview_stop_all_tunnels.
std::vector<CommandEntry> preview_commands(const PreviewServices& services);

}  // namespace qv::commands
