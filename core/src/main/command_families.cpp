#include "main/command_families.h"

#include "commands/browser.h"
#include "commands/mcp.h"
#include "commands/tools.h"
#include "commands/workspace_git.h"
#include "commands/ws_control.h"
#include "platform/badge.h"
#include "platform/notifications.h"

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
  return ProgramServices{
      .system = {platform::make_desktop_notifier(), platform::make_launcher_badge(kDesktopId)},
      .gateway_rest = {},
  };
}

std::vector<commands::CommandEntry> program_commands(const ProgramServices& services) {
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
  return table;
}

}  // namespace qv::dispatch
