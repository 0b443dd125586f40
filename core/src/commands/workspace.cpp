#include "commands/workspace.h"

#include <boost/asio/awaitable.hpp>
#include <exception>
#include <string>
#include <utility>

#include "commands/job_answer.h"
#include "commands/record_args.h"
#include "commands/workspace_info.h"
#include "workspace/todo_scan.h"
#include "workspace/workspace_files.h"
#include "workspace/workspace_listing.h"

namespace qv::commands {
namespace {

using boost::asio::awaitable;

struct FileArgs {
  std::string workspace;
  std::string path;

  static constexpr std::string_view json_name = "FileArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspace", &FileArgs::workspace),
                           json::field("path", &FileArgs::path));
  }
};

struct WriteArgs {
  std::string workspace;
  std::string path;
  std::string content;

  static constexpr std::string_view json_name = "WriteArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspace", &WriteArgs::workspace),
                           json::field("path", &WriteArgs::path),
                           json::field("content", &WriteArgs::content));
  }
};

struct DroppedArgs {
  std::string path;

  static constexpr std::string_view json_name = "DroppedArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("path", &DroppedArgs::path));
  }
};

struct ListArgs {
  std::string workspace;
  // Optional as a whole: a call without it lists with a default-constructed ListFilesOpts.
  std::optional<workspace::ListFilesOpts> opts;

  static constexpr std::string_view json_name = "ListArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspace", &ListArgs::workspace),
                           json::field("opts", &ListArgs::opts));
  }
};

struct ScanArgs {
  std::string workspace;

  static constexpr std::string_view json_name = "ScanArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("workspace", &ScanArgs::workspace));
  }
};

// The editor's file commands report a job that broke (an allocation that failed) as
// "background task failed".
template <class Job>
awaitable<Answer> run_file_job(Runtime& runtime, Job job) {
  // The co_await has to stay inside the try block: handing the job's awaitable on unawaited would
  // let its exception surface in the caller, past this handler. Only exceptions derived from
  // std::exception become an answer; anything else propagates.
  try {
    co_return co_await run_job(runtime, std::move(job));
  } catch (const std::exception&) {
    co_return Err{std::string("background task failed")};
  }
}

// Three outcomes are kept apart: a picker failure is an error, no chosen folder answers null, and
// a chosen folder answers its path and name.
awaitable<Answer> workspace_open(std::shared_ptr<FolderPicker> picker, CommandRequest request) {
  auto choice = co_await choose_folder(picker, request.window_label);
  if (!choice) {
    co_return Err{std::move(choice).error()};
  }
  if (!choice.value()) {
    co_return Answer(nullptr);
  }
  co_return Answer(workspace_info(*choice.value()));
}

awaitable<Answer> workspace_read_file(CommandRequest request) {
  auto args = read_record_args<FileArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  // The reference points into args, which lives in this coroutine's frame, and the job captures
  // nothing else. Detaching the job, or returning before it ends, would leave it reading destroyed
  // strings.
  const FileArgs& call = args.value();
  auto job = [&call] { return workspace::read_workspace_file(call.workspace, call.path); };
  co_return co_await run_file_job(request.runtime, std::move(job));
}

awaitable<Answer> workspace_write_file(CommandRequest request) {
  auto args = read_record_args<WriteArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  const WriteArgs& call = args.value();
  auto job = [&call] {
    return workspace::write_workspace_file(call.workspace, call.path, call.content);
  };
  co_return co_await run_file_job(request.runtime, std::move(job));
}

awaitable<Answer> dropped_file(std::shared_ptr<DroppedFiles> drops, CommandRequest request) {
  auto args = read_record_args<DroppedArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  const DroppedArgs& call = args.value();
  // The window's label and the path exactly as the call gave it must be admitted before the job is
  // created, so a refused path is not opened here.
  if (!drops->admits(request.window_label, call.path)) {
    co_return Err{std::string("Could not access dropped file: it was not dropped on this window")};
  }
  auto job = [&call] { return workspace::read_dropped_file(call.path); };
  co_return co_await run_file_job(request.runtime, std::move(job));
}

awaitable<Answer> workspace_list_files(CommandRequest request) {
  auto args = read_record_args<ListArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  const ListArgs& call = args.value();
  auto job = [&call] {
    return workspace::list_workspace_files(call.workspace,
                                           call.opts.value_or(workspace::ListFilesOpts{}));
  };
  // run_job is awaited directly, so an exception it lets through leaves this coroutine instead of
  // becoming "background task failed".
  co_return co_await run_job(request.runtime, std::move(job));
}

awaitable<Answer> workspace_scan_todos(CommandRequest request) {
  auto args = read_record_args<ScanArgs>(request.args);
  if (!args) {
    co_return Err{std::move(args).error()};
  }
  const ScanArgs& call = args.value();
  auto job = [&call] { return workspace::scan_workspace_todos(call.workspace); };
  co_return co_await run_job(request.runtime, std::move(job));
}

}  // namespace

// Only opening and dropped files need shared services. Their handlers copy the shared pointers,
// which keeps the picker and the drop record alive as long as the table's entries exist. An empty
// picker pointer is passed on to choose_folder as it is.
std::vector<CommandEntry> workspace_commands(const WorkspaceServices& services) {
  return {
      {"workspace_open", TaskHandler([picker = services.folder_picker](CommandRequest request) {
         return workspace_open(picker, std::move(request));
       })},
      {"workspace_read_file",
       TaskHandler([](CommandRequest request) { return workspace_read_file(std::move(request)); })},
      {"workspace_write_file", TaskHandler([](CommandRequest request) {
         return workspace_write_file(std::move(request));
       })},
      {"read_dropped_file", TaskHandler([drops = services.dropped_files](CommandRequest request) {
         return dropped_file(drops, std::move(request));
       })},
      {"workspace_list_files", TaskHandler([](CommandRequest request) {
         return workspace_list_files(std::move(request));
       })},
      {"workspace_scan_todos", TaskHandler([](CommandRequest request) {
         return workspace_scan_todos(std::move(request));
       })},
  };
}

}  // namespace qv::commands
