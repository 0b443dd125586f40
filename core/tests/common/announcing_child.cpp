/*
 * Starts a child program with pipes on its standard input and output, then blocks until it has
 * written one line of JSON, which becomes the announcement. After that only the write end of the
 * input pipe is kept. Stopping closes that end, sends SIGTERM and waits for the exit.
 */
#include "common/announcing_child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/hang_guard.h"

extern char** environ;

namespace qv::testing {
namespace {

std::string read_line(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char byte = 0;
  // One deadline covers the whole line, so a child that trickles out bytes cannot stretch the
  // wait.
  while (line.empty() || line.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
        ::read(fd, &byte, 1) != 1) {
      throw std::runtime_error("the helper program did not announce itself: " + line);
    }
    line += byte;
  }
  return line;
}

}  // namespace

AnnouncingChild::AnnouncingChild(std::vector<std::string> argv) {
  int input[2];
  int output[2];
  // Close-on-exec keeps the original pipe ends out of started programs; the copies made by dup2
  // onto 0 and 1 lack the flag and survive.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::vector<char*> pointers;
  for (auto& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  const int spawned =
      posix_spawnp(&m_pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  m_stdin = input[1];
  if (spawned != 0) {
    ::close(output[0]);
    throw std::runtime_error(argv[0] + " could not be started");
  }
  try {
    m_announcement = nlohmann::json::parse(read_line(output[0], kHangGuard));
  } catch (...) {
    ::close(output[0]);
    // The destructor does not run when a constructor throws, so the child must be stopped here.
    stop();
    throw;
  }
  ::close(output[0]);
}

AnnouncingChild::~AnnouncingChild() {
  stop();
}

void AnnouncingChild::stop() {
  ::close(m_stdin);
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace qv::testing
