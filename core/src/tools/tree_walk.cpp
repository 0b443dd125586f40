/*
 * Walks a directory tree depth first and reports each entry to a callback before the contents of
 * that entry. Open folders form an explicit stack of frames, so depth costs heap memory and not
 * call stack. The loop takes the next name from the top frame, visits it and may push a frame for
 * a subfolder; an exhausted frame is popped. To stay within the handle limit, older frames are
 * read to their end into memory and closed. Entries come in the order the system lists them,
 * unsorted.
 */
#include "tools/tree_walk.h"

#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::tools {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct ListedName {
  std::string name;
  unsigned char d_type;
};

// A folder being walked: still open, or read to its end and closed to free its handle.
struct Frame {
  // Null once the folder has been buffered; names then come from buffered, starting at
  // next_buffered.
  DirHandle dir;
  std::vector<ListedName> buffered;
  std::size_t next_buffered = 0;
  std::string path;
  // Empty for the root, whose depth is 0, so entries directly in it get a relative path without a
  // leading slash.
  std::string relative;
  int depth = 0;
};

std::optional<ListedName> read_name(DIR* dir) {
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      return ListedName{std::string(name), entry->d_type};
    }
  }
  return std::nullopt;  // the end, or a read error: either way nothing more comes
}

std::optional<ListedName> next_name(Frame& frame) {
  if (frame.dir) {
    return read_name(frame.dir.get());
  }
  if (frame.next_buffered < frame.buffered.size()) {
    // Moved out, because each buffered name is handed out once.
    return std::move(frame.buffered[frame.next_buffered++]);
  }
  return std::nullopt;
}

void buffer_rest(Frame& frame) {
  while (auto name = read_name(frame.dir.get())) {
    frame.buffered.push_back(std::move(*name));
  }
  // Closing comes after the last read; from here on next_name uses the buffer.
  frame.dir.reset();
}

// The entry's own type (a link is not followed); 0 when it vanished meanwhile.
mode_t entry_type(const ListedName& listed, const std::string& path) {
  switch (listed.d_type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_LNK:
      return S_IFLNK;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      // Some file systems do not report a type while listing, so lstat has to find it.
      break;
  }
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

DirHandle open_folder(const Frame* parent, const std::string& name, const std::string& path) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // Opening relative to the parent's handle stays with the folder being listed even if a path
  // above it is renamed. A buffered parent has no handle left, so the full path is used.
  // O_NOFOLLOW makes the open fail if the last component is a link, the root included.
  const int fd = parent != nullptr && parent->dir
                     ? ::openat(::dirfd(parent->dir.get()), name.c_str(), flags)
                     : ::open(path.c_str(), flags);
  if (fd < 0) {
    return nullptr;
  }
  DirHandle dir(::fdopendir(fd));
  // On success the DIR owns the descriptor; on failure it is still ours to close.
  if (!dir) {
    ::close(fd);
  }
  return dir;
}

class Walk {
 public:
  Walk(const WalkOptions& options, const std::function<WalkStep(const WalkEntry&)>& visit)
      : m_options(options), m_visit(visit) {}

  void run(const std::string& root) {
    if (m_options.max_depth < 1) {
      return;
    }
    Frame first;
    first.dir = open_folder(nullptr, root, root);
    if (!first.dir) {
      return;
    }
    first.path = root;
    m_frames.push_back(std::move(first));
    while (!m_frames.empty()) {
      auto listed = next_name(m_frames.back());
      if (!listed) {
        // Popping the frame also closes its handle if it is still open.
        m_frames.pop_back();
        continue;
      }
      if (!visit(*listed)) {
        return;
      }
    }
  }

 private:
  // False when the walk must stop.
  bool visit(const ListedName& listed) {
    // This reference is used to build child and not after a push, which may move the frames in
    // memory.
    const Frame& parent = m_frames.back();
    Frame child;
    child.depth = parent.depth + 1;
    child.path = parent.path + "/" + listed.name;
    child.relative = parent.relative.empty() ? listed.name : parent.relative + "/" + listed.name;
    const mode_t type = entry_type(listed, child.path);
    if (type == 0) {
      return true;
    }
    // The name is the tail of the relative path: for "a/b.txt" it starts at 7 - 5 = 2. It views
    // child's string, which is moved away after the callback.
    const WalkEntry entry{
        child.path, child.relative,
        std::string_view(child.relative).substr(child.relative.size() - listed.name.size()), type,
        child.depth};
    const WalkStep step = m_visit(entry);
    if (step == WalkStep::Stop) {
      return false;
    }
    // With max_depth 1 the root's entries are visited but no folder is entered. Links are not
    // entered, since their type is S_IFLNK.
    if (step == WalkStep::Continue && type == S_IFDIR && child.depth < m_options.max_depth) {
      // Must come before the open, so the new handle fits within the limit. With max_open 1 this
      // buffers the parent itself, and the child is then opened by path.
      make_room();
      child.dir = open_folder(&m_frames.back(), listed.name, child.path);
      // A folder that cannot be opened has been reported already; the walk goes on with its
      // siblings.
      if (child.dir) {
        m_frames.push_back(std::move(child));
      }
    }
    return true;
  }

  // Frees the oldest open handle when the limit is reached.
  void make_room() {
    std::size_t open = 0;
    for (const auto& frame : m_frames) {
      open += frame.dir ? 1 : 0;
    }
    if (open < m_options.max_open) {
      return;
    }
    // The first open frame is the one nearest the root, whose remaining names are needed last.
    for (auto& frame : m_frames) {
      if (frame.dir) {
        buffer_rest(frame);
        return;
      }
    }
  }

  // Both are references, which is enough because the Walk lives just for the one call in
  // walk_tree.
  const WalkOptions& m_options;
  const std::function<WalkStep(const WalkEntry&)>& m_visit;
  std::vector<Frame> m_frames;
};

}  // namespace

void walk_tree(const std::string& root, const WalkOptions& options,
               const std::function<WalkStep(const WalkEntry&)>& visit) {
  Walk(options, visit).run(root);
}

}  // namespace qv::tools
