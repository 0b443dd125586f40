/*
 * Resolves requested relative paths against a workspace root and refuses those that lead out of
 * it. Both resolvers first canonicalise the root and check the requested text without touching the
 * requested file. One then demands that the target exists and checks its real location; the other
 * accepts a missing target and checks the nearest ancestor that exists. Comparisons are made
 * between canonical paths, so symbolic links count by where they lead.
 */
#include "support/path_containment.h"

#include <algorithm>

#include "support/os_error.h"

namespace qv {
namespace fs = std::filesystem;
namespace {

using Kind = WorkspacePathError::Kind;

Err<WorkspacePathError> fail(Kind kind, std::error_code error = {}) {
  return Err<WorkspacePathError>{{kind, error}};
}

// Component-wise, so that /a/bc is not taken to lie under /a/b.
bool lies_under(const fs::path& candidate, const fs::path& root) {
  auto root_end = root.end();
  // A trailing separator yields an empty last element that must not take part.
  if (!root.empty() && root.filename().empty() && root != root.root_path()) {
    --root_end;
  }
  // Every root component must be matched, so the root itself also counts as lying under the root.
  return std::mismatch(root.begin(), root_end, candidate.begin(), candidate.end()).first ==
         root_end;
}

// The canonical root, once the root is readable and the requested text safe.
WorkspacePath canonical_root_for(const fs::path& root, std::string_view requested) {
  std::error_code error;
  fs::path canonical = fs::canonical(root, error);
  if (error) {
    return fail(Kind::RootUnreadable, error);
  }
  // The root has been checked by now, so an unreadable root is reported ahead of any complaint
  // about the text.
  switch (is_safe_relative_path(requested)) {
    case PathSafety::Safe:
      return canonical;
    case PathSafety::Unsafe:
      return fail(Kind::Outside);
    case PathSafety::Invalid:
      break;
  }
  return fail(Kind::NotFound);
}

// The requested text rebuilt from its components, so that "./src//main.txt/" names the file
// src/main.txt rather than a folder of that name.
fs::path normal_components(std::string_view requested) {
  fs::path joined;
  for (const auto& component : fs::path(requested)) {
    if (!component.empty() && component != ".") {
      joined /= component;
    }
  }
  return joined;
}

}  // namespace

PathSafety is_safe_relative_path(std::string_view requested) {
  if (requested.empty() || requested.find('\0') != std::string_view::npos) {
    return PathSafety::Invalid;
  }
  if (requested.front() == '/') {
    return PathSafety::Unsafe;
  }
  bool has_normal = false;
  std::size_t start = 0;
  // Using <= lets a trailing slash yield one last empty component, which is ignored. "./a/.."
  // gives ".", "a" and "..", so it is Unsafe, while "./" has no normal component and is Invalid.
  // Whole components are compared, so "a..b" is normal.
  while (start <= requested.size()) {
    const auto slash = std::min(requested.find('/', start), requested.size());
    const auto component = requested.substr(start, slash - start);
    if (component == "..") {
      return PathSafety::Unsafe;
    }
    if (!component.empty() && component != ".") {
      has_normal = true;
    }
    start = slash + 1;
  }
  return has_normal ? PathSafety::Safe : PathSafety::Invalid;
}

std::string WorkspacePathError::text(std::string_view not_found_text) const {
  switch (kind) {
    case Kind::Outside:
      return "path is outside the workspace";
    case Kind::RootUnreadable:
      return "IO error: " + os_error_text(system_error);
    case Kind::NotFound:
      break;
  }
  return std::string(not_found_text);
}

WorkspacePath resolve_path_in_workspace(const fs::path& root, std::string_view requested) {
  auto canonical = canonical_root_for(root, requested);
  if (!canonical) {
    return canonical;
  }
  std::error_code error;
  // Follows links and fails when the target is missing, so a link inside the workspace that points
  // elsewhere is caught by the check below.
  fs::path resolved = fs::canonical(canonical.value() / normal_components(requested), error);
  if (error) {
    return fail(Kind::NotFound);
  }
  if (!lies_under(resolved, canonical.value())) {
    return fail(Kind::Outside);
  }
  return resolved;
}

WorkspacePath resolve_new_path_in_workspace(const fs::path& root, std::string_view requested) {
  auto canonical = canonical_root_for(root, requested);
  if (!canonical) {
    return canonical;
  }
  const fs::path joined = canonical.value() / fs::path(requested);
  fs::path candidate = joined;
  // Climbs until something exists. With root /w, only /w/a present and "a/b/c.txt" requested,
  // /w/a/b/c.txt and /w/a/b fail, /w/a resolves and is checked, and the full joined path is
  // returned.
  while (true) {
    std::error_code error;
    // A link whose target cannot be resolved could later be followed anywhere.
    if (fs::is_symlink(fs::symlink_status(candidate, error))) {
      // Without this test a dangling link would look like a missing file, and the climb would go
      // on to accept its parent folder.
      if (fs::canonical(candidate, error).empty() && error) {
        return fail(Kind::Outside);
      }
    }
    fs::path ancestor = fs::canonical(candidate, error);
    if (!error) {
      if (!lies_under(ancestor, canonical.value())) {
        return fail(Kind::Outside);
      }
      return joined;
    }
    fs::path parent = candidate.parent_path();
    // The root directory is its own parent, so this ends the climb.
    if (parent.empty() || parent == candidate) {
      return fail(Kind::NotFound);
    }
    candidate = std::move(parent);
  }
}

}  // namespace qv
