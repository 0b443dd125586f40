/*
 * Serves the git commands of a workspace: worktrees, checkpoints and cloning. The worktree and
 * checkpoint commands differ only in the operation they run, so one template reads the workspace
 * string and the typed args, then calls a function pointer as a job. Cloning has a path of its
 * own: check the request, let the user choose a parent folder, clone as a job, and answer with the
 * cloned folder's path and name.
 */
#include "commands/workspace_git.h"

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <string>
#include <utility>

#include "commands/folder_picker.h"
#include "commands/job_answer.h"
#include "commands/workspace_info.h"
#include "workspace_git/checkpoints.h"
#include "workspace_git/clone.h"
#include "workspace_git/worktrees.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;
namespace wg = workspace_git;

// A plain function pointer, so that work_unit_handler can deduce both Args and Value from the
// operation's signature; a lambda passed in its place would not deduce.
template <class Args, class Value>
using WorkUnitOperation = Result<Value> (*)(std::string_view, const Args&);

// The frame every work-unit command shares: `workspace` and `args`, then the whole operation as
// one job on the blocking pool.
template <class Args, class Value>
awaitable<Answer> work_unit_command(CommandRequest request,
                                    WorkUnitOperation<Args, Value> operation) {
  // Both keys are read before either is judged, so a call missing both names the first.
  auto workspace = request.args.required<std::string>("workspace");
  auto args = request.args.required<Args>("args");
  if (!workspace) {
    co_return Err{std::move(workspace).error()};
  }
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // Both values are moved into the job, which then owns them and needs nothing from this frame.
  // The moves come after the two checks because value() is only meaningful on a success.
  auto job = [workspace = std::move(workspace.value()), args = std::move(args.value()), operation] {
    return operation(workspace, args);
  };
  co_return co_await run_job(request.runtime, std::move(job));
}

template <class Args, class Value>
TaskHandler work_unit_handler(WorkUnitOperation<Args, Value> operation) {
  return [operation](CommandRequest request) {
    return work_unit_command<Args, Value>(std::move(request), operation);
  };
}

// The checks run before the picker is shown; cancelling it answers null and runs nothing.
awaitable<Answer> workspace_clone_git_repo(std::shared_ptr<FolderPicker> picker,
                                           CommandRequest request) {
  auto args = request.args.required<wg::CloneGitRepoArgs>("args");
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  auto checked = wg::check_clone_request(args.value());
  if (!checked) {
    co_return Err{std::move(checked).error()};
  }
  auto choice = co_await choose_folder(std::move(picker), request.window_label);
  if (!choice) {
    co_return Err{std::move(choice).error()};
  }
  if (!choice.value()) {
    co_return Answer(nullptr);
  }
  // The explicit return type is needed because the lambda returns an Err on one path and a JSON
  // object on the other, which deduction would reject. The job owns the checked request and the
  // parent folder.
  auto job = [clone = std::move(checked.value()),
              parent = std::move(*choice.value())]() -> Result<nlohmann::ordered_json> {
    auto cloned = wg::clone_repository(clone, parent);
    if (!cloned) {
      return Err{std::move(cloned).error()};
    }
    return workspace_info(cloned.value().native());
  };
  co_return co_await run_job(request.runtime, std::move(job));
}

}  // namespace

std::vector<CommandEntry> workspace_git_commands(const WorkspaceServices& services) {
  return {
      {"workspace_create_worktree", work_unit_handler(&wg::create_worktree)},
      {"workspace_remove_worktree", work_unit_handler(&wg::remove_worktree)},
      {"workspace_create_checkpoint", work_unit_handler(&wg::create_checkpoint)},
      {"workspace_checkpoint_restore_preview", work_unit_handler(&wg::restore_preview)},
      {"workspace_checkpoint_restore_apply", work_unit_handler(&wg::restore_apply)},
      {"workspace_clone_git_repo",
       TaskHandler([picker = services.folder_picker](CommandRequest request) {
         return workspace_clone_git_repo(picker, std::move(request));
       })},
  };
}

}  // namespace qv::commands
