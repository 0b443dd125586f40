/*
 * Builds the services that the program's commands share, joins the command tables made from them
 * into one, and ends child processes at quit. The tables and the quit step are handed the same
 * ProgramServices, so what a command opened can be closed through the state held there. The quit
 * step needs a running runtime, because it starts a coroutine there and waits for it.
 */
#include "main/command_families.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "commands/browser.h"
#include "commands/mcp.h"
#include "commands/mobile_preview.h"
#include "commands/preview.h"
#include "commands/tools.h"
#include "commands/workspace_git.h"
#include "commands/ws_control.h"
#include "mobile_preview/expo_runner.h"
#include "platform/badge.h"
#include "platform/notifications.h"
#include "preview/tunnels.h"

namespace qv::dispatch {
namespace {

// The launcher matches the badge to the application by its desktop file.
constexpr const char* kDesktopId = "com.quorvantel.desktop.desktop";

void append(std::vector<commands::CommandEntry>& table,
            std::vector<commands::CommandEntry> family) {
  table.insert(table.end(), std::make_move_iterator(family.begin()),
               std::make_move_iterator(family.end()));
}

}  // namespace

ProgramServices make_program_services() {
  ProgramServices services{
      .system = {platform::make_desktop_notifier(), platform::make_launcher_badge(kDesktopId)},
      .gateway_rest = {},
  };
  services.preview.installer = commands::make_tunnel_client_installer();
  return services;
}

void stop_children_on_quit(const ProgramServices& services, Runtime& runtime) {
  services.browser->close_all();
  // The state comes in as arguments, not captures, so the coroutine's own frame holds the
  // shared_ptrs across each co_await. The second stop starts only when the first has finished.
  auto stop = [](std::shared_ptr<PreviewTunnelState> tunnels,
                 std::shared_ptr<MobilePreviewState> servers) -> boost::asio::awaitable<void> {
    co_await preview::stop_tunnels_on_quit(std::move(tunnels));
    co_await mobile_preview::stop_all_expo(std::move(servers));
  };
  // Blocks the calling thread until both stops are done. Unlike get(), wait() does not rethrow, so
  // an exception from the coroutine stays in the future.
  boost::asio::co_spawn(runtime.executor(), stop(services.preview.state, services.mobile_preview),
                        boost::asio::use_future)
      .wait();
}

std::vector<commands::CommandEntry> program_commands(const ProgramServices& services) {
  // For the dispatcher the order matters only for duplicates: it keeps the first entry of a name,
  // so an earlier family wins.
  std::vector<commands::CommandEntry> table;
  append(table, commands::system_commands(services.system));
  append(table, commands::tool_commands(services.tools));
  append(table, commands::gateway_rest_commands(services.gateway_rest));
  append(table, commands::auth_commands(services.auth));
  append(table, commands::ws_commands(services.ws_client));
  append(table, commands::mcp_commands(services.mcp));
  append(table, commands::workspace_commands(services.workspace));
  append(table, commands::workspace_git_commands(services.workspace));
  append(table, commands::browser_commands(services.browser));
  append(table, commands::preview_commands(services.preview));
  append(table, commands::mobile_preview_commands(services.mobile_preview));
  return table;
}

}  // namespace qv::dispatch
