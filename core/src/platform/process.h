#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <csignal>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/types.h>

#include "support/result.h"

// The one way the core starts child processes. Children start with exactly the environment
// given, default signal dispositions and an empty signal mask (the program itself ignores
// SIGPIPE, which a child must not inherit), and none of the program's descriptors beyond the
// three standard ones. Every child is reaped: by wait() or try_wait(), or else by the
// destructor, which kills it first.
namespace qv {

/// Where a child's standard stream goes.
enum class StdioMode {
  /// /dev/null.
  Null,
  /// The program's own stream.
  Inherit,
  /// A pipe the caller reads or writes through Process.
  Pipe,
};

/// An environment: name -> value. Names and values are bytes; nothing is decoded.
using Environment = std::map<std::string, std::string>;

/// The program's own environment, as a starting point for a child's.
Environment inherited_environment();

struct ProcessOptions {
  /// A path (relative paths count from working_dir), or a bare name looked up in the PATH of
  /// `environment` (empty PATH entries are skipped; no PATH searches "/bin:/usr/bin").
  std::string program;
  /// The arguments after argv[0]; argv[0] is `program` as given.
  std::vector<std::string> args;
  /// The child's entire environment.
  Environment environment;
  /// The child's current directory; empty keeps the program's.
  std::string working_dir;
  /// Starts the child as the leader of a new process group, so kill_group() reaches whatever
  /// it starts in turn.
  bool new_process_group = false;
  StdioMode stdin_mode = StdioMode::Null;
  StdioMode stdout_mode = StdioMode::Pipe;
  StdioMode stderr_mode = StdioMode::Pipe;
};

/// How a child ended: exactly one of the two is set.
struct ExitStatus {
  /// The exit code (0 to 255) when it exited normally.
  std::optional<int> code;
  /// The signal that ended it.
  std::optional<int> signal;

  bool success() const { return code == 0; }
};

/// The status as the program's messages write it: "Some(<code>)" for an exit code, "None" when
/// a signal ended the child.
std::string exit_status_text(const ExitStatus& status);

/// One started child. Thread-safe: kill(), kill_group() and try_wait() may be called from any
/// thread while a coroutine awaits wait(). The pipes, like any Asio object, are used from one
/// thread (or strand) at a time.
class Process {
 public:
  /// Starts a child. Its pipes and exit wait run on `executor`. Fails with the system's error,
  /// ENOENT for a program that is not found.
  static Result<std::unique_ptr<Process>, std::error_code> spawn(
      const boost::asio::any_io_executor& executor, const ProcessOptions& options);

  /// Kills the child with SIGKILL if its exit was not collected (its whole group if it leads
  /// one), then reaps it.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return m_pid; }

  /// The parent's ends of the pipes asked for in the options; closed otherwise. Close stdin to
  /// send end of file.
  boost::asio::writable_pipe& stdin_pipe() { return m_stdin; }
  boost::asio::readable_pipe& stdout_pipe() { return m_stdout; }
  boost::asio::readable_pipe& stderr_pipe() { return m_stderr; }

  /// Sends signal to the child alone. Once its exit has been collected nothing is sent (never
  /// to a later process that reuses the id) and the call succeeds.
  Result<Ok, std::error_code> kill(int signal = SIGKILL);

  /// Sends signal to the child's process group; only for a child started with
  /// new_process_group. The group outlives its leader while processes the child started are
  /// in it; once the group is empty the call succeeds without effect.
  Result<Ok, std::error_code> kill_group(int signal = SIGKILL);

  /// Sends signal to the child's process group only while the leader's exit has not been
  /// collected: its id then still names this group and no later one. Afterwards nothing is
  /// sent and the call succeeds.
  Result<Ok, std::error_code> kill_group_while_unreaped(int signal);

  /// Waits for the child to end and collects its status; afterwards it answers the collected
  /// status at once. One awaiting coroutine at a time; cancellable through Asio's cancellation
  /// slot (the child is then left running, not reaped).
  boost::asio::awaitable<ExitStatus> wait();

  /// The status if the child has ended (collecting it), else nothing. Never blocks.
  Result<std::optional<ExitStatus>, std::error_code> try_wait();

 private:
  Process(const boost::asio::any_io_executor& executor, pid_t pid, int pidfd, bool group_leader);
  std::optional<ExitStatus> reap(bool block);

  pid_t m_pid;
  int m_pidfd;
  bool m_group_leader;
  boost::asio::posix::stream_descriptor m_exit_watch;
  boost::asio::writable_pipe m_stdin;
  boost::asio::readable_pipe m_stdout;
  boost::asio::readable_pipe m_stderr;
  std::mutex m_mutex;
  std::optional<ExitStatus> m_status;
};

/// Reads pipe to its end, handing each piece (at most max_piece bytes) to on_piece as soon as
/// it arrives. End of file is success; another read error ends the read with that error.
boost::asio::awaitable<std::error_code> read_pieces(boost::asio::readable_pipe& pipe,
                                                    std::function<void(std::string_view)> on_piece,
                                                    std::size_t max_piece = 4096);

/// Reads pipe to its end and answers everything read (a read error ends it like end of file).
boost::asio::awaitable<std::string> read_to_end(boost::asio::readable_pipe& pipe);

/// What a child that ran to its end wrote, and how it ended.
struct ProcessOutput {
  ExitStatus status;
  std::string stdout_text;
  std::string stderr_text;
  /// Why the input was not all written (the child ended or closed its input first); empty when
  /// it was, or when there was none.
  std::error_code input_error;
  /// Standard output went past the limit asked for: stdout_text holds its first `limit` bytes
  /// and the child was killed, since the rest is not wanted.
  bool stdout_cut = false;
};

/// No limit on what run_to_completion keeps of standard output.
inline constexpr std::size_t kKeepAllOutput = static_cast<std::size_t>(-1);

/// Starts a child with piped stdout and stderr (and stdin when input is given, written while
/// the output is read, then closed), reads both to their end and waits for it, blocking the
/// calling thread: for tools that run on the blocking pool. At most stdout_limit bytes of
/// standard output are kept; one more ends the child (see ProcessOutput::stdout_cut).
Result<ProcessOutput, std::error_code> run_to_completion(ProcessOptions options,
                                                         std::optional<std::string> input = {},
                                                         std::size_t stdout_limit = kKeepAllOutput);

}  // namespace qv
