#pragma once

#include <string_view>

#include "support/json_decoder.h"
#include "support/tool_result.h"

namespace qv::tools {

/// Runs one of the agent's file, edit, directory and listing tools inside the workspace to its
/// end on the calling thread (blocking work). Every outcome, an unknown name or undecodable
/// arguments included, is answered inside the result; it never throws.
ToolExecResult execute_tool(std::string_view workspace, std::string_view name,
                            const json::Value& args);

}  // namespace qv::tools
