/*
 * Builds the path-and-name JSON object for a folder, using ordered_json so that path stays ahead
 * of name.
 */
#include "commands/workspace_info.h"

#include "support/utf8_text.h"
#include "tools/protected_paths.h"

namespace qv::commands {

nlohmann::ordered_json workspace_info(std::string_view path) {
  return nlohmann::ordered_json{{"path", lossy_utf8(path)},
                                {"name", lossy_utf8(tools::last_path_component(path))}};
}

}  // namespace qv::commands
