#include "tools/file_read_write.h"

#include <algorithm>

#include "tools/atomic_write.h"
#include "tools/editable_file.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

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
  if (!normal.empty() && normal.ends_with('\n')) {
    while (!pieces.empty() && pieces.back().empty()) {
      pieces.pop_back();
    }
  }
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
  if (static_cast<std::uint64_t>(opened.info.st_size) > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("file", static_cast<std::uint64_t>(opened.info.st_size)));
  }
  auto text = read_utf8_text(opened.fd.get(), MAX_TOOL_FILE_BYTES);
  if (!text) {
    return err(std::move(text.error()));
  }
  if (text.value().size() > MAX_TOOL_FILE_BYTES) {  // it grew since its size was read
    return err(too_large_text("file", text.value().size()));
  }
  const auto lines = split_lines(text.value());
  const bool windowed = args.start_line.has_value() || args.end_line.has_value();
  std::string content = text.value();
  if (windowed) {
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
                              "invalid path for create_file", "write");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  if (auto existing = file.workspace.stat(file.path)) {
    if (!args.overwrite) {
      return err("file already exists and overwrite is false");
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
  if (auto written = atomic_write(file.workspace, file.path, args.content); !written) {
    return err(os_failure("write failed", written.error()));
  }
  return nlohmann::json{{"path", display_path(workspace, file.path, args.path)},
                        {"size", args.content.size()}};
}

ToolOutcome update_file(std::string_view workspace, const UpdateFileArgs& args) {
  if (args.content.size() > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("content", args.content.size()));
  }
  auto editable = open_editable_file(workspace, args.path, "write");
  if (!editable) {
    return err(std::move(editable.error()));
  }
  auto& [file, opened] = editable.value();
  if (args.backup.value_or(true)) {
    fs::path backup = file.path;
    backup += ".qvbak";
    auto copied = atomic_copy(file.workspace, opened.fd.get(), backup, opened.info.st_mode);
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
  auto edited = read_editable_text(workspace, args.path);
  if (!edited) {
    return err(std::move(edited.error()));
  }
  const auto& [file, text] = edited.value();
  const auto lines = split_lines(text);
  const auto index = insertion_index(lines.size(), args.line, args.position);
  if (!index) {
    return err("line is beyond end of file");
  }
  std::vector<std::string_view> result(lines.begin(), lines.begin() + *index);
  const auto added = insertion_lines(args.content);
  result.insert(result.end(), added.begin(), added.end());
  result.insert(result.end(), lines.begin() + *index, lines.end());
  std::string written_text = join_lines(result, 0, result.size());
  if (text.ends_with('\n')) {
    written_text += '\n';
  }
  if (auto written = write_edited_text(file, written_text); !written) {
    return err(std::move(written.error()));
  }
  return nlohmann::json{{"line", *index + 1},
                        {"path", display_path(workspace, file.path, args.path)}};
}

}  // namespace qv::tools
