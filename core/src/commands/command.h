#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/command_args.h"
#include "support/channel_sink.h"
#include "support/result.h"
#include "support/runtime.h"

namespace qv::commands {

/// A command's outcome: the value answered to the page (written as JSON; an ordered_json keeps
/// its member order, a plain json converted with Answer(value) keeps its sorted keys) or the
/// rejection text.
using Answer = Result<nlohmann::ordered_json>;

/// Opens the calling page's channel named by an argument's value; the reason on failure.
using OpenChannel = std::function<Result<ChannelSink>(const nlohmann::json& argument)>;

/// One call of a task command, as its handler receives it.
struct CommandRequest {
  CommandArgs args;
  std::string window_label;
  Runtime& runtime;
  /// Empty where no page made the call (the CLI, most tests).
  OpenChannel open_channel = {};
};

/// Runs on the thread that delivered the call and reads nothing from the payload.
using NowHandler = std::function<Answer()>;

/// Runs as its own task on the shared runtime. The function stored in the table must not be a
/// coroutine lambda with captures (its captures would die with the table while tasks run):
/// capture shared state and hand it by value to a coroutine function instead.
using TaskHandler = std::function<boost::asio::awaitable<Answer>(CommandRequest)>;

/// One row of a family's command table.
struct CommandEntry {
  std::string_view name;
  std::variant<NowHandler, TaskHandler> handler;
};

}  // namespace qv::commands
