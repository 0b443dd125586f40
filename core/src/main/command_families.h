#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/gateway_rest_commands.h"
#include "commands/system.h"

namespace qv::dispatch {

/// What the command families are built with, one member per family that needs services.
struct ProgramServices {
  commands::SystemServices system;
  commands::GatewayRestServices gateway_rest;
};

/// The real OS services.
ProgramServices make_program_services();

/// Every family's command table, joined: the one list of families in the program.
std::vector<commands::CommandEntry> program_commands(const ProgramServices& services);

}  // namespace qv::dispatch
