#pragma once

// Whether the workspace can be shown in the mobile preview: the Expo or React Native projects
// in it and the tools a preview needs. It only reads: no workspace code is run.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

namespace qv::mobile_preview {

/// The search's bounds: folder depth below the workspace, projects listed.
inline constexpr int kProjectSearchDepth = 4;
inline constexpr std::size_t kMaxProjectCandidates = 8;
/// How long node and npx may take to print their version.
inline constexpr std::chrono::seconds kToolProbeTimeout{4};

struct ProjectCandidate {
  std::string root;
  std::optional<std::string> package_name;
  bool has_expo = false;
  bool has_expo_router = false;
  bool has_react_native_web = false;
  bool has_node_modules = false;
  bool has_lockfile = false;
};

/// The projects found below the workspace (never inside another project), sorted by root.
std::vector<ProjectCandidate> discover_expo_projects(const std::filesystem::path& workspace_root);

/// {available, version?, error?}.
struct ToolingProbe {
  bool available = false;
  std::optional<std::string> version;
  std::optional<std::string> error;
};

/// A probe that found the tool unusable, with the reason.
ToolingProbe unavailable(std::string error);

/// Runs program with args (a bare name from PATH or a path) and reads the version it prints,
/// within limit; the child and what it started are killed when the limit passes.
boost::asio::awaitable<ToolingProbe> probe_tool_version(std::string program,
                                                        std::vector<std::string> args,
                                                        std::chrono::steady_clock::duration limit);

/// The selected project's Expo executable, found without running it: available when it exists,
/// its version read from the expo package beside it.
ToolingProbe probe_expo_cli(const std::filesystem::path& workspace_root,
                            const std::optional<std::string>& selected_root);

/// The command: {workspaceRoot, node, npx, expoCli, candidates, selected}; rejects only with
/// "workspace path is not accessible: {}".
boost::asio::awaitable<Result<nlohmann::ordered_json>> check_mobile_preview_setup(
    std::string workspace_path, boost::asio::any_io_executor blocking,
    std::chrono::steady_clock::duration probe_limit = kToolProbeTimeout);

}  // namespace qv::mobile_preview
