/*
 * Construction blocks until the script has printed its ready line or its output has ended, so
 * callers check ready() before they connect.
 */
#pragma once

// Local development servers for the port scan's tests and benchmark: one node process serving
// "port=kind" pairs (fixtures/preview/dev_servers.cjs), gone with the object.

#include <boost/asio/awaitable.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/async_run.h"
#include "platform/process.h"

namespace qv::testing {

class DevServers {
 public:
  DevServers(Runtime& runtime, const std::vector<std::string>& specs) {
    ProcessOptions options;
    options.program = "node";
    // QV_FIXTURES must be set, as the script's path is built from it.
    options.args = {
        (std::filesystem::path(std::getenv("QV_FIXTURES")) / "preview/dev_servers.cjs").string()};
    options.args.insert(options.args.end(), specs.begin(), specs.end());
    options.environment = inherited_environment();
    auto spawned = Process::spawn(runtime.executor(), options);
    if (!spawned) {
      throw std::runtime_error("node could not be started");
    }
    m_process = std::move(spawned).value();
    m_ready = run_task(runtime, until_ready(*m_process));
  }

  /// Every server listens.
  bool ready() const { return m_ready; }

 private:
  static boost::asio::awaitable<bool> until_ready(Process& process) {
    std::string seen;
    // The servers keep running, so end of file would not come. Closing the pipe ends the read
    // instead. The search covers all text so far because "ready\n" may be split between two
    // pieces.
    co_await read_pieces(process.stdout_pipe(), [&seen, &process](std::string_view piece) {
      seen += piece;
      if (seen.find("ready\n") != std::string::npos) {
        process.stdout_pipe().close();
      }
    });
    // False when the output ended without the line, for example because node quit early.
    co_return seen.find("ready\n") != std::string::npos;
  }

  // Owns the child: dropping it kills and reaps node, which frees the ports for a later scan or
  // test.
  std::unique_ptr<Process> m_process;
  bool m_ready = false;
};

}  // namespace qv::testing
