#pragma once

#include <string_view>

#include "shell/launch.h"
#include "shell/shell.h"

namespace qv {

/// The single-instance hand-over: a later launch shows window "main" and gives it the focus.
/// The launch's arguments are not looked at; with no window "main" nothing happens.
void focus_main_window(shell::WindowHost& windows, const shell::Launch& launch);

}  // namespace qv
