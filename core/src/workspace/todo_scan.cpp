#include "workspace/todo_scan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/os_error.h"
#include "support/rfc3339.h"
#include "support/utf8_text.h"
#include "tools/beneath.h"
#include "tools/glob_set.h"
#include "tools/protected_paths.h"
#include "tools/tool_paths.h"
#include "tools/tool_text.h"
#include "tools/tree_walk.h"
#include "workspace/todo_comments.h"

namespace qv::workspace {
namespace {

using nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

// A NUL byte among this many leading bytes marks a file as binary; a later NUL goes unnoticed.
constexpr std::size_t kBinaryWindow = 512;

// Dependency, build and tool folders: neither entered nor scanned.
std::vector<std::string> scan_excludes() {
  // Each folder gives two patterns: one for the folder itself, at which visit stops the descent,
  // and one for what lies below it.
  constexpr std::array<std::string_view, 14> folders = {
      "node_modules", ".git", "dist",   "build",       ".next", ".nuxt",      ".turbo",
      "coverage",     "out",  "target", "DerivedData", "Pods",  ".dart_tool", ".gradle"};
  std::vector<std::string> patterns;
  for (const auto folder : folders) {
    patterns.push_back("**/" + std::string(folder));
    patterns.push_back("**/" + std::string(folder) + "/**");
  }
  return patterns;
}

// The text after the name's last dot; none without a dot or when the only dot leads the name.
std::optional<std::string_view> extension_of(std::string_view name) {
  // "a.tar.gz" gives "gz", ".env" gives none, and "name." gives an empty extension, which is not
  // the same as none.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") {
    return std::nullopt;
  }
  return name.substr(dot + 1);
}

// Whole names and suffixes come first because the extension list cannot cover them: "Dockerfile"
// has no dot, and the one dot of ".env" leads the name. Names that are not valid UTF-8 skip this
// step but can still pass by their extension.
bool is_text_file(std::string_view name) {
  if (is_valid_utf8(name)) {
    const std::string lower = unicode_lower(name);
    if (lower == "dockerfile" || lower.ends_with(".env") || lower.ends_with(".conf")) {
      return true;
    }
  }
  constexpr std::array<std::string_view, 33> extensions = {
      "c",   "h",   "m",   "cc",  "cs",  "go",   "js",   "kt",   "md",   "mm",   "py",
      "rb",  "rs",  "sh",  "ts",  "cpp", "css",  "hpp",  "jsx",  "kts",  "php",  "sql",
      "tsx", "txt", "vue", "xml", "yml", "dart", "html", "java", "json", "yaml", "swift"};
  const auto extension = extension_of(name);
  if (!extension || !is_valid_utf8(*extension)) {
    return false;
  }
  const std::string lower = ascii_lower(*extension);
  return std::find(extensions.begin(), extensions.end(), lower) != extensions.end();
}

// The subtraction can overflow only when the signs differ. A negative `then` makes the age too
// large, so it becomes the maximum; otherwise it becomes the minimum. A file dated in the future
// gives a negative age, which callers must expect.
std::int64_t saturating_age(std::int64_t now, std::int64_t then) {
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now, then, &age)) {
    return then < 0 ? std::numeric_limits<std::int64_t>::max()
                    : std::numeric_limits<std::int64_t>::min();
  }
  return age;
}

// A regular file's bytes if it is small enough to scan and not binary.
std::optional<std::string> scannable_contents(const std::string& path) {
  // The path may have changed since the walk saw it. O_NOFOLLOW refuses a symbolic link put in its
  // place, O_NONBLOCK keeps the open from waiting on a FIFO, and fstat judges the very file that
  // was opened.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > TODO_SCAN_MAX_FILE_BYTES) {
    return std::nullopt;
  }
  auto bytes = tools::read_limited(fd.get(), TODO_SCAN_MAX_FILE_BYTES);
  // The file may have grown since fstat, so the size is tested again on the bytes actually read.
  if (!bytes || bytes.value().size() > TODO_SCAN_MAX_FILE_BYTES) {
    return std::nullopt;
  }
  const std::string_view head = std::string_view(bytes.value()).substr(0, kBinaryWindow);
  if (head.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::move(bytes).value();
}

// Facts shared by all comments of one file, worked out once per file.
struct ScannedFile {
  std::string file_uri;
  std::string relative_path;
  ordered_json language;
  std::string last_modified_at;
  std::int64_t age_seconds;
};

// Keeps the sort keys beside the finished record, so that sorting need not look them up in the
// JSON.
struct Item {
  std::uint32_t score;
  std::string type;
  std::string relative_path;
  std::uint64_t line;
  ordered_json json;
};

// Holds the state of a single scan: the count of files read and the matches so far. Nothing here
// is locked.
class TodoScan {
 public:
  explicit TodoScan(std::string root) : m_root(std::move(root)) {}

  tools::WalkStep visit(const tools::WalkEntry& entry) {
    // The globs are tested against the path below the root, the protected check against the full
    // path. SkipChildren keeps the walk out of such a folder altogether.
    if (m_excludes.matches(entry.relative) || tools::is_protected_path(entry.path)) {
      return tools::WalkStep::SkipChildren;
    }
    // Continue is what lets the walk enter ordinary folders. Symbolic links and entries of unknown
    // type end here too, unread.
    if (entry.type != S_IFREG || !is_text_file(entry.name)) {
      return tools::WalkStep::Continue;
    }
    // Tested after the name filter, so the walk goes on past other entries and stops at the next
    // text file once the limit is reached.
    if (m_scanned_files >= TODO_SCAN_MAX_FILES) {
      return tools::WalkStep::Stop;
    }
    struct stat info {};
    // This early look spares opening files that are too large, and its `info` later supplies the
    // modification time.
    if (::lstat(std::string(entry.path).c_str(), &info) != 0 ||
        static_cast<std::uint64_t>(info.st_size) > TODO_SCAN_MAX_FILE_BYTES) {
      return tools::WalkStep::Continue;
    }
    auto bytes = scannable_contents(std::string(entry.path));
    if (!bytes) {
      return tools::WalkStep::Continue;
    }
    // Files rejected as unreadable, too large or binary do not use up the limit.
    ++m_scanned_files;
    // The regex needs valid UTF-8, so the text is converted before any line is matched.
    const std::string text = lossy_utf8(*bytes);
    // Frees the raw bytes, up to 1 MiB, before the lines are scanned.
    bytes.reset();
    if (may_hold_todo_comment(text)) {
      scan_lines(describe(entry, info), text);
    }
    return tools::WalkStep::Continue;
  }

  ordered_json finish(std::chrono::steady_clock::time_point started) {
    // Highest score first; ties go by type in alphabetical order, then path, then line. Items
    // equal in all four keep the order of the walk.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
      if (a.score != b.score) {
        return a.score > b.score;
      }
      if (a.type != b.type) {
        return a.type < b.type;
      }
      if (a.relative_path != b.relative_path) {
        return a.relative_path < b.relative_path;
      }
      return a.line < b.line;
    });
    // Starting from zeros keeps all four types in the summary even when one was not found.
    ordered_json by_type = {{"FIXME", 0}, {"HACK", 0}, {"NOTE", 0}, {"TODO", 0}};
    std::map<std::string, std::uint64_t> by_assignee;
    std::set<std::string> files;
    std::uint64_t high_risk = 0;
    std::uint64_t stale = 0;
    auto todos = ordered_json::array();
    // Each record is read for the counts before it is moved into the result; after the move its
    // fields are gone.
    for (auto& item : m_items) {
      files.insert(item.json["fileUri"].get<std::string>());
      by_type[item.type] = by_type[item.type].get<std::uint64_t>() + 1;
      if (item.json["assignee"].is_string()) {
        ++by_assignee[item.json["assignee"].get<std::string>()];
      }
      const auto level = item.json["riskLevel"].get<std::string>();
      high_risk += level == "high" || level == "critical" ? 1 : 0;
      stale += item.json["freshness"] == "stale" ? 1 : 0;
      todos.push_back(std::move(item.json));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ordered_json summary = {{"total", todos.size()},
                            {"scannedFiles", m_scanned_files},
                            {"matchedFiles", files.size()},
                            {"durationMs", elapsed.count()},
                            {"lastScanAt", rfc3339_utc(Clock::now())},
                            {"byType", std::move(by_type)},
                            {"byAssignee", ordered_json::object()},
                            {"highRiskCount", high_risk},
                            {"staleCount", stale}};
    // The map is sorted and ordered_json keeps insertion order, so the owners appear by name.
    for (const auto& [assignee, count] : by_assignee) {
      summary["byAssignee"][assignee] = count;
    }
    return {{"todos", std::move(todos)}, {"summary", std::move(summary)}};
  }

 private:
  ScannedFile describe(const tools::WalkEntry& entry, const struct stat& info) const {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
    // A time before 1970 counts as the epoch itself.
    const std::int64_t modified = info.st_mtim.tv_sec < 0 ? 0 : info.st_mtim.tv_sec;
    std::string relative_path = lossy_utf8(entry.relative);
    // A backslash is turned into a slash in the relative path alone; the file URI keeps it.
    std::replace(relative_path.begin(), relative_path.end(), '\\', '/');
    const auto extension = extension_of(entry.name);
    // Built whole: a default-constructed JSON member would make the record's implicit
    // constructor one that is noexcept yet reaches the JSON library's throwing paths.
    return ScannedFile{
        .file_uri = lossy_utf8(m_root + "/" + std::string(entry.relative)),
        .relative_path = std::move(relative_path),
        .language = extension ? ordered_json(ascii_lower(lossy_utf8(*extension))) : nullptr,
        .last_modified_at =
            rfc3339_utc(modified, 0)
                .value_or(rfc3339_utc(Clock::time_point(std::chrono::seconds(now)))),
        .age_seconds = saturating_age(now, modified),
    };
  }

  // Lines count from 1, and those without a comment count too. At most one comment is taken from a
  // line.
  void scan_lines(const ScannedFile& file, std::string_view text) {
    std::uint64_t number = 0;
    for (const auto line : tools::split_lines(text)) {
      ++number;
      auto comment = find_todo_comment(line);
      if (!comment) {
        continue;
      }
      const auto risk =
          todo_risk(comment->type, comment->text, comment->assignee.has_value(), file.age_seconds);
      // Column, assignee and language are null when absent, so every record has the same keys.
      // ageDays rounds down and is never negative: 100,000 s gives 1, a future date gives 0.
      ordered_json json = {
          {"text", comment->text},
          {"fileUri", file.file_uri},
          {"line", number},
          {"type", comment->type},
          {"relativePath", file.relative_path},
          {"column", comment->column ? ordered_json(*comment->column) : nullptr},
          {"sourceLine", comment->source_line},
          {"assignee", comment->assignee ? ordered_json(*comment->assignee) : nullptr},
          {"language", file.language},
          {"lastModifiedAt", file.last_modified_at},
          {"ageDays", std::max<std::int64_t>(file.age_seconds, 0) / 86'400},
          {"freshness", freshness_of(file.age_seconds)},
          {"riskScore", risk.score},
          {"riskLevel", risk.level}};
      m_items.push_back({risk.score, comment->type, file.relative_path, number, std::move(json)});
    }
  }

  std::string m_root;
  tools::GlobSet m_excludes = tools::GlobSet::compile(scan_excludes()).value();
  std::uint64_t m_scanned_files = 0;
  std::vector<Item> m_items;
};

}  // namespace

// Resolves links in the workspace path first, so every path in the report starts from the
// canonical root. The default walk options set no practical depth limit; the file count is what
// bounds the scan.
Result<ordered_json> scan_workspace_todos(std::string_view workspace) {
  // Taken before the path is resolved, so durationMs covers the whole call. The steady clock is
  // unaffected by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  std::error_code error;
  const auto root = std::filesystem::canonical(std::filesystem::path(workspace), error);
  if (error) {
    return err(os_error_text(error));
  }
  TodoScan scan(root.native());
  tools::walk_tree(root.native(), {},
                   [&scan](const tools::WalkEntry& entry) { return scan.visit(entry); });
  return scan.finish(started);
}

}  // namespace qv::workspace
