#include "main/shell_callbacks.h"

namespace qv {

void focus_main_window(shell::WindowHost& windows, const shell::Launch& /*launch*/) {
  // Showing and focusing are one request here; a refusal leaves the instance as it was.
  (void)windows.focus("main");
}

}  // namespace qv
