// quorvantel-cli: runs one program command through the real dispatcher without a window, for
// tests and for debugging the core.
//
//   quorvantel-cli invoke <command> ['<arguments as JSON>' | -] [--wait-ms N]
//                        [--pick-folder PATH]
//
// "-" reads the arguments' JSON from standard input, of any size. The answer's JSON goes to
// standard output (exit status 0); a rejection's text goes to standard error (exit status 1).
// Log records go to standard error as JSON lines.
//
// An argument given as the text "$channel" becomes a channel whose messages are written to
// standard output as JSON lines, {"channel": <message>}, in order; the answer then follows as
// the last line, {"answer": <value>}. Events a command emits to the windows (a shell command's
// "tool-chunk" output) are written the same way, as {"event": <name>, "payload": <value>}
// lines, and an answer that follows any such line is wrapped too. --wait-ms N keeps listening
// N ms after the answer for messages that come later. Ctrl+C and SIGTERM end the driver, and a
// gateway client it started is stopped first. Preview tunnels and Expo servers a command started
// are stopped before the answer is written, as when the app quits (their events come first).
//
// There is no window, so no folder picker: with --pick-folder the picker answers PATH at once as
// if the user had chosen it, and an empty PATH as if the user had cancelled.

#include <atomic>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sysexits.h>
#include <unistd.h>

#include "main/command_families.h"
#include "main/dispatcher.h"
#include "support/logging.h"
#include "support/runtime.h"
#include "ws_client/io_thread.h"

namespace {

constexpr int kRejected = 1;
constexpr int kUsage = 2;
constexpr std::string_view kChannelArgument = "$channel";
constexpr const char* kUsageText =
    "usage: quorvantel-cli invoke <command> ['<arguments as JSON>' | -] [--wait-ms N] "
    "[--pick-folder PATH]\n";

struct Invocation {
  std::string command;
  std::string payload = "{}";
  bool payload_from_stdin = false;
  long wait_ms = 0;
  std::optional<std::string> picked_folder = {};
};

// The user's choice given on the command line, for commands that ask for a folder.
class ChosenFolder final : public qv::commands::FolderPicker {
 public:
  explicit ChosenFolder(std::string path) : m_path(std::move(path)) {}
  void pick_folder(const std::string& /*window_label*/,
                   std::function<void(qv::commands::FolderChoice)> done) override {
    done(m_path.empty() ? std::optional<std::string>() : std::optional<std::string>(m_path));
  }

 private:
  std::string m_path;
};

std::optional<Invocation> parse_arguments(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "invoke")
    return std::nullopt;
  Invocation invocation{argv[2]};
  bool have_payload = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--wait-ms" && i + 1 < argc) {
      char* end = nullptr;
      invocation.wait_ms = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || invocation.wait_ms < 0)
        return std::nullopt;
    } else if (arg == "--pick-folder" && i + 1 < argc) {
      invocation.picked_folder = argv[++i];
    } else if (!have_payload) {
      have_payload = true;
      invocation.payload_from_stdin = arg == "-";
      invocation.payload = arg;
    } else {
      return std::nullopt;
    }
  }
  return invocation;
}

std::optional<std::string> read_standard_input() {
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0)
      return text;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Whole lines to a stream, one writer at a time (channel messages arrive on runtime threads).
class LineWriter {
 public:
  void write(std::FILE* stream, std::string_view text) {
    const std::lock_guard lock(m_mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
  }

 private:
  std::mutex m_mutex;
};

// Waits for the command's answer, a signal or the end of a wait, without polling: the answer
// wakes an eventfd, SIGINT and SIGTERM (blocked in every thread) arrive on a signalfd.
class Waiter {
 public:
  Waiter() {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    m_signal_fd = signalfd(-1, &m_signals, SFD_CLOEXEC);
    m_answer_fd = eventfd(0, EFD_CLOEXEC);
  }
  ~Waiter() {
    close(m_signal_fd);
    close(m_answer_fd);
  }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  void answered() {
    const std::uint64_t one = 1;
    (void)::write(m_answer_fd, &one, sizeof one);
  }

  /// Until the answer (true) or a signal (false); timeout_ms < 0 waits without end, and a
  /// timeout also answers true.
  bool wait(bool for_answer, int timeout_ms) {
    pollfd fds[2] = {{m_signal_fd, POLLIN, 0}, {m_answer_fd, POLLIN, 0}};
    while (true) {
      const int ready = poll(fds, for_answer ? 2 : 1, timeout_ms);
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        signalfd_siginfo info{};
        (void)::read(m_signal_fd, &info, sizeof info);
        m_signal = static_cast<int>(info.ssi_signo);
        return false;
      }
      return true;
    }
  }

  int signal() const { return m_signal; }

 private:
  sigset_t m_signals{};
  int m_signal_fd = -1;
  int m_answer_fd = -1;
  int m_signal = 0;
};

using Outcome = qv::Result<std::string, std::string>;

// Runs one more command to its answer (for stopping what the first one started).
Outcome run_to_answer(qv::dispatch::Dispatcher& dispatcher, std::string name) {
  std::promise<Outcome> answered;
  auto answer = answered.get_future();
  dispatcher.dispatch({std::move(name), "{}", "main"},
                      [&answered](Outcome outcome) { answered.set_value(std::move(outcome)); });
  return answer.get();
}

// Writes the answer (or the rejection); the driver's exit status.
int report(LineWriter& out, std::mutex& outcome_mutex, const std::optional<Outcome>& outcome,
           bool as_line, bool interrupted, int signal) {
  const std::lock_guard lock(outcome_mutex);
  if (!outcome) {
    out.write(stderr, "interrupted before the command answered");
    return 128 + signal;
  }
  if (!*outcome) {
    out.write(stderr, outcome->error());
    return kRejected;
  }
  out.write(stdout, as_line ? R"({"answer":)" + outcome->value() + "}" : outcome->value());
  return interrupted ? 128 + signal : EXIT_SUCCESS;
}

int invoke(Invocation invocation) {
  Waiter waiter;
  LineWriter out;
  qv::Runtime runtime;
  std::atomic<bool> event_written = false;
  auto services = qv::dispatch::make_program_services();
  if (invocation.picked_folder)
    services.workspace.folder_picker = std::make_shared<ChosenFolder>(*invocation.picked_folder);
  services.tools.emit_event = [&out, &event_written](std::string_view event,
                                                     const nlohmann::json& payload) {
    out.write(stdout, nlohmann::json{{"event", event}, {"payload", payload}}.dump());
    event_written = true;
  };
  services.mobile_preview->emit = [&out, &event_written](std::string_view event,
                                                         const nlohmann::ordered_json& payload) {
    out.write(stdout, nlohmann::ordered_json{{"event", event}, {"payload", payload}}.dump());
    event_written = true;
  };
  qv::dispatch::Dispatcher dispatcher(runtime, qv::dispatch::program_commands(services));

  std::atomic<bool> channel_opened = false;
  std::mutex outcome_mutex;
  std::optional<Outcome> outcome;
  qv::dispatch::CommandCall call{std::move(invocation.command), invocation.payload, "main"};
  call.open_channel = [&](const nlohmann::json& argument) -> qv::Result<qv::ChannelSink> {
    if (argument != kChannelArgument)
      return qv::err("the headless driver opens only a channel argument given as \"$channel\"");
    channel_opened = true;
    return qv::ChannelSink([&out](std::string_view message) {
      out.write(stdout, std::string(R"({"channel":)") + std::string(message) + "}");
      return true;
    });
  };
  dispatcher.dispatch(std::move(call), [&](Outcome answer) {
    {
      const std::lock_guard lock(outcome_mutex);
      outcome = std::move(answer);
    }
    waiter.answered();
  });

  bool interrupted = !waiter.wait(true, -1);
  if (!interrupted && invocation.wait_ms > 0)
    interrupted = !waiter.wait(false, static_cast<int>(invocation.wait_ms));
  // The gateway client is the one thing a command leaves running; stop it before leaving.
  if (channel_opened) {
    (void)run_to_answer(dispatcher, "ws_disconnect");
    // The stop is a request the client task takes up on the gateway's I/O thread, which drops
    // what it has not run at exit: let that thread run what is queued first.
    std::promise<void> drained;
    boost::asio::post(qv::ws::gateway_io_executor(), [&drained] { drained.set_value(); });
    drained.get_future().wait();
  }
  // Like the app, the driver leaves no browser, tunnel or Expo server running behind it.
  qv::dispatch::stop_children_on_quit(services, runtime);
  runtime.shutdown();
  return report(out, outcome_mutex, outcome, channel_opened || event_written, interrupted,
                waiter.signal());
}

int run(int argc, char** argv) {
  using namespace qv::log;
  auto invocation = parse_arguments(argc, argv);
  if (!invocation) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  if (invocation->payload_from_stdin) {
    auto text = read_standard_input();
    if (!text) {
      std::fputs("could not read the arguments from standard input\n", stderr);
      return kUsage;
    }
    invocation->payload = std::move(*text);
  }
  install(std::make_unique<JsonLogger>(LogFilter::from_environment(), [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }));
  return invoke(std::move(*invocation));
}

}  // namespace

int main(int argc, char** argv) {
  // A pipe whose reader has gone (a child, a closed output) must surface as a write error,
  // never end the process. Children are started with the default disposition again.
  std::signal(SIGPIPE, SIG_IGN);
  // A failure outside any command (out of memory, a thread that cannot start) is reported
  // rather than aborting with a core dump.
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvantel-cli: %s\n", error.what());
  } catch (...) {
    std::fputs("quorvantel-cli: unknown failure\n", stderr);
  }
  return EX_SOFTWARE;
}
