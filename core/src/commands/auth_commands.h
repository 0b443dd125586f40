#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/gateway_rest_commands.h"
#include "gateway_rest/auth.h"

namespace qv::commands {

/// The keychain, logout marker and gateway setting of this system and build.
std::shared_ptr<gateway::AuthStores> system_auth_stores();

struct AuthServices {
  GatewayRestServices rest;
  std::shared_ptr<gateway::AuthStores> stores = system_auth_stores();
};

/// auth_login, auth_register, auth_forgot_password, auth_oauth_complete, auth_refresh,
/// auth_me, auth_logout.
std::vector<CommandEntry> auth_commands(const AuthServices& services);

}  // namespace qv::commands
