#include "commands/gateway_rest_commands.h"

#include "commands/ai_preferences.h"
#include "commands/api_keys.h"
#include "commands/conversations.h"
#include "commands/models.h"
#include "commands/record_args.h"

namespace qv::commands {
namespace {

template <class Args>
using RestCommand = boost::asio::awaitable<Answer> (*)(gateway::RestClient&, Args);

// Reads the arguments, then runs the command on a client of its own.
template <class Args>
boost::asio::awaitable<Answer> run_rest_command(GatewayRestServices services,
                                                CommandRequest request, RestCommand<Args> command) {
  auto args = read_record_args<Args>(request.args);
  if (!args)
    co_return Err{std::move(args).error()};
  const std::shared_ptr<http::Client> client = services.make_client(request.runtime);
  gateway::RestClient rest(*client, services.options);
  Args read = std::move(args).value();
  co_return co_await command(rest, std::move(read));
}

template <class Args>
CommandEntry rest_entry(std::string_view name, const GatewayRestServices& services,
                        RestCommand<Args> command) {
  return {name, TaskHandler([services, command](CommandRequest request) {
            return run_rest_command<Args>(services, std::move(request), command);
          })};
}

}  // namespace

std::shared_ptr<http::Client> client_on_blocking_pool(Runtime& runtime) {
  return http::make_client(runtime.blocking_pool());
}

std::vector<CommandEntry> gateway_rest_commands(GatewayRestServices services) {
  using gateway::GatewayAuthArgs;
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
