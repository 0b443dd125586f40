/*
 * Runs the gateway's CLI under node and hands back an owning pointer, or null with a reason for
 * the failures it checks. The script is located through QV_FIXTURES, and the address is taken from
 * the one JSON line the child prints. The object holds the child's input pipe open for as long as
 * it lives.
 */
#include "common/fake_gateway_process.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::testing {
namespace {

// QV_FIXTURES is <repository>/core/tests/fixtures.
std::filesystem::path cli_path() {
  // An unset variable yields an empty path, which start reports in the same way as a missing
  // build.
  const char* fixtures = std::getenv("QV_FIXTURES");
  if (fixtures == nullptr)
    return {};
  // Normalised by name: the fixtures folder itself need not exist.
  const auto repository = (std::filesystem::path(fixtures) / "../../..").lexically_normal();
  // With QV_FIXTURES at /r/core/tests/fixtures, the three steps up lead to /r and the result is
  // /r/tools/fake-gateway/dist/cli.js.
  return repository / "tools/fake-gateway/dist/cli.js";
}

std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n')
    line.push_back(c);
  return line;
}

}  // namespace

std::unique_ptr<FakeGatewayProcess> FakeGatewayProcess::start(std::string* why) {
  const auto cli = cli_path();
  if (cli.empty() || !std::filesystem::exists(cli)) {
    *why = "the fake gateway is not built (npm run build:gateway)";
    return nullptr;
  }
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    *why = "pipe failed";
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string script = cli.string();
  char* argv[] = {const_cast<char*>("node"), const_cast<char*>(script.c_str()), nullptr};
  // Created before the spawn, so the early returns below run the destructor, which closes the pipe
  // and reaps the child.
  std::unique_ptr<FakeGatewayProcess> process(new FakeGatewayProcess);
  const int spawned = posix_spawnp(&process->m_pid, "node", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  process->m_stdin = in[1];
  if (spawned != 0) {
    ::close(out[0]);
    // After a failed spawn the pid has no defined value; -1 keeps the destructor from waiting on
    // it.
    process->m_pid = -1;
    *why = "node could not be started";
    return nullptr;
  }
  // With exceptions turned off, unreadable or empty text gives a discarded value, which the object
  // check below rejects.
  const auto ready = nlohmann::json::parse(read_line(out[0]), nullptr, false);
  ::close(out[0]);
  if (!ready.is_object() || !ready.contains("http")) {
    *why = "the fake gateway did not announce itself";
    return nullptr;
  }
  process->m_http_url = ready["http"].get<std::string>();
  return process;
}

FakeGatewayProcess::~FakeGatewayProcess() {
  if (m_stdin >= 0)
    ::close(m_stdin);
  if (m_pid > 0) {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
}

}  // namespace qv::testing
