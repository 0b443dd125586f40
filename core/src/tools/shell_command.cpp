#include "tools/shell_command.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <nlohmann/json.hpp>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "tools/git_runner.h"
#include "tools/shell_policy.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;
using Strand = asio::strand<asio::any_io_executor>;

constexpr std::size_t kPieceBytes = 4096;
// After a time-out or cancellation killed the group: how long output may still drain before
// the pipes are closed on whatever escaped the group and still holds them.
constexpr auto kDrainAfterKill = std::chrono::seconds(2);

// One output stream of a run: the bytes kept for the answer and how many arrived in all.
struct Capture {
  explicit Capture(std::string_view stream) : name(stream) {}
  std::string_view name;
  std::string kept;
  std::size_t total = 0;
  bool done = false;

  void add(std::string_view piece) {
    total += piece.size();
    if (kept.size() < MAX_OUTPUT_BYTES) {
      kept.append(piece.substr(0, MAX_OUTPUT_BYTES - kept.size()));
    }
  }
};

// Tells a run on its strand that it was cancelled; shared with the registry entry, which may
// outlive the run.
struct CancelSignal {
  explicit CancelSignal(const Strand& strand) : timer(strand, Clock::time_point::max()) {}
  asio::steady_timer timer;
  bool requested = false;  // on the strand only
};

// What the coroutines of one run share; all of it is used on the run's strand.
struct Run {
  Run(std::shared_ptr<Process> started, const ChunkSink& chunk_sink)
      : process(std::move(started)), sink(chunk_sink) {}
  std::shared_ptr<Process> process;
  const ChunkSink& sink;
  Capture out{"stdout"};
  Capture err{"stderr"};
  std::optional<ExitStatus> status;
};

asio::awaitable<void> drain(asio::readable_pipe& pipe, Capture& capture, const ChunkSink& sink) {
  if (capture.done) {
    co_return;
  }
  auto forward = [&capture, &sink](std::string_view piece) {
    capture.add(piece);
    if (sink) {
      sink(capture.name, lossy_utf8(piece));
    }
  };
  const std::error_code error = co_await read_pieces(pipe, forward, kPieceBytes);
  // Interrupted reads go on later; end of file and read errors end the stream.
  capture.done = error != std::errc::operation_canceled;
}

asio::awaitable<void> collect_exit(Run& run) {
  run.status = co_await run.process->wait();
}

// The shell has exited and both streams are closed.
asio::awaitable<void> finish(Run& run) {
  co_await (drain(run.process->stdout_pipe(), run.out, run.sink) &&
            drain(run.process->stderr_pipe(), run.err, run.sink) && collect_exit(run));
}

asio::awaitable<void> expire(asio::steady_timer& timer) {
  co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

asio::awaitable<void> cancelled(CancelSignal& signal) {
  if (!signal.requested) {
    co_await signal.timer.async_wait(asio::as_tuple(asio::use_awaitable));
  }
}

void kill_everything(Process& process) {
  // The shell itself, in case it left its group, then everything it started.
  (void)process.kill(SIGKILL);
  (void)process.kill_group(SIGKILL);
}

// Runs to the end of the output or the deadline or a cancellation; after either of the last
// two, gives the killed group a moment to close its output.
asio::awaitable<bool> run_to_end(Run& run, Clock::time_point deadline_at, CancelSignal& signal) {
  const auto executor = co_await asio::this_coro::executor;
  asio::steady_timer deadline(executor, deadline_at);
  auto first = co_await (finish(run) || expire(deadline) || cancelled(signal));
  if (first.index() == 0) {
    co_return false;
  }
  const bool timed_out = first.index() == 1;
  if (timed_out) {
    kill_everything(*run.process);
  }
  asio::steady_timer grace(executor, kDrainAfterKill);
  auto second = co_await (finish(run) || expire(grace));
  if (second.index() == 1) {
    run.process->stdout_pipe().close();
    run.process->stderr_pipe().close();
    if (!run.status) {
      run.status = co_await run.process->wait();
    }
  }
  co_return timed_out;
}

nlohmann::json command_result(const Run& run, bool timed_out, bool was_cancelled,
                              Clock::duration duration) {
  const TruncatedOutput out = truncate_output(run.out.kept, run.out.total);
  const TruncatedOutput err = truncate_output(run.err.kept, run.err.total);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
  return nlohmann::json{
      {"cancelled", was_cancelled},
      {"durationMs", static_cast<std::uint64_t>(milliseconds.count())},
      {"exitCode", run.status->code ? nlohmann::json(*run.status->code) : nlohmann::json()},
      {"stderr", err.text},
      {"stderrTruncated", err.truncated},
      {"stdout", out.text},
      {"stdoutTruncated", out.truncated},
      {"timedOut", timed_out},
  };
}

// Keeps a run registered under its request id for exactly as long as it runs.
class Registration {
 public:
  Registration(RunningCommands& registry, std::string request_id,
               std::shared_ptr<RunningCommand> run)
      : m_registry(registry), m_request_id(std::move(request_id)), m_run(std::move(run)) {
    if (!m_request_id.empty()) {
      m_registry.add(m_request_id, m_run);
    }
  }
  ~Registration() {
    if (!m_request_id.empty()) {
      m_registry.remove(m_request_id, m_run.get());
    }
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  RunningCommands& m_registry;
  std::string m_request_id;
  std::shared_ptr<RunningCommand> m_run;
};

asio::awaitable<ToolExecResult> run_on_strand(Strand strand, ProcessOptions options,
                                              std::chrono::milliseconds timeout, ChunkSink sink,
                                              std::string request_id, RunningCommands& registry) {
  const auto started = Clock::now();
  auto spawned = Process::spawn(strand, options);
  if (!spawned) {
    co_return ToolExecResult::failure("command failed to run: " + os_error_text(spawned.error()));
  }
  Run run{std::shared_ptr<Process>(std::move(spawned.value())), sink};
  auto signal = std::make_shared<CancelSignal>(strand);
  auto entry = std::make_shared<RunningCommand>(run.process, [strand, signal] {
    asio::post(strand, [signal] {
      signal->requested = true;
      signal->timer.cancel();
    });
  });
  bool timed_out = false;
  {
    Registration registration(registry, request_id, entry);
    try {
      timed_out = co_await run_to_end(run, started + timeout, *signal);
    } catch (const std::system_error& error) {
      co_return ToolExecResult::failure("command failed to run: " + os_error_text(error.code()));
    }
  }
  co_return ToolExecResult::ok(
      command_result(run, timed_out, entry->cancelled(), Clock::now() - started));
}

}  // namespace

bool is_shell_tool(std::string_view name) {
  return name == "run_command" || name == "execute_command" || name == "run_terminal_command";
}

asio::awaitable<ToolExecResult> run_shell_command(std::string workspace, RunCommandArgs args,
                                                  ChunkSink sink, std::string request_id,
                                                  RunningCommands& registry) {
  if (auto refusal = shell_command_refusal(args.command)) {
    co_return ToolExecResult::failure(std::move(*refusal));
  }
  auto dir = resolve_working_dir(workspace, args.working_dir);
  if (!dir) {
    co_return ToolExecResult::failure(std::move(dir.error()));
  }
  ProcessOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", std::string(trim_unicode_whitespace(args.command))};
  options.environment = scrubbed_environment(inherited_environment());
  options.working_dir = dir.value().string();
  // Its own group, so that a time-out or cancellation also reaches what the command started.
  options.new_process_group = true;
  // Never the program's own input: a command waiting on it would wait forever.
  options.stdin_mode = StdioMode::Null;
  Strand strand = asio::make_strand(co_await asio::this_coro::executor);
  co_return co_await asio::co_spawn(
      strand,
      run_on_strand(strand, std::move(options), shell_command_timeout(args.timeout_ms),
                    std::move(sink), std::move(request_id), registry),
      asio::use_awaitable);
}

}  // namespace qv::tools
