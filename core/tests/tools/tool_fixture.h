#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "support/json_decoder.h"
#include "tools/tool_dispatcher.h"

namespace qv::tools::testing {

/// One failing call and its expected error text.
struct ErrorCase {
  const char* tool;
  const char* args;
  const char* error;
};

/// A temporary workspace and a way to run tools in it as the agent would.
class ToolTest : public ::testing::Test {
 protected:
  ToolExecResult call(std::string_view name, std::string_view args_json) const {
    auto args = json::parse(args_json);
    EXPECT_TRUE(args.ok()) << args_json;
    return execute_tool(workspace_text(), name, args ? args.value() : json::Value());
  }

  /// The result object of a call that must succeed.
  nlohmann::json ok(std::string_view name, std::string_view args_json) const {
    const auto answer = call(name, args_json);
    EXPECT_TRUE(answer.success) << name << " " << args_json << ": " << answer.error.value_or("");
    return answer.result.value_or(nlohmann::json());
  }

  /// The error text of a call that must fail.
  std::string error(std::string_view name, std::string_view args_json) const {
    const auto answer = call(name, args_json);
    EXPECT_FALSE(answer.success) << name << " " << args_json;
    EXPECT_FALSE(answer.result.has_value());
    return answer.error.value_or("");
  }

  void expect_errors(std::initializer_list<ErrorCase> cases) const {
    for (const auto& c : cases) {
      EXPECT_EQ(error(c.tool, c.args), c.error) << c.tool << " " << c.args;
    }
  }

  std::string workspace_text() const { return m_workspace.path().string(); }
  std::filesystem::path path(const std::string& relative) const { return m_workspace / relative; }
  std::filesystem::path write(const std::string& relative, const std::string& text = "") const {
    return m_workspace.write(relative, text);
  }

 private:
  qv::testing::TempDir m_workspace;
};

}  // namespace qv::tools::testing
