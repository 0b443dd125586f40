#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/logging.h"

namespace {
constexpr std::string_view kLogTarget = "quorvantel_desktop";
}

int main() {
  using namespace qv::log;
  if (!install(std::make_unique<JsonLogger>(LogFilter::from_environment(), stdout_sink()))) {
    std::fputs("the log subscriber could not be installed\n", stderr);
    return EXIT_FAILURE;
  }
  info(kLogTarget, "starting", {{"version", QV_APP_VERSION}});
  info(kLogTarget, "the desktop shell is not built yet; exiting");
  return EXIT_SUCCESS;
}
