/*
 * Starts child processes with posix_spawn and follows them through a pidfd, delivering output and
 * exit status through Asio coroutines. Process::spawn resolves the program, plans the three
 * standard streams, starts the child and hands the parent's pipe ends to the Process. m_mutex
 * serialises collecting the exit, and m_status keeps the result for later calls. A Process
 * destroyed before its exit was collected kills the child and blocks until it is reaped.
 * run_to_completion drives all this on its own io_context.
 */
#include "platform/process.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36's <sys/pidfd.h> lacks the C linkage block C++ callers need.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;  // NOLINT: the C runtime's name

namespace qv {
namespace {

namespace asio = boost::asio;

// The default argument reads errno at the moment of the call, so call this before anything that
// may change errno.
std::error_code errno_code(int value = errno) {
  return {value, std::system_category()};
}

// An owned descriptor, closed unless released.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : m_fd(fd) {}
  ~OwnedFd() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  // The swap hands the old descriptor to other, whose destructor closes it. make_pipe relies on
  // this to close the low-numbered end it replaces.
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }

 private:
  int m_fd;
};

struct PipeEnds {
  OwnedFd parent;
  OwnedFd child;
};

// Both ends close on exec; the child's end is moved above the standard descriptors so that
// placing it on 0, 1 or 2 in the child never meets a descriptor that is itself 0, 1 or 2
// (possible when the program runs with a standard stream closed).
Result<PipeEnds, std::error_code> make_pipe(bool child_reads) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return Err(errno_code());
  }
  const int read_end = fds[0];
  const int write_end = fds[1];
  PipeEnds ends{OwnedFd(child_reads ? write_end : read_end),
                OwnedFd(child_reads ? read_end : write_end)};
  if (ends.child.get() <= STDERR_FILENO) {
    OwnedFd raised(::fcntl(ends.child.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (raised.get() < 0) {
      return Err(errno_code());
    }
    ends.child = std::move(raised);
  }
  return ends;
}

// Directories can pass the X_OK check too, hence the test for a regular file.
bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The program path to execute: a name without a slash is looked up in the child's own PATH,
// since the program's PATH may differ from the environment the child is given.
Result<std::string, std::error_code> resolve_program(const ProcessOptions& options) {
  const std::string& program = options.program;
  if (program.empty()) {
    return Err(errno_code(ENOENT));
  }
  if (program.find('/') != std::string::npos) {
    return program;
  }
  auto path_entry = options.environment.find("PATH");
  std::string_view search = "/bin:/usr/bin";
  if (path_entry != options.environment.end()) {
    search = path_entry->second;
  }
  // Empty entries, which shells read as the current directory, are skipped. The default search
  // path applies only when PATH is absent; a PATH set to nothing finds nothing.
  while (!search.empty()) {
    std::size_t colon = search.find(':');
    std::string_view dir = search.substr(0, colon);
    search = colon == std::string_view::npos ? std::string_view() : search.substr(colon + 1);
    if (dir.empty()) {
      continue;
    }
    std::string candidate = std::string(dir) + "/" + program;
    std::string checked = candidate;
    // The program is executed after the child has changed to working_dir, so a relative entry is
    // tested under that directory but returned unchanged. With working_dir "/srv/app", entry "bin"
    // and program "tool", "/srv/app/bin/tool" is tested and "bin/tool" returned.
    if (dir.front() != '/' && !options.working_dir.empty()) {
      checked = options.working_dir + "/" + candidate;
    }
    if (is_executable_file(checked)) {
      return candidate;
    }
  }
  return Err(errno_code(ENOENT));
}

std::vector<std::string> environment_entries(const Environment& environment) {
  std::vector<std::string> entries;
  entries.reserve(environment.size());
  for (const auto& [name, value] : environment) {
    std::string& entry = entries.emplace_back(name);
    entry += '=';
    entry += value;
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and stay
// unchanged. The closing null ends the array for exec.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr{};
  posix_spawn_file_actions_t actions{};
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Ignored signals and the signal mask survive exec. Without this reset the child would inherit the
// ignored SIGPIPE that spawn() sets up and whatever signals the calling thread blocks.
void set_attributes(SpawnSetup& setup, bool new_process_group) {
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (new_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the child's own pid the group id, which is why m_pid can be passed to killpg.
    posix_spawnattr_setpgroup(&setup.attr, 0);
  }
  posix_spawnattr_setflags(&setup.attr, flags);
}

// Places one standard stream of the child; a piped stream's parent end goes to parent_end.
Result<Ok, std::error_code> plan_stream(SpawnSetup& setup, StdioMode mode, int target,
                                        std::vector<OwnedFd>& child_ends, OwnedFd& parent_end) {
  if (mode == StdioMode::Null) {
    int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", flags, 0);
  } else if (mode == StdioMode::Pipe) {
    auto ends = make_pipe(target == STDIN_FILENO);
    if (!ends) {
      return Err(ends.error());
    }
    posix_spawn_file_actions_adddup2(&setup.actions, ends.value().child.get(), target);
    parent_end = std::move(ends.value().parent);
    // The dup2 action records only the descriptor's number, so the child's end must stay open
    // until posix_spawn has run.
    child_ends.push_back(std::move(ends.value().child));
  }
  return Ok{};
}

// A child that started but cannot be watched must still not outlive us as a zombie.
void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Environment inherited_environment() {
  Environment environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // The first '=' splits, so "A=b=c" gives A the value "b=c". Entries without one are left out.
    std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
      environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return environment;
}

// On return, child_ends closes the parent's copies of the child's pipe ends. If a write end stayed
// open here, reading the child's output would never reach end of file.
Result<std::unique_ptr<Process>, std::error_code> Process::spawn(
    const asio::any_io_executor& executor, const ProcessOptions& options) {
  // A write to a child that has gone must fail with EPIPE, not end the program.
  static std::once_flag sigpipe_once;
  std::call_once(sigpipe_once, [] { std::signal(SIGPIPE, SIG_IGN); });

  auto program = resolve_program(options);
  if (!program) {
    return Err(program.error());
  }
  SpawnSetup setup;
  set_attributes(setup, options.new_process_group);
  std::vector<OwnedFd> child_ends;
  OwnedFd parent_ends[3];
  const StdioMode modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
  for (int target = 0; target < 3; ++target) {
    auto planned = plan_stream(setup, modes[target], target, child_ends, parent_ends[target]);
    if (!planned) {
      return Err(planned.error());
    }
  }
  // File actions run in the order they were added. This one must follow the dup2 actions, whose
  // sources lie in the range it closes; it also keeps descriptors opened without close-on-exec out
  // of the child.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!options.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_dir.c_str());
  }

  // argv[0] is the name the caller gave, not the path that was found.
  std::vector<std::string> argv_strings{options.program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = environment_entries(options.environment);
  std::vector<char*> argv = c_strings(argv_strings);
  std::vector<char*> envp = c_strings(env_strings);

  pid_t pid = 0;
  int failure = ::posix_spawn(&pid, program.value().c_str(), &setup.actions, &setup.attr,
                              argv.data(), envp.data());
  // posix_spawn returns its error number instead of setting errno.
  if (failure != 0) {
    return Err(errno_code(failure));
  }
  int pidfd = ::pidfd_open(pid, 0);
  if (pidfd < 0) {
    // Saved first, because killing and reaping may overwrite errno.
    std::error_code error = errno_code();
    kill_and_reap(pid);
    return Err(error);
  }
  std::unique_ptr<Process> process(new Process(executor, pid, pidfd, options.new_process_group));
  // A negative descriptor means the stream was not piped. release() passes ownership on, so that
  // OwnedFd does not close a descriptor the pipe now uses.
  if (parent_ends[0].get() >= 0) {
    process->m_stdin.assign(parent_ends[0].release());
  }
  if (parent_ends[1].get() >= 0) {
    process->m_stdout.assign(parent_ends[1].release());
  }
  if (parent_ends[2].get() >= 0) {
    process->m_stderr.assign(parent_ends[2].release());
  }
  return process;
}

Process::Process(const asio::any_io_executor& executor, pid_t pid, int pidfd, bool group_leader)
    : m_pid(pid),
      m_pidfd(pidfd),
      m_group_leader(group_leader),
      m_exit_watch(executor, pidfd),
      m_stdin(executor),
      m_stdout(executor),
      m_stderr(executor) {}

// Once the child is reaped its pid may belong to another process, so nothing is signalled then.
// Otherwise a group leader takes its whole group down, while any other child is killed alone.
Process::~Process() {
  std::lock_guard lock(m_mutex);
  if (m_status) {
    return;
  }
  if (m_group_leader) {
    ::killpg(m_pid, SIGKILL);
  } else {
    ::pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
  }
  try {
    reap(true);
  } catch (const std::system_error&) {
    // Collected by someone else already: nothing is left to reap.
  }
}

// Both callers hold m_mutex. The result is empty only for a non-blocking call on a running child:
// waitid then succeeds and leaves si_pid at 0. A failure is thrown.
std::optional<ExitStatus> Process::reap(bool block) {
  siginfo_t info{};
  int flags = WEXITED | (block ? 0 : WNOHANG);
  int answer = 0;
  do {
    answer = ::waitid(P_PIDFD, static_cast<id_t>(m_pidfd), &info, flags);
  } while (answer < 0 && errno == EINTR);
  if (answer < 0) {
    throw std::system_error(errno_code(), "waiting for a child process");
  }
  if (info.si_pid == 0) {
    return std::nullopt;
  }
  ExitStatus status;
  // WEXITED reports ends of processes only, so the other codes mean death by a signal, whose
  // number is in si_status.
  if (info.si_code == CLD_EXITED) {
    status.code = info.si_status;
  } else {
    status.signal = info.si_status;
  }
  m_status = status;
  return status;
}

// The pidfd keeps naming this child, so the signal cannot hit a later process with the same pid.
// ESRCH, a child already gone, counts as success.
Result<Ok, std::error_code> Process::kill(int signal) {
  if (::pidfd_send_signal(m_pidfd, signal, nullptr, 0) != 0 && errno != ESRCH) {
    return Err(errno_code());
  }
  return Ok{};
}

Result<Ok, std::error_code> Process::kill_group(int signal) {
  if (!m_group_leader) {
    return Err(errno_code(EINVAL));
  }
  if (::killpg(m_pid, signal) != 0 && errno != ESRCH) {
    return Err(errno_code());
  }
  return Ok{};
}

Result<Ok, std::error_code> Process::kill_group_while_unreaped(int signal) {
  // Held so that no reap slips in between the look and the signal.
  const std::lock_guard lock(m_mutex);
  // An unreaped leader, even one that has exited, keeps its pid and thus the group id reserved.
  // After the reap that no longer holds, so the call succeeds without signalling.
  if (m_status) {
    return Ok{};
  }
  return kill_group(signal);
}

// A pidfd becomes readable when the process ends and stays so; an exit between try_wait() and the
// wait below therefore still wakes the loop, and the next try_wait() collects it.
asio::awaitable<ExitStatus> Process::wait() {
  for (;;) {
    if (auto status = try_wait(); !status) {
      throw std::system_error(status.error(), "waiting for a child process");
    } else if (status.value()) {
      co_return *status.value();
    }
    co_await m_exit_watch.async_wait(asio::posix::descriptor_base::wait_read, asio::use_awaitable);
  }
}

Result<std::optional<ExitStatus>, std::error_code> Process::try_wait() {
  std::lock_guard lock(m_mutex);
  // An exit can be collected just once, so later calls must answer from the stored status.
  if (m_status) {
    return m_status;
  }
  try {
    return reap(false);
  } catch (const std::system_error& error) {
    return Err(error.code());
  }
}

asio::awaitable<std::error_code> read_pieces(asio::readable_pipe& pipe,
                                             std::function<void(std::string_view)> on_piece,
                                             std::size_t max_piece) {
  std::string buffer(max_piece, '\0');
  for (;;) {
    auto [error, count] =
        co_await pipe.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    // Bytes are delivered before the error is looked at. The view points into the reused buffer
    // and holds only during the call.
    if (count > 0) {
      on_piece(std::string_view(buffer.data(), count));
    }
    // End of file is the normal end and is reported as no error.
    if (error == asio::error::eof) {
      co_return std::error_code();
    }
    if (error) {
      co_return error;
    }
  }
}

asio::awaitable<std::string> read_to_end(asio::readable_pipe& pipe) {
  std::string collected;
  co_await read_pieces(
      pipe, [&collected](std::string_view piece) { collected.append(piece); }, 65536);
  co_return collected;
}

// Exit code 3 gives "Some(3)"; a child ended by a signal gives "None".
std::string exit_status_text(const ExitStatus& status) {
  return status.code ? "Some(" + std::to_string(*status.code) + ")" : std::string("None");
}

namespace {

// Keeps at most limit bytes of the child's standard output; past that the child is killed and
// the rest drained unkept, so a runaway output never fills memory.
asio::awaitable<void> collect_stdout(Process& process, ProcessOutput& output, std::size_t limit) {
  co_await read_pieces(
      process.stdout_pipe(),
      [&process, &output, limit](std::string_view piece) {
        if (output.stdout_cut) {
          return;
        }
        // The stored size never passes limit, so this cannot wrap. With limit 10 and 8 bytes held,
        // a piece of 5 finds room for 2: those are kept, the output is marked cut and the child is
        // killed. A piece that exactly fills the room is no cut.
        const std::size_t room = limit - output.stdout_text.size();
        output.stdout_text.append(piece.substr(0, room));
        if (piece.size() > room) {
          output.stdout_cut = true;
          (void)process.kill();
        }
      },
      65536);
}

}  // namespace

Result<ProcessOutput, std::error_code> run_to_completion(ProcessOptions options,
                                                         std::optional<std::string> input,
                                                         std::size_t stdout_limit) {
  // Declared before the process so that it is destroyed after it, since the pipes and the exit
  // watch use its executor.
  asio::io_context context;
  options.stdin_mode = input ? StdioMode::Pipe : options.stdin_mode;
  options.stdout_mode = StdioMode::Pipe;
  options.stderr_mode = StdioMode::Pipe;
  auto spawned = Process::spawn(context.get_executor(), options);
  if (!spawned) {
    return Err(spawned.error());
  }
  Process& process = *spawned.value();
  ProcessOutput output;
  if (input) {
    auto feed = [&process, &input, &output]() -> asio::awaitable<void> {
      // A child that exits without reading its input ends the write with EPIPE (SIGPIPE is
      // ignored): recorded for the callers that care, never fatal.
      auto written = co_await asio::async_write(process.stdin_pipe(), asio::buffer(*input),
                                                asio::as_tuple(asio::use_awaitable));
      output.input_error = std::get<0>(written);
      // Closing the pipe tells the child that its input has ended.
      process.stdin_pipe().close();
    };
    asio::co_spawn(context, feed, asio::detached);
  }
  auto collect = [](asio::readable_pipe& pipe, std::string& into) -> asio::awaitable<void> {
    into = co_await read_to_end(pipe);
  };
  // Both outputs are drained while the input is being fed. Handling the streams in turn could
  // hang: a child blocked on a full stderr pipe would never close its stdout.
  asio::co_spawn(context, collect_stdout(process, output, stdout_limit), asio::detached);
  asio::co_spawn(context, collect(process.stderr_pipe(), output.stderr_text), asio::detached);
  std::exception_ptr failure;
  auto await_exit = [&process, &output]() -> asio::awaitable<void> {
    output.status = co_await process.wait();
  };
  asio::co_spawn(context, await_exit,
                 [&failure](std::exception_ptr error) { failure = std::move(error); });
  // Returns when the coroutines are done, so the locals they refer to outlive them. A descendant
  // that inherited an output pipe can delay this past the child's own exit.
  context.run();
  if (failure) {
    // A std::system_error from wait() becomes an error result; any other exception reaches the
    // caller.
    try {
      std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
      return Err(error.code());
    }
  }
  return output;
}

}  // namespace qv
