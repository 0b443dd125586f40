/*
 * Maps a tool name to the code that decodes its arguments and runs it, and folds every result into
 * a ToolExecResult. A call first has its workspace checked, then its name looked up in a constant
 * table, whose entry decodes the JSON into the tool's record and calls the tool. Decode errors,
 * tool failures and exceptions derived from std::exception all come back as failure results. There
 * is no state between calls.
 */
#include "tools/tool_dispatcher.h"

#include <array>
#include <exception>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "tools/copy_move.h"
#include "tools/directory_tools.h"
#include "tools/file_manage.h"
#include "tools/file_read_write.h"
#include "tools/git_tools.h"
#include "tools/list_files.h"
#include "tools/search_in_files.h"
#include "tools/search_replace.h"

namespace qv::tools {
namespace {

using ToolRunner = ToolExecResult (*)(std::string_view name, std::string_view workspace,
                                      const json::Value& args);

// Decodes the tool's record with the shared reader, then runs the tool.
template <class Args, ToolOutcome (*Tool)(std::string_view, const Args&)>
ToolExecResult run(std::string_view name, std::string_view workspace, const json::Value& args) {
  // Record and tool are template arguments, so each instantiation is an ordinary function with the
  // ToolRunner signature and can sit in a constexpr table. The tool is not called when decoding
  // fails.
  auto decoded = json::decode<Args>(args);
  if (!decoded) {
    return ToolExecResult::failure(fmt::format("invalid args for {}: {}", name, decoded.error()));
  }
  auto outcome = Tool(workspace, decoded.value());
  if (!outcome) {
    // The tool's own text goes out unchanged, without the tool name that the decoding error
    // carries.
    return ToolExecResult::failure(std::move(outcome.error()));
  }
  return ToolExecResult::ok(std::move(outcome.value()));
}

struct ToolEntry {
  std::string_view name;
  ToolRunner runner;
};

// The size must match the number of rows. Too many rows do not compile, but too few leave a slot
// with an empty name and a null runner, which a request for "" would then call. A new tool needs
// its record type, its function and a row here.
constexpr std::array<ToolEntry, 20> tool_table = {{
    {"read_file", run<ReadFileArgs, read_file>},
    {"create_file", run<CreateFileArgs, create_file>},
    {"update_file", run<UpdateFileArgs, update_file>},
    {"insert_at_line", run<InsertAtLineArgs, insert_at_line>},
    {"delete_file", run<DeleteFileArgs, delete_file>},
    {"file_exists", run<FileExistsArgs, file_exists>},
    {"get_file_info", run<GetFileInfoArgs, get_file_info>},
    {"move_file", run<MoveFileArgs, move_file>},
    {"delete_directory", run<DeleteDirectoryArgs, delete_directory>},
    {"copy_file", run<CopyFileArgs, copy_file>},
    {"create_directory", run<CreateDirectoryArgs, create_directory>},
    {"list_files", run<ListFilesArgs, list_files>},
    {"search_replace", run<SearchReplaceArgs, search_replace>},
    {"search_in_files", run<SearchInFilesArgs, search_in_files>},
    {"git_status", run<GitStatusArgs, git_status>},
    {"git_diff", run<GitDiffArgs, git_diff>},
    {"git_add", run<GitAddArgs, git_add>},
    {"git_commit", run<GitCommitArgs, git_commit>},
    {"git_pull", run<GitPullArgs, git_pull>},
    {"git_push", run<GitPushArgs, git_push>},
}};

// A relative workspace would be taken from wherever the process happens to run, and a NUL
// byte would cut the path short where the system reads it.
std::optional<std::string_view> workspace_refusal(std::string_view workspace) {
  if (workspace.find('\0') != std::string_view::npos) {
    return "invalid workspace: the path holds a NUL byte";
  }
  // Also refuses an empty workspace. The texts are literals, so returning views of them is fine.
  if (!workspace.starts_with('/')) {
    return "invalid workspace: the path must be absolute";
  }
  return std::nullopt;
}

}  // namespace

ToolExecResult execute_tool(std::string_view workspace, std::string_view name,
                            const json::Value& args) {
  // Checked before the lookup, so an unknown tool with a relative workspace reports the workspace.
  if (auto refusal = workspace_refusal(workspace)) {
    return ToolExecResult::failure(std::string(*refusal));
  }
  for (const auto& entry : tool_table) {
    if (entry.name == name) {
      try {
        return entry.runner(entry.name, workspace, args);
      } catch (const std::exception& error) {
        // Only an allocation failure can get here; the tools report everything else as values.
        return ToolExecResult::failure(fmt::format("{} failed: {}", name, error.what()));
      }
    }
  }
  return ToolExecResult::failure(fmt::format("unsupported tool: {}", name));
}

}  // namespace qv::tools
