/*
 * Finds a page call's command by name, runs it and turns its outcome into a reply of JSON text or
 * error text. A NowHandler runs on the calling thread and has answered on return; a TaskHandler is
 * spawned on the runtime as a coroutine that replies when it ends. On both paths an exception from
 * the handler is logged and its text becomes the rejection.
 */
#include "main/dispatcher.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <utility>

#include <fmt/core.h>

#include "support/exception_text.h"
#include "support/logging.h"

namespace qv::dispatch {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::dispatch";

void answer(const Reply& reply, commands::Answer outcome) {
  if (!outcome) {
    reply(Err{std::move(outcome).error()});
    return;
  }
  // Text from the file system may hold invalid UTF-8; the page gets U+FFFD, never a throw.
  reply(outcome.value().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

commands::Answer run_now(const commands::NowHandler& handler, std::string_view name) {
  try {
    return handler();
  } catch (...) {
    auto text = exception_text(std::current_exception());
    log::error(kLogTarget, "command failed", {{"command", name}, {"error", text}});
    return Err{std::move(text)};
  }
}

// Every task answers exactly once: a throw becomes the call's rejection here.
boost::asio::awaitable<void> run_task(commands::TaskHandler handler,
                                      commands::CommandRequest request, Reply reply) {
  // Copied before the request is moved into the handler, since the log line after a failure still
  // needs it.
  const std::string name = request.args.command();
  std::exception_ptr failure;
  try {
    answer(reply, co_await handler(std::move(request)));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  auto text = exception_text(failure);
  log::error(kLogTarget, "command failed", {{"command", name}, {"error", text}});
  reply(Err{std::move(text)});
}

}  // namespace

Dispatcher::Dispatcher(Runtime& runtime, const std::vector<commands::CommandEntry>& table)
    : m_runtime(runtime) {
  for (const auto& entry : table) {
    // The keys are string_views, so the text of the names must outlive the dispatcher. emplace
    // leaves an existing key alone: of two entries with one name, the first stays.
    m_table.emplace(entry.name, entry.handler);
  }
}

bool Dispatcher::dispatch_command(CommandCall call, Reply reply) {
  const auto found = m_table.find(call.name);
  if (found == m_table.end()) {
    return false;
  }
  if (const auto* now = std::get_if<commands::NowHandler>(&found->second)) {
    answer(reply, run_now(*now, found->first));
    return true;
  }
  commands::CommandRequest request{
      commands::CommandArgs(std::move(call.name), std::move(call.payload)),
      std::move(call.window_label), m_runtime, std::move(call.open_channel)};
  // call.name has been moved from by now, so the task is named from the table's key.
  m_runtime.spawn(run_task(std::get<commands::TaskHandler>(found->second), std::move(request),
                           std::move(reply)),
                  std::string(found->first));
  return true;
}

void Dispatcher::dispatch(CommandCall call, const Reply& reply) {
  // The move below takes the name out of call even when no command is found, so the error text
  // needs this copy.
  std::string name = call.name;
  if (!dispatch_command(std::move(call), reply)) {
    reply(Err{fmt::format("Command {} not found", name)});
  }
}

}  // namespace qv::dispatch
