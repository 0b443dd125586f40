#pragma once

#include <boost/asio/awaitable.hpp>
#include <memory>

#include "support/channel_sink.h"
#include "ws_client/client_inbox.h"
#include "ws_client/ws_connect_opts.h"

namespace qv::ws {

/// One connection from its start to its end: connects, sends the hello frame, relays every
/// text message to events and writes every queued text, until a stop, a failure or the
/// gateway's close. After a failure (a time-out of timeouts among them) or a close it waits a
/// second and reports "reconnecting"; it never reconnects by itself. Must run on one thread (or
/// a strand). Closes the inbox when it ends.
boost::asio::awaitable<void> run_ws_client(WsConnectOpts opts, LinkTimeouts timeouts,
                                           ChannelSink events, std::shared_ptr<ClientInbox> inbox);

/// The wait at the end of a failed or closed connection: a second, then "reconnecting", unless
/// a stop comes first.
boost::asio::awaitable<void> wait_before_reconnect(const ChannelSink& events, ClientInbox& inbox);

}  // namespace qv::ws
