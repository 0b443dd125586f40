#include "tools/search_in_files.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/path_containment.h"
#include "support/utf8_text.h"
#include "tools/glob_set.h"
#include "tools/list_files.h"
#include "tools/protected_paths.h"
#include "tools/tree_walk.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct Scope {
  // The canonical workspace root followed by "/": what a file path must start with.
  std::string base_prefix;
  std::optional<GlobSet> include;
  std::optional<GlobSet> exclude;
  std::string query;
};

using Matches = std::vector<nlohmann::json>;

// The first occurrence of the query inside [from, to) of text, or npos.
std::size_t find_in(std::string_view text, std::size_t from, std::size_t to,
                    std::string_view query) {
  const void* hit = ::memmem(text.data() + from, to - from, query.data(), query.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

// One match per line that holds the query, at most the cap. The raw bytes are searched rather
// than the decoded text: for a query of valid UTF-8 without U+FFFD both give the same lines,
// and only matching lines need decoding.
Matches search_text(const Scope& scope, std::string_view text, const std::string& relative) {
  std::string decoded;
  if (scope.query.find(kReplacementCharacter) != std::string::npos) {
    decoded = lossy_utf8(text);
    text = decoded;
  }
  Matches matches;
  std::size_t line_number = 1;
  std::size_t counted_to = 0;
  std::size_t from = 0;
  while (from < text.size() && matches.size() < MAX_SEARCH_MATCHES) {
    const std::size_t hit = find_in(text, from, text.size(), scope.query);
    if (hit == std::string_view::npos) {
      break;
    }
    const void* newline_before = ::memrchr(text.data() + from, '\n', hit - from);
    const std::size_t line_start =
        newline_before == nullptr
            ? from
            : static_cast<std::size_t>(static_cast<const char*>(newline_before) - text.data()) + 1;
    const std::size_t newline = text.find('\n', hit);
    const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
    std::size_t content_end = line_end;
    if (newline != std::string_view::npos && content_end > line_start &&
        text[content_end - 1] == '\r') {
      --content_end;
    }
    from = line_end + 1;
    // A hit reaching into the line ending is no hit in the line itself.
    if (hit + scope.query.size() > content_end &&
        find_in(text, line_start, content_end, scope.query) == std::string_view::npos) {
      continue;
    }
    line_number += static_cast<std::size_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(counted_to),
                   text.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
    counted_to = line_start;
    matches.push_back({{"content", lossy_utf8(text.substr(line_start, content_end - line_start))},
                       {"file", relative},
                       {"line", line_number}});
  }
  return matches;
}

// The file's bytes, sized by its metadata; nothing when it cannot be read or has grown past the
// size limit meanwhile.
std::optional<std::string> read_whole(int fd, std::size_t size) {
  std::string bytes(size + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > MAX_TOOL_FILE_BYTES) {
        return std::nullopt;
      }
      bytes.resize(std::min(bytes.size() * 2, MAX_TOOL_FILE_BYTES + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      bytes.resize(filled);
      return bytes;
    }
    filled += static_cast<std::size_t>(got);
  }
}

// search_file_lines for one file by its full path; links are not followed.
Matches search_file(const Scope& scope, const std::string& absolute) {
  if (!absolute.starts_with(scope.base_prefix) || protected_path_reason(absolute)) {
    return {};
  }
  const std::string relative =
      lossy_utf8(std::string_view(absolute).substr(scope.base_prefix.size()));
  if ((scope.include && !scope.include->matches(relative)) ||
      (scope.exclude && scope.exclude->matches(relative))) {
    return {};
  }
  // Non-blocking, so that a file swapped for a FIFO since the walk saw it never holds us up.
  UniqueFd fd(::open(absolute.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > MAX_TOOL_FILE_BYTES) {
    return {};
  }
  auto content = read_whole(fd.get(), static_cast<std::size_t>(info.st_size));
  if (!content) {
    return {};
  }
  return search_text(scope, *content, relative);
}

// The files of the walk, searched by a few threads while the walk goes on; the answer is put
// together in walk order, exactly as a search of one file after the other would find it, and
// the walk stops once the first files in that order hold enough matches.
class ParallelSearch {
 public:
  explicit ParallelSearch(const Scope& scope) : m_scope(scope) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    for (unsigned i = 0; i < threads; ++i) {
      m_threads.emplace_back([this] { work(); });
    }
  }
  ~ParallelSearch() { join(); }
  ParallelSearch(const ParallelSearch&) = delete;
  ParallelSearch& operator=(const ParallelSearch&) = delete;

  // Queues the walk's next file; false once the walk may stop.
  bool add(std::string absolute) {
    m_batch.push_back(std::move(absolute));
    return m_batch.size() < kBatch || flush();
  }

  // Hands the files queued so far to the searching threads; false once the walk may stop.
  bool flush() {
    std::lock_guard lock(m_mutex);
    for (std::string& file : m_batch) {
      m_files.push_back(std::move(file));
      m_found.emplace_back();
    }
    m_batch.clear();
    m_changed.notify_all();
    return !m_enough;
  }

  // Waits for the searches; the matches in walk order, at most the cap.
  Matches finish() {
    flush();
    join();
    Matches all;
    for (std::size_t file = 0; file < m_searched_through && all.size() < MAX_SEARCH_MATCHES;
         ++file) {
      for (nlohmann::json& match : *m_found[file]) {
        if (all.size() == MAX_SEARCH_MATCHES) {
          break;
        }
        all.push_back(std::move(match));
      }
    }
    return all;
  }

 private:
  static constexpr unsigned kMaxThreads = 8;
  // Files the walk hands over at once, and files a thread takes at once: few lock round trips.
  static constexpr std::size_t kBatch = 64;
  static constexpr std::size_t kTake = 8;

  void join() {
    {
      std::lock_guard lock(m_mutex);
      m_walk_done = true;
      m_changed.notify_all();
    }
    for (std::thread& thread : m_threads) {
      thread.join();
    }
    m_threads.clear();
  }

  void work() {
    std::vector<std::string> taken;
    std::vector<Matches> found;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_enough || m_next < m_files.size() || m_walk_done; });
      if (m_enough || m_next == m_files.size()) {
        return;
      }
      const std::size_t first = m_next;
      m_next = std::min(m_files.size(), m_next + kTake);
      taken.clear();
      for (std::size_t file = first; file < m_next; ++file) {
        taken.push_back(std::move(m_files[file]));
      }
      lock.unlock();
      found.clear();
      for (const std::string& absolute : taken) {
        found.push_back(search_file(m_scope, absolute));
      }
      lock.lock();
      for (std::size_t i = 0; i < found.size(); ++i) {
        m_found[first + i] = std::move(found[i]);
      }
      // Every file before m_searched_through is done; their matches are final.
      while (m_searched_through < m_found.size() && m_found[m_searched_through]) {
        m_matches_through += m_found[m_searched_through]->size();
        ++m_searched_through;
      }
      if (m_matches_through >= MAX_SEARCH_MATCHES) {
        m_enough = true;
        m_changed.notify_all();
      }
    }
  }

  const Scope& m_scope;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::string> m_files;
  std::deque<std::optional<Matches>> m_found;
  std::size_t m_next = 0;
  std::size_t m_searched_through = 0;
  std::size_t m_matches_through = 0;
  bool m_enough = false;
  bool m_walk_done = false;
  std::vector<std::string> m_batch;  // the walk's thread only
  std::vector<std::thread> m_threads;
};

// Depth first, each folder in the order the file system lists it; links are never followed.
// The root itself is searched even when its name is one of the skipped ones: naming it is
// asking for it.
void walk(const fs::path& root, ParallelSearch& search) {
  walk_tree(root.string(), {}, [&search](const WalkEntry& entry) {
    if (is_skipped_list_entry(entry.name)) {
      return WalkStep::SkipChildren;
    }
    if (entry.type == S_IFREG && !search.add(std::string(entry.path))) {
      return WalkStep::Stop;
    }
    return WalkStep::Continue;
  });
}

// compile_glob: none for an absent or blank pattern, else the trimmed pattern.
Result<std::optional<GlobSet>> compile_glob(const std::optional<std::string>& pattern) {
  const std::string_view trimmed = pattern ? trim_unicode_whitespace(*pattern) : std::string_view();
  if (trimmed.empty()) {
    return std::optional<GlobSet>();
  }
  auto glob = GlobSet::compile({std::string(trimmed)});
  if (!glob) {
    return Err{std::move(glob.error())};
  }
  return std::optional<GlobSet>(std::move(glob.value()));
}

Result<fs::path> search_root(std::string_view workspace, std::string_view requested) {
  if (requested.empty() || requested == ".") {
    std::error_code error;
    fs::path root = fs::canonical(fs::path(workspace), error);
    if (error) {
      return err(os_failure("workspace canonicalize error", error));
    }
    return root;
  }
  auto resolved = resolve_path_in_workspace(fs::path(workspace), requested);
  if (!resolved) {
    return err(resolved.error().text("search root not found"));
  }
  return std::move(resolved.value());
}

}  // namespace

ToolOutcome search_in_files(std::string_view workspace, const SearchInFilesArgs& args) {
  Scope scope;
  scope.query = std::string(trim_unicode_whitespace(args.query));
  if (scope.query.empty()) {
    return err("query must not be empty");
  }
  auto root = search_root(workspace, trim_unicode_whitespace(args.path));
  if (!root) {
    return err(std::move(root.error()));
  }
  std::error_code error;
  const fs::path base = fs::canonical(fs::path(workspace), error);
  scope.base_prefix = error ? std::string(workspace) : base.string();
  if (!scope.base_prefix.ends_with('/')) {
    scope.base_prefix += '/';
  }
  auto include = compile_glob(args.include_pattern);
  if (!include) {
    return err("invalid includePattern: " + include.error());
  }
  scope.include = std::move(include.value());
  auto exclude = compile_glob(args.exclude_pattern);
  if (!exclude) {
    return err("invalid excludePattern: " + exclude.error());
  }
  scope.exclude = std::move(exclude.value());

  const fs::file_status status = fs::status(root.value(), error);
  Matches matches;
  if (fs::is_regular_file(status)) {
    matches = search_file(scope, root.value().string());
  } else if (fs::is_directory(status)) {
    ParallelSearch search(scope);
    walk(root.value(), search);
    matches = search.finish();
  } else {
    return err("search root is not a file or directory");
  }
  const bool truncated = matches.size() >= MAX_SEARCH_MATCHES;
  return nlohmann::json{{"matches", std::move(matches)}, {"truncated", truncated}};
}

}  // namespace qv::tools
