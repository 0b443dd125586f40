/*
 * Connects the preview commands to the port scan and the tunnels. The rows share one
 * PreviewTunnelState, so a stop works on the same tunnels as the start before it, and only the
 * start row also holds the installer. Handlers check arguments, then give the operation its own
 * share of the state for as long as it runs.
 */
#include "commands/preview.h"

#include <cstdint>
#include <utility>

#include "platform/target.h"
#include "platform/user_dirs.h"
#include "preview/port_scan.h"
#include "preview/tunnels.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
using State = std::shared_ptr<PreviewTunnelState>;
using Installer = std::shared_ptr<preview::TunnelClientInstaller>;

awaitable<Answer> preview_scan_ports(State state, CommandRequest request) {
  co_return co_await preview::scan_preview_ports(std::move(state),
                                                 request.runtime.blocking_executor());
}

awaitable<Answer> preview_start_tunnel(State state, Installer installer, CommandRequest request) {
  // Both keys are read before either is checked, so that a survey of the command's keys finds
  // localApproval even when port fails.
  const auto port = request.args.required<std::uint16_t>("port");
  // A missing localApproval is an argument error, not a false. A false one is passed on, and
  // start_preview_tunnel deals with it.
  const auto approved = request.args.required<bool>("localApproval");
  if (auto failure = first_failure(port, approved)) {
    co_return err(std::move(*failure));
  }
  co_return co_await preview::start_preview_tunnel(std::move(state), std::move(installer),
                                                   request.runtime, port.value(), approved.value());
}

awaitable<Answer> preview_stop_tunnel(State state, CommandRequest request) {
  const auto port = request.args.required<std::uint16_t>("port");
  if (!port) {
    co_return Err{port.error()};
  }
  co_return Answer(co_await preview::stop_preview_tunnel(std::move(state), port.value()));
}

// Reads no arguments, so it has no rejection of its own; null is answered after the stop has been
// awaited.
awaitable<Answer> preview_stop_all_tunnels(State state, CommandRequest /*request*/) {
  co_await preview::stop_all_preview_tunnels(std::move(state));
  co_return Answer(nullptr);
}

}  // namespace

// PreviewServices creates its state by default but leaves installer null, so the code that fills
// it in has to supply one, such as this.
std::shared_ptr<preview::TunnelClientInstaller> make_tunnel_client_installer() {
  return std::make_shared<preview::TunnelClientInstaller>(preview::default_tunnel_client_releases(),
                                                          std::string(platform::kTargetTriple),
                                                          platform::home_dir);
}

std::vector<CommandEntry> preview_commands(const PreviewServices& services) {
  // Each lambda captures just the pointers its handler needs and copies them on every call, which
  // leaves the row ready for the next one.
  return {
      {"preview_scan_ports", TaskHandler([state = services.state](CommandRequest request) {
         return preview_scan_ports(state, std::move(request));
       })},
      {"preview_start_tunnel", TaskHandler([state = services.state, installer = services.installer](
                                               CommandRequest request) {
         return preview_start_tunnel(state, installer, std::move(request));
       })},
      {"preview_stop_tunnel", TaskHandler([state = services.state](CommandRequest request) {
         return preview_stop_tunnel(state, std::move(request));
       })},
      {"preview_stop_all_tunnels", TaskHandler([state = services.state](CommandRequest request) {
         return preview_stop_all_tunnels(state, std::move(request));
       })},
  };
}

}  // namespace qv::commands
