#pragma once

#include <memory>

#include "shell/plugin.h"

namespace qv::shell::gtk {

class GtkShell;

/// "plugin:window|...": queries about the calling window (or the one named by "label"),
/// sizes and positions in logical pixels.
std::unique_ptr<Plugin> make_window_plugin(GtkShell& shell);

}  // namespace qv::shell::gtk
