// quorvantel-cli: runs one program command through the real dispatcher without a window, for
// tests and for debugging the core.
//
//   quorvantel-cli invoke <command> ['<arguments as JSON>']
//
// The answer's JSON goes to standard output (exit status 0); a rejection's text goes to
// standard error (exit status 1). Log records go to standard error as JSON lines.

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "main/command_families.h"
#include "main/dispatcher.h"
#include "support/logging.h"
#include "support/runtime.h"

namespace {

constexpr int kRejected = 1;
constexpr int kUsage = 2;

void write_line(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

int invoke(std::string name, std::string payload) {
  qv::Runtime runtime;
  const auto services = qv::dispatch::make_program_services();
  qv::dispatch::Dispatcher dispatcher(runtime, qv::dispatch::program_commands(services));
  std::promise<qv::Result<std::string, std::string>> answered;
  auto answer = answered.get_future();
  dispatcher.dispatch({std::move(name), std::move(payload), "main"},
                      [&answered](qv::Result<std::string, std::string> outcome) {
                        answered.set_value(std::move(outcome));
                      });
  auto outcome = answer.get();
  runtime.shutdown();
  if (!outcome) {
    write_line(stderr, outcome.error());
    return kRejected;
  }
  write_line(stdout, outcome.value());
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::log;
  if (argc < 3 || argc > 4 || std::string_view(argv[1]) != "invoke") {
    std::fputs("usage: quorvantel-cli invoke <command> ['<arguments as JSON>']\n", stderr);
    return kUsage;
  }
  install(std::make_unique<JsonLogger>(LogFilter::from_environment(), [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }));
  return invoke(argv[2], argc == 4 ? argv[3] : "{}");
}
