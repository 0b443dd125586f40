#pragma once

#include <memory>

#include "shell/plugin.h"

namespace qv::shell {

class Shell;

/// "plugin:dialog|open", "save" and "message": native file and folder pickers and message
/// dialogs, modal to the calling window. The page's alert() and confirm() show native message
/// dialogs too.
std::unique_ptr<Plugin> make_dialog_plugin(Shell& shell);

}  // namespace qv::shell
