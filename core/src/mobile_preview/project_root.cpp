/*
 * Keeps project paths inside a workspace and finds the Expo executable that belongs to a project.
 * lies_within compares path components without touching the disk, so resolve_project_root makes
 * both paths canonical first; otherwise links or ".." could hide where a path really leads.
 * find_workspace_expo_bin uses the same test to bound its climb.
 */
#include "mobile_preview/project_root.h"

#include <algorithm>
#include <system_error>

#include "support/os_error.h"
#include "support/utf8_text.h"

namespace qv::mobile_preview {

namespace fs = std::filesystem;

bool lies_within(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    // Whole components are compared, so /w/app2 does not lie within /w/app. Running out of path
    // first means it is shorter than folder.
    if (inner == path.end() || *inner != *outer) {
      return false;
    }
  }
  return true;
}

Result<fs::path> resolve_project_root(const std::string& workspace,
                                      const std::string& project_root) {
  std::error_code error;
  const fs::path workspace_root = fs::canonical(workspace, error);
  if (error) {
    return err("workspace not accessible: " + os_error_text(error));
  }
  fs::path project = fs::canonical(project_root, error);
  if (error) {
    return err("candidate path not accessible: " + os_error_text(error));
  }
  if (!lies_within(project, workspace_root)) {
    return err("candidate path escapes workspace root");
  }
  return project;
}

std::optional<fs::path> find_workspace_expo_bin(const fs::path& workspace_root,
                                                const fs::path& project_root) {
  for (fs::path folder = project_root; lies_within(folder, workspace_root);
       folder = folder.parent_path()) {
    const fs::path candidate = folder / "node_modules" / ".bin" / "expo";
    std::error_code error;
    if (fs::exists(candidate, error)) {
      return candidate;
    }
    // The workspace folder is left only after its own node_modules was tried. The second test ends
    // the climb at the file system root, which is its own parent.
    if (folder == workspace_root || folder == folder.parent_path()) {
      break;
    }
  }
  return std::nullopt;
}

std::string path_text(const fs::path& path) {
  return lossy_utf8(path.native());
}

}  // namespace qv::mobile_preview
