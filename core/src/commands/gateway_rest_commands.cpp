/*
 * Lists the rows of the gateway account commands, each joining a command name to the gateway
 * function that does the work and the argument type it takes. The services are passed to each row,
 * so the whole table uses the same client factory and call options.
 */
#include "commands/gateway_rest_commands.h"

#include "commands/rest_command.h"
#include "gateway_rest/ai_preferences.h"
#include "gateway_rest/api_keys.h"
#include "gateway_rest/conversations.h"
#include "gateway_rest/models.h"

namespace qv::commands {

// The default of GatewayRestServices::make_client. The table is built without a Runtime, so the
// client can be made only once a call brings one.
std::shared_ptr<http::Client> client_on_blocking_pool(Runtime& runtime) {
  return http::make_client(runtime.blocking_executor());
}

std::vector<CommandEntry> gateway_rest_commands(const GatewayRestServices& services) {
  using gateway::GatewayAuthArgs;
  // CommandEntry keeps the name as a string_view, so a name must outlive the table, as these
  // literals do.
  return {
      rest_entry<gateway::ChatConversationsArgs>("chat_conversations", services,
                                                 gateway::chat_conversations),
      rest_entry<gateway::ChatDeleteConversationArgs>("chat_delete_conversation", services,
                                                      gateway::chat_delete_conversation),
      rest_entry<GatewayAuthArgs>("usage_summary", services, gateway::usage_summary),
      rest_entry<GatewayAuthArgs>("billing_portal", services, gateway::billing_portal),
      rest_entry<GatewayAuthArgs>("ai_preferences", services, gateway::ai_preferences),
      rest_entry<gateway::UpdateModelSelectionArgs>("update_model_selection", services,
                                                    gateway::update_model_selection),
      rest_entry<gateway::UpdateUsageModeArgs>("update_usage_mode", services,
                                               gateway::update_usage_mode),
      rest_entry<gateway::ModelsCatalogArgs>("models_catalog", services, gateway::models_catalog),
      rest_entry<GatewayAuthArgs>("models_providers", services, gateway::models_providers),
      rest_entry<GatewayAuthArgs>("api_keys_list", services, gateway::api_keys_list),
  };
}

}  // namespace qv::commands
