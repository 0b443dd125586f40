// The client against the reference MCP server from the npm registry, run through node.

#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "common/child_processes.h"
#include "mcp/mcp_test_support.h"

namespace qv::testing {
namespace {

using nlohmann::json;

// An item without the key is no match. `contains` has to run first, because indexing a const JSON
// object with an absent key is undefined in nlohmann/json; it is also false for items that are not
// objects.
bool has_named(const nlohmann::ordered_json& list, const std::string& key,
               const std::string& value) {
  for (const auto& item : list) {
    if (item.contains(key) && item[key] == value) {
      return true;
    }
  }
  return false;
}

TEST(McpReferenceServer, StartsListsCallsAToolAndStops) {
  McpCommands mcp;
  const json config = {{"serverId", "everything"},
                       {"command", "node"},
                       {"args",
                        {std::string(QV_REPO_ROOT) +
                             "/node_modules/@modelcontextprotocol/server-everything/dist/index.js",
                         "stdio"}},
                       {"source", "catalog"}};
  const auto answer = mcp.start_server(config);
  const auto& catalog = answer["catalog"];
  EXPECT_EQ(catalog["protocolVersion"], "2024-11-05");
  // The catalog is ordered JSON, so the dump also pins the order of the three keys.
  EXPECT_EQ(catalog["featureSupport"].dump(), R"({"tools":true,"resources":true,"prompts":true})");
  EXPECT_TRUE(has_named(catalog["tools"], "name", "echo")) << catalog["tools"].dump();
  EXPECT_FALSE(catalog["resources"].empty());
  EXPECT_FALSE(catalog["prompts"].empty());

  const auto echoed = mcp.execute("everything", "echo", {{"message", "hello from the desktop"}});
  ASSERT_TRUE(echoed.ok()) << echoed.error();
  // The tool's answer is JSON text. The message is searched for rather than compared, so words the
  // server puts around it do not matter.
  const auto result = json::parse(echoed.value());
  EXPECT_NE(result.at("content").at(0).at("text").get<std::string>().find("hello from the desktop"),
            std::string::npos)
      << result.dump();

  EXPECT_EQ(child_processes().size(), 1U) << "the server runs as this program's child";
  // A stop answers JSON null. `value()` returns null on a rejection too, but records a test
  // failure first.
  EXPECT_EQ(mcp.value("mcp_stop_server", {{"serverId", "everything"}}), nullptr);
  // Checked without polling, so the child must be reaped before the stop command answers.
  EXPECT_TRUE(child_processes().empty()) << "stopped and reaped";
  EXPECT_EQ(mcp.execute("everything", "echo", {{"message", "x"}}).error(),
            "MCP server 'everything' is not registered");
}

}  // namespace
}  // namespace qv::testing
