// The search for Expo and React Native projects below a workspace.

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "mobile_preview/project_root.h"
#include "mobile_preview/setup_check.h"
#include "support/utf8_text.h"

namespace qv::mobile_preview {
namespace {

namespace fs = std::filesystem;

// Walks a workspace depth first and lists the folders whose package.json names an Expo or React
// Native package. discover_expo_projects keeps an explicit stack of folders with their depth:
// project_in decides whether a popped folder is a project, and push_subfolders adds its children
// only when it is not. File system errors and malformed manifests count as "no project here", so
// they shorten the list instead of failing the search. Sorting comes after the walk has ended.
constexpr std::array<std::string_view, 4> kExpoProjectDependencies = {
    "expo", "expo-router", "react-native", "react-native-web"};
constexpr std::array<std::string_view, 3> kDependencySections = {"dependencies", "devDependencies",
                                                                 "peerDependencies"};
constexpr std::array<std::string_view, 4> kProjectLockfiles = {
    "pnpm-lock.yaml", "package-lock.json", "yarn.lock", "bun.lockb"};
constexpr std::array<std::string_view, 11> kSkippedDirectories = {
    "node_modules", ".git",  "ios",   "android", "dist",   "build",
    ".expo",        ".next", ".idea", ".turbo",  ".vscode"};

std::optional<nlohmann::json> read_package_json(const fs::path& folder) {
  std::ifstream file(folder / "package.json", std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // A broken encoding is refused before parsing, so names taken from the manifest are valid UTF-8.
  // An empty file passes this test and is turned down by the parser.
  if (file.bad() || !is_valid_utf8(text.view())) {
    return std::nullopt;
  }
  // The false argument switches parse exceptions off; malformed text gives a discarded value
  // instead.
  auto parsed = nlohmann::json::parse(text.view(), nullptr, false);
  if (parsed.is_discarded()) {
    return std::nullopt;
  }
  return parsed;
}

std::set<std::string> dependency_names(const nlohmann::json& package) {
  std::set<std::string> names;
  if (!package.is_object()) {
    return names;
  }
  // The sections merge into one set, so a package listed in two of them appears once and its
  // section no longer matters.
  for (const auto section : kDependencySections) {
    const auto found = package.find(section);
    if (found != package.end() && found->is_object()) {
      for (const auto& [name, version] : found->items()) {
        names.insert(name);
      }
    }
  }
  return names;
}

bool is_folder(const fs::path& path) {
  // is_directory follows symbolic links, so a linked folder is searched too; a cycle of links ends
  // at the depth limit. With the error code overload a missing or unreadable path is simply false.
  std::error_code error;
  return fs::is_directory(path, error);
}

bool has_lockfile(const fs::path& folder) {
  return std::any_of(kProjectLockfiles.begin(), kProjectLockfiles.end(), [&](auto name) {
    std::error_code error;
    return fs::is_regular_file(folder / name, error);
  });
}

std::optional<ProjectCandidate> project_in(const fs::path& folder) {
  const auto package = read_package_json(folder);
  if (!package) {
    return std::nullopt;
  }
  const auto names = dependency_names(*package);
  // One match is enough: a project with only react-native qualifies although it sets none of the
  // dependency flags below.
  if (std::none_of(kExpoProjectDependencies.begin(), kExpoProjectDependencies.end(),
                   [&](auto name) { return names.contains(std::string(name)); })) {
    return std::nullopt;
  }
  ProjectCandidate candidate;
  candidate.root = path_text(folder);
  // A dependency was found above, so the package is known to be an object here. A name that is not
  // a string leaves package_name empty.
  if (const auto name = package->find("name"); name != package->end() && name->is_string()) {
    candidate.package_name = name->get<std::string>();
  }
  candidate.has_expo = names.contains("expo");
  candidate.has_expo_router = names.contains("expo-router");
  candidate.has_react_native_web = names.contains("react-native-web");
  candidate.has_node_modules = is_folder(folder / "node_modules");
  candidate.has_lockfile = has_lockfile(folder);
  return candidate;
}

bool is_skipped(const std::string& name) {
  // The comparison is exact: "build" is skipped, "Build" and "builds" are searched.
  return name.starts_with('.') || std::find(kSkippedDirectories.begin(), kSkippedDirectories.end(),
                                            name) != kSkippedDirectories.end();
}

// Pushes the folder's searchable subfolders in listing order; a listing that fails ends
// quietly, keeping what it pushed.
void push_subfolders(const fs::path& folder, int depth,
                     std::vector<std::pair<fs::path, int>>& stack) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& path = entries->path();
    const std::string name = path.filename().native();
    // A name with invalid UTF-8 would be altered by path_text, and the reported root would then no
    // longer lead back to the folder.
    if (is_folder(path) && is_valid_utf8(name) && !is_skipped(name)) {
      stack.emplace_back(path, depth + 1);
    }
  }
}

}  // namespace

std::vector<ProjectCandidate> discover_expo_projects(const fs::path& workspace_root) {
  std::vector<ProjectCandidate> candidates;
  // The workspace itself is tested first, at depth 0. With a depth limit of 4, workspace/a/b/c/d
  // is still tested but its subfolders are not pushed.
  std::vector<std::pair<fs::path, int>> stack{{workspace_root, 0}};
  // The limit counts projects in the order the walk meets them, so it decides which are kept
  // before the sort sees them.
  while (!stack.empty() && candidates.size() < kMaxProjectCandidates) {
    // The entry is moved out before the pop, because push_subfolders may reallocate the stack
    // while folder is still in use.
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    if (auto project = project_in(folder)) {
      candidates.push_back(std::move(*project));  // a project's own folders are not searched
    } else if (depth < kProjectSearchDepth) {
      push_subfolders(folder, depth, stack);
    }
  }
  // check_mobile_preview_setup selects the first entry, so this order decides which project is
  // chosen.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.root < b.root; });
  return candidates;
}

}  // namespace qv::mobile_preview
