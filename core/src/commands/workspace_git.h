#pragma once

#include <vector>

#include "commands/command.h"
#include "commands/workspace.h"

namespace qv::commands {

/// workspace_create_worktree, workspace_remove_worktree, workspace_create_checkpoint,
/// workspace_checkpoint_restore_preview, workspace_checkpoint_restore_apply and
/// workspace_clone_git_repo.
std::vector<CommandEntry> workspace_git_commands(const WorkspaceServices& services);

}  // namespace qv::commands
