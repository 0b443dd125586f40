/*
 * Lists the entries of one workspace folder, or of its tree, as JSON. The request is resolved to a
 * confined folder, opened as a directory stream and walked by one Listing, which holds the growing
 * array. Each level of the walk carries its own protection state and opens subfolders from its own
 * descriptor instead of by path. Once the entry limit is reached, every level stops.
 */
#include "tools/list_files.h"

#include <algorithm>
#include <array>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "tools/protected_paths.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The entry's own type, a link never followed.
mode_t entry_type(int dir_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_UNKNOWN:
      break;
    // Links, sockets and devices come back as 0, which the walk leaves out.
    default:
      return 0;
  }
  // File systems may leave the type out of the directory entry, so it is asked for here.
  struct stat info {};
  if (::fstatat(dir_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return 0;
  }
  return info.st_mode & S_IFMT;
}

// One listing: the entries collected so far and where they are reported from.
class Listing {
 public:
  Listing(std::string_view folder_absolute, std::optional<std::string> folder_relative,
          bool recursive)
      : m_rules(folder_absolute),
        m_folder_relative(std::move(folder_relative)),
        m_recursive(recursive) {}

  void walk(DirHandle dir) { walk_folder(std::move(dir), m_rules, m_folder_relative, 1); }
  bool full() const { return m_files.size() >= MAX_LIST_ENTRIES; }
  nlohmann::json take_files() { return std::move(m_files); }

 private:
  // A protected entry is left out, but a recursive walk still judges what lies below it.
  void walk_folder(DirHandle dir, const ProtectedWalk& rules,
                   const std::optional<std::string>& relative, int depth) {
    const int dir_fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || is_skipped_list_entry(name)) {
        continue;
      }
      const mode_t type = entry_type(dir_fd, *entry);
      if (type != S_IFREG && type != S_IFDIR) {
        continue;
      }
      // The listed folder is depth 1, so with a limit of 8 an entry eight levels down is still
      // listed, but a folder there is not entered.
      const bool descends = m_recursive && type == S_IFDIR && depth < MAX_LIST_DEPTH;
      const bool listed = !rules.is_protected(name);
      if (!listed && !descends) {
        continue;
      }
      // Without a relative path for the folder, entries show their bare name. An empty one means
      // the workspace root, where joining would put a "/" in front.
      std::optional<std::string> entry_relative;
      if (relative) {
        entry_relative =
            relative->empty() ? std::string(name) : *relative + "/" + std::string(name);
      }
      if (listed) {
        add_entry(entry_relative.value_or(std::string(name)), name, type);
        if (full()) {
          return;
        }
      }
      if (descends) {
        // A subfolder that cannot be opened is passed over, though its own entry stays listed.
        // `name` remains valid during the recursion because the child reads from a stream of its
        // own.
        if (auto child = open_child(dir_fd, entry->d_name)) {
          walk_folder(std::move(child), rules.enter(name), entry_relative, depth + 1);
        }
        // The limit may have been reached further down, so this level must stop as well.
        if (full()) {
          return;
        }
      }
    }
  }

  static DirHandle open_child(int dir_fd, const char* name) {
    // With O_NOFOLLOW the open fails if the folder was replaced by a link after its type was read.
    const int child = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DirHandle child_dir(child >= 0 ? ::fdopendir(child) : nullptr);
    // fdopendir takes the descriptor over only on success; after a failure it has to be closed
    // here.
    if (child >= 0 && !child_dir) {
      ::close(child);
    }
    return child_dir;
  }

  void add_entry(const std::string& shown, std::string_view name, mode_t type) {
    m_files.push_back({{"name", lossy_utf8(name)},
                       {"path", lossy_utf8(shown)},
                       {"type", type == S_IFDIR ? "directory" : "file"}});
  }

  ProtectedWalk m_rules;
  std::optional<std::string> m_folder_relative;
  bool m_recursive;
  // Starts as an array, because a default json value is null and an empty folder should answer [].
  nlohmann::json m_files = nlohmann::json::array();
};

nlohmann::json not_found_answer(std::string_view requested) {
  return {{"exists", false},
          {"files", nlohmann::json::array()},
          {"operation", "list_files"},
          {"path", std::string(requested)}};
}

// The listed folder: the canonical workspace root, or a confined folder inside it.
Result<ConfinedPath, std::optional<std::string>> listed_folder(std::string_view workspace,
                                                               std::string_view requested) {
  if (requested.empty() || requested == ".") {
    std::error_code error;
    fs::path root = fs::canonical(fs::path(workspace), error);
    if (error) {
      return Err{
          std::optional<std::string>("workspace canonicalize error: " + os_error_text(error))};
    }
    return ConfinedPath{Beneath(root), root};
  }
  auto confined = confine_existing(workspace, requested);
  if (!confined) {
    // An empty error stands for a missing folder, which list_files turns into an answer; an error
    // with text becomes a failure.
    if (confined.error().kind == WorkspacePathError::Kind::NotFound) {
      return Err{std::optional<std::string>()};
    }
    return Err{std::optional<std::string>(confined.error().text(""))};
  }
  return std::move(confined.value());
}

SysResult<DirHandle> open_listed_folder(const ConfinedPath& listed) {
  auto opened = listed.workspace.open(listed.path, O_RDONLY | O_DIRECTORY);
  if (!opened) {
    return Err{opened.error()};
  }
  // Until the release below, `opened` owns the descriptor and closes it if fdopendir fails.
  // Without the release after success, it would be closed twice.
  DirHandle dir(::fdopendir(opened.value().get()));
  if (!dir) {
    return Err{last_error()};
  }
  opened.value().release();  // the directory stream owns the descriptor now
  return dir;
}

}  // namespace

bool is_skipped_list_entry(std::string_view name) {
  constexpr std::array<std::string_view, 7> skipped = {
      ".git", "dist", "build", ".next", "target", ".DS_Store", "node_modules"};
  // Whole names are compared, case included, for files as well as folders: "build" is skipped,
  // "build.ts" is not.
  return std::find(skipped.begin(), skipped.end(), name) != skipped.end();
}

ToolOutcome list_files(std::string_view workspace, const ListFilesArgs& args) {
  const std::string_view requested = trim_unicode_whitespace(args.path);
  auto folder = listed_folder(workspace, requested);
  if (!folder) {
    if (!folder.error()) {
      return not_found_answer(requested);
    }
    return err(std::move(*folder.error()));
  }
  const ConfinedPath& listed = folder.value();
  auto info = listed.workspace.stat(listed.path);
  if (!info || !S_ISDIR(info.value().st_mode)) {
    return err("target is not a directory");
  }
  const auto shown = relative_display_path(fs::path(workspace), listed.path);
  auto dir = open_listed_folder(listed);
  // A recursive listing answers an empty list when the top folder cannot be opened, much as it
  // passes over such a subfolder; a plain one fails.
  if (!dir && !args.recursive) {
    return err("read_dir failed: " + os_error_text(dir.error()));
  }
  Listing listing(listed.path.native(), shown, args.recursive);
  if (dir) {
    listing.walk(std::move(dir.value()));
  }
  // Read before take_files, which moves the array out and leaves nothing to count.
  const bool truncated = listing.full();
  return nlohmann::json{{"files", listing.take_files()},
                        {"path", !shown           ? std::string(requested)
                                 : shown->empty() ? "."
                                                  : *shown},
                        {"truncated", truncated}};
}

}  // namespace qv::tools
