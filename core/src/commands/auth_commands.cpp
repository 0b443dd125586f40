/*
 * Builds the table rows for the account sign-in commands. A row made by session_entry hands its
 * gateway function the REST client, the shared AuthStores and the decoded arguments; auth_me and
 * auth_forgot_password take no stores and go through rest_entry. The session rows of one table
 * share one AuthStores object, so a refresh or logout works on the same stores as the login before
 * it.
 */
#include "commands/auth_commands.h"

#include "commands/rest_command.h"
#include "platform/keychain.h"

namespace qv::commands {
namespace {

using gateway::AuthStores;
using gateway::RestClient;

template <class Args>
using SessionCommand = boost::asio::awaitable<Answer> (*)(RestClient&, const AuthStores&, Args);

template <class Args>
CommandEntry session_entry(std::string_view name, const AuthServices& services,
                           SessionCommand<Args> command) {
  return {name, TaskHandler([services, command](CommandRequest request) {
            // The command gets the stores as a plain reference, so the shared_ptr copied into body
            // and into the table's row has to keep them alive while it runs.
            auto body = [stores = services.stores, command](RestClient& rest, Args args) {
              return command(rest, *stores, std::move(args));
            };
            return run_rest_command<Args>(services.rest, std::move(request), std::move(body));
          })};
}

}  // namespace

// Makes a new AuthStores on each call. AuthServices calls it as a default member value, so two
// default-built AuthServices hold separate stores objects.
std::shared_ptr<AuthStores> system_auth_stores() {
  return std::make_shared<AuthStores>(
      AuthStores{std::make_shared<gateway::RefreshTokenStore>(platform::make_system_keychain()),
                 gateway::LogoutMarker(), gateway::configured_gateway_origins()});
}

std::vector<CommandEntry> auth_commands(const AuthServices& services) {
  return {
      session_entry<gateway::LoginArgs>("auth_login", services, gateway::auth_login),
      session_entry<gateway::RegisterArgs>("auth_register", services, gateway::auth_register),
      rest_entry<gateway::ForgotPasswordArgs>("auth_forgot_password", services.rest,
                                              gateway::auth_forgot_password),
      session_entry<gateway::OAuthCompleteArgs>("auth_oauth_complete", services,
                                                gateway::auth_oauth_complete),
      session_entry<gateway::RefreshArgs>("auth_refresh", services, gateway::auth_refresh),
      rest_entry<gateway::GatewayAuthArgs>("auth_me", services.rest, gateway::auth_me),
      session_entry<gateway::LogoutArgs>("auth_logout", services, gateway::auth_logout),
  };
}

}  // namespace qv::commands
