#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"
#include "commands/dropped_files.h"
#include "commands/folder_picker.h"

namespace qv::commands {

/// What the workspace family needs of the desktop shell.
struct WorkspaceServices {
  /// Absent where the process has no windows (the command-line driver).
  std::shared_ptr<FolderPicker> folder_picker;
  /// Filled by the shell's drop events.
  std::shared_ptr<DroppedFiles> dropped_files = std::make_shared<DroppedFiles>();
};

/// workspace_open, workspace_read_file, workspace_write_file, read_dropped_file,
/// workspace_list_files and workspace_scan_todos.
std::vector<CommandEntry> workspace_commands(const WorkspaceServices& services);

}  // namespace qv::commands
