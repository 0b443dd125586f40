#pragma once

#include <memory>

#include "commands/folder_picker.h"
#include "shell/shell.h"

namespace qv {

/// The shell's own folder picker (the dialog plugin's), shown over the calling window. The
/// shell must outlive the picker's use.
std::shared_ptr<commands::FolderPicker> make_dialog_folder_picker(shell::Shell& shell);

}  // namespace qv
