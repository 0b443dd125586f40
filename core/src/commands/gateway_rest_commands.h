#pragma once

// The gateway REST commands of the account views: conversations, usage, billing, AI
// preferences, models and API keys.

#include <functional>
#include <memory>
#include <vector>

#include "commands/command.h"
#include "gateway_rest/rest_client.h"
#include "platform/http_client.h"

namespace qv::commands {

/// Makes the HTTP client that one call uses.
using HttpClientFactory = std::function<std::shared_ptr<http::Client>(Runtime&)>;

/// The libcurl client on the runtime's blocking pool.
std::shared_ptr<http::Client> client_on_blocking_pool(Runtime& runtime);

struct GatewayRestServices {
  HttpClientFactory make_client = client_on_blocking_pool;
  /// The gateway call settings; tests shorten the time-outs.
  http::Options options = gateway::rest_options();
};

/// chat_conversations, chat_delete_conversation, usage_summary, billing_portal,
/// ai_preferences, update_model_selection, update_usage_mode, models_catalog,
/// models_providers, api_keys_list.
std::vector<CommandEntry> gateway_rest_commands(const GatewayRestServices& services);

}  // namespace qv::commands
