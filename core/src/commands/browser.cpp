/*
 * Connects the browser commands to the operations in qv::browser. A call's request goes to a
 * coroutine that decodes the record under "args", runs the operation on the shared
 * BrowserRuntimeState and writes its ToolExecResult as JSON. Bad arguments reject the call before
 * the operation starts, while a ToolExecResult is sent as an ordinary answer, whatever it reports.
 */
#include "commands/browser.h"

#include <utility>

#include "browser/browser_launch.h"
#include "browser/page_commands.h"
#include "platform/http_client.h"
#include "support/tool_result.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
using State = std::shared_ptr<BrowserRuntimeState>;

template <class Args>
using PageCommand = awaitable<ToolExecResult> (*)(BrowserRuntimeState&, Args);

// The locator is read from the environment and the HTTP client made anew on each call. Both are
// locals of the coroutine, so the references passed to browser_create_session hold until its await
// ends.
awaitable<Answer> create_session(State state, CommandRequest request) {
  auto args = request.args.required<browser::BrowserCreateSessionArgs>("args");
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  const auto locator = browser::BrowserLocator::from_environment();
  const auto client = http::make_client(request.runtime.blocking_executor());
  co_return Answer(to_json(
      co_await browser::browser_create_session(*state, locator, *client, std::move(args).value())));
}

// The operation is a template argument, not a parameter, so each instance has the plain (State,
// CommandRequest) signature that bind accepts.
template <class Args, PageCommand<Args> run>
awaitable<Answer> page_command(State state, CommandRequest request) {
  auto args = request.args.required<Args>("args");
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  co_return Answer(to_json(co_await run(*state, std::move(args).value())));
}

// Stopping the browser waits for it and deletes its profile: blocking work.
awaitable<Answer> close_session(State state, CommandRequest request) {
  auto args = request.args.required<browser::BrowserCloseSessionArgs>("args");
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // The job holds its own share of the state and its own arguments, so it needs nothing from the
  // request while it runs on the pool.
  auto close = [state, args = std::move(args).value()] {
    return browser::browser_close_session(*state, args);
  };
  co_return Answer(to_json(co_await request.runtime.run_blocking(close)));
}

// The returned lambda is not a coroutine: it copies state into the handler's parameter, which
// lives in the coroutine's frame. A running call therefore survives the destruction of the table.
template <awaitable<Answer> (*handler)(State, CommandRequest)>
TaskHandler bind(const State& state) {
  return [state](CommandRequest request) { return handler(state, std::move(request)); };
}

}  // namespace

std::vector<CommandEntry> browser_commands(const State& state) {
  using namespace browser;
  return {
      {"browser_create_session", bind<create_session>(state)},
      {"browser_navigate", bind<page_command<BrowserNavigateArgs, browser_navigate>>(state)},
      {"browser_screenshot", bind<page_command<BrowserScreenshotArgs, browser_screenshot>>(state)},
      {"browser_click", bind<page_command<BrowserClickArgs, browser_click>>(state)},
      {"browser_type", bind<page_command<BrowserTypeArgs, browser_type>>(state)},
      {"browser_get_elements",
       bind<page_command<BrowserGetElementsArgs, browser_get_elements>>(state)},
      {"browser_close_session", bind<close_session>(state)},
  };
}

}  // namespace qv::commands
