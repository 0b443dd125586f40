/*
 * Connects to the session bus through GIO and turns a failed call's GError into plain text.
 */
#include "platform/session_bus_linux.h"

namespace qv::platform {

Result<BusConnection> session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    return Err{take_error_text(error)};
  }
  return BusConnection(bus);
}

std::string take_error_text(GError* error) {
  if (error == nullptr) {
    return "unknown D-Bus failure";
  }
  // Rewrites the message in place, so it must precede the copy.
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace qv::platform
