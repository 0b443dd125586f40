#pragma once

#include <memory>
#include <utility>

#include "commands/command.h"
#include "commands/gateway_rest_commands.h"
#include "commands/record_args.h"

namespace qv::commands {

/// Reads the call's arguments as Args, then awaits body(rest, args) with a client of the
/// call's own. body is copied into the call, so what it captures lives as long as the call.
template <class Args, class Body>
boost::asio::awaitable<Answer> run_rest_command(GatewayRestServices services,
                                                CommandRequest request, Body body) {
  auto args = read_record_args<Args>(request.args);
  if (!args)
    co_return Err{std::move(args).error()};
  const std::shared_ptr<http::Client> client = services.make_client(request.runtime);
  gateway::RestClient rest(*client, services.options);
  Args read = std::move(args).value();
  co_return co_await body(rest, std::move(read));
}

template <class Args>
using RestCommand = boost::asio::awaitable<Answer> (*)(gateway::RestClient&, Args);

/// The table row of a command that needs nothing but the gateway.
template <class Args>
CommandEntry rest_entry(std::string_view name, const GatewayRestServices& services,
                        RestCommand<Args> command) {
  return {name, TaskHandler([services, command](CommandRequest request) {
            return run_rest_command<Args>(services, std::move(request), command);
          })};
}

}  // namespace qv::commands
