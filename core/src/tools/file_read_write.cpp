/*
 * Reads, creates, replaces and line-edits text files in a workspace, answering with a JSON record
 * or an error text. The path argument is resolved against the workspace before the file is
 * touched, and the later steps use that resolved path. A change is built as one whole text in
 * memory and then handed to atomic_write or edit_text_file. The helpers at the top work on 0-based
 * half-open line ranges, while the arguments and answers count lines from 1.
 */
#include "tools/file_read_write.h"

#include <algorithm>
#include <cstddef>

#include "tools/atomic_write.h"
#include "tools/editable_file.h"
#include "tools/file_edit_lock.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

// Joins the lines [first, last) with a newline between neighbours and none after the last, so a
// caller that needs a final newline adds it. An empty range gives an empty string; last must not
// exceed lines.size(), which is not checked here.
std::string join_lines(const std::vector<std::string_view>& lines, std::size_t first,
                       std::size_t last) {
  std::string joined;
  for (std::size_t index = first; index < last; ++index) {
    joined += index == first ? "" : "\n";
    joined += lines[index];
  }
  return joined;
}

// The lines that insert_at_line adds for the given content.
std::vector<std::string> insertion_lines(std::string_view content) {
  std::string normal(content);
  // Erasing the CR leaves `at` on the LF that followed it, so the search resumes from there. A CR
  // without an LF after it stays in the text.
  for (auto at = normal.find("\r\n"); at != std::string::npos; at = normal.find("\r\n", at)) {
    normal.erase(at, 1);
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (auto end = normal.find('\n'); end != std::string::npos; end = normal.find('\n', start)) {
    pieces.push_back(normal.substr(start, end - start));
    start = end + 1;
  }
  pieces.push_back(normal.substr(start));
  // A final newline closes the last line instead of opening another, and blank lines before it go
  // too: "a\n\n" splits into "a", "", "" and ends as "a". Content without a final newline keeps
  // all its pieces.
  if (!normal.empty() && normal.ends_with('\n')) {
    while (!pieces.empty() && pieces.back().empty()) {
      pieces.pop_back();
    }
  }
  // Content of just "\n" loses both of its empty pieces above, yet must still insert one blank
  // line.
  if (pieces.empty()) {
    pieces.emplace_back();
  }
  return pieces;
}

std::optional<std::size_t> insertion_index(std::size_t line_count, std::uint64_t line,
                                           InsertPosition position) {
  if (line_count >= 1 && line <= line_count) {
    return position == InsertPosition::Before ? line - 1 : line;
  }
  if (line_count == 0 && line == 1) {
    return 0;
  }
  return std::nullopt;
}

}  // namespace

ToolOutcome read_file(std::string_view workspace, const ReadFileArgs& args) {
  auto editable = open_editable_file(workspace, args.path, "read");
  if (!editable) {
    return err(std::move(editable.error()));
  }
  auto& [file, opened] = editable.value();
  auto text = read_tool_text(opened);
  if (!text) {
    return err(std::move(text.error()));
  }
  const auto lines = split_lines(text.value());
  const bool windowed = args.start_line.has_value() || args.end_line.has_value();
  // Copied, not moved, because `lines` holds views into the text. Without a window this copy is
  // returned as it is, with its line endings untouched.
  std::string content = text.value();
  if (windowed) {
    // Both ends are clamped. In a 10-line file, 3 to 5 joins indexes [2, 5), start 0 counts as 1
    // and end 99 as 10. A start of 12, or an end below the start, gives empty content and no
    // error.
    const std::uint64_t first = std::max<std::uint64_t>(args.start_line.value_or(1), 1);
    const std::uint64_t last =
        std::min<std::uint64_t>(args.end_line.value_or(lines.size()), lines.size());
    content = first <= last ? join_lines(lines, first - 1, last) : std::string();
  }
  return nlohmann::json{{"content", std::move(content)},
                        {"lineCount", lines.size()},
                        {"path", display_path(workspace, file.path, args.path)},
                        {"truncated", windowed}};
}

ToolOutcome create_file(std::string_view workspace, const CreateFileArgs& args) {
  if (args.content.size() > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("content", args.content.size()));
  }
  auto confined = confine_for(workspace, args.path, Existence::MayBeNew,
                              "invalid path for create_file", "write", Access::Changes);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  constexpr std::string_view exists_text = "file already exists and overwrite is false";
  // Without overwrite anything at the path, a folder included, gets the "already exists" answer;
  // the folder text is reached only with overwrite.
  if (auto existing = file.workspace.stat(file.path)) {
    if (!args.overwrite) {
      return err(std::string(exists_text));
    }
    if (S_ISDIR(existing.value().st_mode)) {
      return err("target path is a directory");
    }
  }
  std::error_code error;
  if (args.create_directories && !fs::exists(file.path.parent_path(), error)) {
    if (auto made = file.workspace.create_directories(file.path.parent_path()); !made) {
      return err(os_failure("failed to create parent directories", made.error()));
    }
  }
  // Without overwrite the file is only linked in where the name is still free, so a file that
  // appeared since the check above is never replaced.
  auto written = atomic_write(file.workspace, file.path, args.content, args.overwrite);
  if (!written) {
    // The name was taken after the stat above, so the caller gets the same text as if the stat had
    // seen it.
    if (!args.overwrite && written.error() == std::errc::file_exists) {
      return err(std::string(exists_text));
    }
    return err(os_failure("write failed", written.error()));
  }
  return nlohmann::json{{"path", display_path(workspace, file.path, args.path)},
                        {"size", args.content.size()}};
}

ToolOutcome update_file(std::string_view workspace, const UpdateFileArgs& args) {
  if (args.content.size() > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("content", args.content.size()));
  }
  auto confined = confine_for(workspace, args.path, Existence::Existing,
                              "file not found or not readable", "write", Access::Changes);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  // The backup and the new content belong together: another edit waits for both.
  const FileEditLock lock(file.path);
  // Opened under the lock, so the backup copies what the file holds once earlier edits are done.
  // The open also runs when no backup is wanted, since it turns away a path that is not a regular
  // file.
  auto opened = open_regular_file(file);
  if (!opened) {
    return err(open_failure_text(opened.error(), "path is not a regular file"));
  }
  if (args.backup.value_or(true)) {
    fs::path backup = file.path;
    // Appends to the file name: "notes.txt" becomes "notes.txt.qvbak" in the same folder.
    backup += ".qvbak";
    auto copied = atomic_copy(file.workspace, opened.value().fd.get(), backup,
                              opened.value().info.st_mode, true);
    // Returning here leaves the file with its old content: no replacement without the backup that
    // was asked for.
    if (!copied) {
      return err(os_failure("backup failed", copied.error()));
    }
  }
  if (auto written = atomic_write(file.workspace, file.path, args.content); !written) {
    return err(os_failure("write failed", written.error()));
  }
  return nlohmann::json{{"path", display_path(workspace, file.path, args.path)},
                        {"size", args.content.size()}};
}

ToolOutcome insert_at_line(std::string_view workspace, const InsertAtLineArgs& args) {
  if (args.line == 0) {
    return err("line must be >= 1");
  }
  std::size_t inserted_at = 0;
  auto edited = edit_text_file(
      workspace, args.path, [&](const std::string& text) -> Result<std::string, std::string> {
        const auto lines = split_lines(text);
        const auto index = insertion_index(lines.size(), args.line, args.position);
        if (!index) {
          return err("line is beyond end of file");
        }
        // Handed out through the capture because the callback can return only the new text; it is
        // read after the edit succeeded.
        inserted_at = *index;
        // At most lines.size(), so it fits the iterator's signed distance.
        const auto split_at = lines.begin() + static_cast<std::ptrdiff_t>(*index);
        // Holds views into `text` and `added`, so both must live until join_lines has copied them.
        std::vector<std::string_view> result(lines.begin(), split_at);
        const auto added = insertion_lines(args.content);
        result.insert(result.end(), added.begin(), added.end());
        result.insert(result.end(), split_at, lines.end());
        std::string written_text = join_lines(result, 0, result.size());
        // The file's own ending decides about the final newline, not the inserted content's.
        if (text.ends_with('\n')) {
          written_text += '\n';
        }
        return written_text;
      });
  if (!edited) {
    return err(std::move(edited.error()));
  }
  // The 1-based line of the first inserted line: After 2 has index 2 and reports 3.
  return nlohmann::json{{"line", inserted_at + 1},
                        {"path", display_path(workspace, edited.value().path, args.path)}};
}

}  // namespace qv::tools
