#pragma once

#include <memory>
#include <string>

#include <gio/gio.h>

#include "support/result.h"

namespace qv::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using BusConnection = std::unique_ptr<GDBusConnection, GObjectUnref>;

/// The process's shared session-bus connection, or why there is none.
Result<BusConnection> session_bus();

/// A GError's message (freed here), without the "GDBus.Error:<name>: " prefix a remote
/// service's error carries.
std::string take_error_text(GError* error);

}  // namespace qv::platform
