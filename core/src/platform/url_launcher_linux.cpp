/*
 * Hands an address to the desktop's launcher as a child process and returns without waiting for it
 * to finish. A failed start is the caller's error; a failure after that reaches only the log,
 * through the exit callback run by the GLib main loop.
 */
#include <string>

#include <glib.h>

#include "platform/url_launcher.h"
#include "support/logging.h"

namespace qv::platform {
namespace {

constexpr std::string_view kLogTarget = "quorvantel_desktop::platform::url_launcher";
constexpr const char* kLauncher = "xdg-open";

void on_launcher_exit(GPid pid, gint wait_status, gpointer /*data*/) {
  GError* error = nullptr;
  if (!g_spawn_check_wait_status(wait_status, &error)) {
    log::warn(kLogTarget, "the system could not open an address", {{"error", error->message}});
    g_error_free(error);
  }
  g_spawn_close_pid(pid);
}

}  // namespace

Result<Ok> open_with_system(std::string_view url) {
  // GLib wants a terminated, mutable string, which a view does not promise; no shell parses it.
  std::string target(url);
  char* argv[] = {const_cast<char*>(kLauncher), target.data(), nullptr};
  // Its own output would land in the middle of the program's log on standard output.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDOUT_TO_DEV_NULL);
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid, &error)) {
    std::string text = std::string("could not start ") + kLauncher + ": " + error->message;
    g_error_free(error);
    return err(std::move(text));
  }
  // Reaps the child, which G_SPAWN_DO_NOT_REAP_CHILD leaves to the caller.
  g_child_watch_add(pid, on_launcher_exit, nullptr);
  return Ok{};
}

}  // namespace qv::platform
