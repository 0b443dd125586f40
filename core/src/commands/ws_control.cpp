/*
 * Starts, feeds and stops the process's gateway client, which lives in a slot behind a read-write
 * lock. Connecting and disconnecting both empty the slot and raise its generation in one step,
 * then stop the client they took out with the lock released. A connecting call also starts its
 * client outside the lock and stores it only if the generation is still its own. Sending holds the
 * read lock, so it delays both of them until its text is queued.
 */
#include "commands/ws_control.h"

#include <optional>
#include <string>
#include <utility>

#include "ws_client/ws_client_handle.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
using State = std::shared_ptr<WsClientState>;

constexpr std::string_view kEventsKey = "events";

Result<ChannelSink> open_events(CommandRequest& request, const nlohmann::json& value) {
  if (!request.open_channel) {
    return Err{request.args.invalid(kEventsKey, "no page to open a channel to")};
  }
  auto sink = request.open_channel(value);
  if (!sink) {
    return Err{request.args.invalid(kEventsKey, sink.error())};
  }
  return sink;
}

/// Empties the slot under the write lock; answers the new generation and the client found.
awaitable<std::pair<std::uint64_t, std::optional<ws::WsClientHandle>>> take_client(
    WsClientState& state) {
  auto slot = co_await state.slot.write();
  const std::uint64_t generation = ++slot->generation;
  co_return std::pair(generation, std::exchange(slot->client, std::nullopt));
}

awaitable<Answer> ws_connect(State state, CommandRequest request) {
  auto opts = request.args.required<ws::WsConnectOpts>("opts");
  auto events_arg = request.args.required<nlohmann::json>(kEventsKey);
  // Failing here or in open_events leaves the running client untouched, because the slot is
  // emptied only afterwards.
  if (auto failure = first_failure(opts, events_arg)) {
    co_return Err{std::move(*failure)};
  }
  auto events = open_events(request, events_arg.value());
  if (!events) {
    co_return Err{std::move(events).error()};
  }
  auto [generation, previous] = co_await take_client(*state);
  if (previous) {
    co_await ws::stop_ws_client(*previous);
    previous.reset();
  }
  auto handle =
      ws::start_ws_client(std::move(opts).value(), state->link_timeouts, std::move(events).value());
  std::optional<ws::WsClientHandle> overtaken;
  {
    auto slot = co_await state->slot.write();
    // Suppose this call took generation 5 and, while it waited for the old client to stop, another
    // connect or a disconnect took 6. The slot then reads 6, not 5, and storing this handle would
    // override the newer call, so it is stopped instead.
    if (slot->generation == generation) {
      slot->client = std::move(handle);
    } else {
      overtaken = std::move(handle);
    }
  }
  if (overtaken) {
    co_await ws::stop_ws_client(*overtaken);
  }
  co_return Answer(nullptr);
}

awaitable<Answer> ws_send(State state, CommandRequest request) {
  auto text = request.args.required<std::string>("json");
  if (!text) {
    co_return Err{std::move(text).error()};
  }
  // The read lock is held until the text is queued, so the client cannot leave the slot
  // half-way through a send.
  const auto slot = co_await state->slot.read();
  if (!slot->client) {
    co_return err("ws not connected");
  }
  // The slot may hold a client whose outgoing side is empty; that case answers "not connected",
  // distinct from the empty slot's "ws not connected".
  const auto outgoing = co_await slot->client->outgoing->lock();
  if (!*outgoing) {
    co_return err("not connected");
  }
  switch ((*outgoing)->send(std::move(text).value())) {
    case ws::Queued::Yes:
      co_return Answer(nullptr);
    case ws::Queued::Full:
      co_return err("ws send queue full: the gateway is not taking messages");
    case ws::Queued::Closed:
      break;
  }
  co_return err("channel closed");
}

awaitable<Answer> ws_disconnect(State state, CommandRequest /*request*/) {
  // An empty slot still has its generation raised, which is what makes a connect in progress give
  // up its client.
  auto taken = co_await take_client(*state);
  if (taken.second) {
    co_await ws::stop_ws_client(*taken.second);
  }
  co_return Answer(nullptr);
}

}  // namespace

std::vector<CommandEntry> ws_commands(const std::shared_ptr<WsClientState>& state) {
  return {
      {"ws_connect", TaskHandler([state](CommandRequest request) {
         return ws_connect(state, std::move(request));
       })},
      {"ws_send",
       TaskHandler([state](CommandRequest request) { return ws_send(state, std::move(request)); })},
      {"ws_disconnect", TaskHandler([state](CommandRequest request) {
         return ws_disconnect(state, std::move(request));
       })},
  };
}

}  // namespace qv::commands
