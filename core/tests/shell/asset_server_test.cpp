/*
 * Checks how packed page files are served: a request path is matched to a record in the generated
 * table, the record is unpacked and given a content type, and pages also carry a content security
 * policy. That policy starts from the text handed to the server and is widened with script hashes
 * and connect sources from the same table. The string helpers that do the widening are also tested
 * alone on short policies. Expected file names and counts must agree with the generated table, so
 * a change there needs a change here.
 */
#include "shell/asset_server.h"

#include <gtest/gtest.h>

namespace qv::shell {
namespace {

// script-src sits in the middle so that a test can see additions land inside it, ahead of
// frame-src.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self' asset:; frame-src 'self'";

TEST(AssetServer, LooksUpByExactPathThenHtmlThenIndexElseTheEntryPage) {
  const AssetServer server(generated::page_assets(), kPolicy);
  struct Case {
    std::string request;
    std::string served;
  };
  // "/index" is found by adding .html, and a missing leading slash is tolerated. Whatever matches
  // nothing gets the entry page instead of an error, even a missing script. Matching is
  // case-sensitive, so "/ASSETS/..." falls through as well.
  const Case cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},
      {"/assets/index-Fx7e2eB2.css", "/assets/index-Fx7e2eB2.css"},
      {"assets/index-Fx7e2eA1.js", "/assets/index-Fx7e2eA1.js"},
      {"/mobile-preview", "/index.html"},
      {"/mobile-preview/", "/index.html"},
      {"/assets/index-Missing.js", "/index.html"},
      {"/ASSETS/index-Fx7e2eB2.css", "/index.html"},
  };
  for (const auto& c : cases) {
    auto response = server.serve(c.request);
    ASSERT_TRUE(response) << c.request;
    // served_path names the record that was found, not the request, which makes the fallback
    // visible.
    EXPECT_EQ(response.value().served_path, c.served) << c.request;
  }
}

TEST(AssetServer, UnpacksTheFileWithItsContentType) {
  const AssetServer server(generated::page_assets(), kPolicy);
  const auto sheet = server.serve("/assets/index-Fx7e2eB2.css").value();
  EXPECT_EQ(sheet.content_type, "text/css");
  EXPECT_TRUE(sheet.body.starts_with("body {"));
  // Only the page responses are expected to carry a policy; for a stylesheet the field stays
  // empty.
  EXPECT_TRUE(sheet.content_security_policy.empty());
  const auto script = server.serve("/assets/index-Fx7e2eA1.js").value();
  EXPECT_EQ(script.content_type, "text/javascript");
}

TEST(AssetServer, PagesCarryThePolicyWithEveryScriptHashAndTheirInlineHashes) {
  const auto& table = generated::page_assets();
  // Guards the loop below, which would check nothing if the table had no hashes.
  ASSERT_EQ(table.script_hashes.size(), 2U);
  const AssetServer server(table, kPolicy);
  const auto page = server.serve("/mobile-preview?x=1").value();
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_TRUE(page.body.find("data-entry=\"fixture\"") != std::string::npos);
  const auto& policy = page.content_security_policy;
  // The trailing space is part of the search: it is there only if something was appended after
  // asset:.
  const auto script_src = policy.find("script-src 'self' asset: ");
  ASSERT_NE(script_src, std::string::npos) << policy;
  for (const auto hash : table.script_hashes) {
    EXPECT_GT(policy.find(hash), script_src) << hash;
  }
  const auto* index = find_record(table, "/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->inline_script_hashes.starts_with("'sha256-"));
  // The record keeps its inline hashes as one string, which must turn up unbroken in the policy.
  EXPECT_NE(policy.find(index->inline_script_hashes), std::string::npos);
  EXPECT_NE(policy.find("; frame-src 'self'"), std::string::npos) << policy;
}

TEST(AssetServer, PagesMayConnectToThePackedSourcesOnly) {
  const auto& table = generated::page_assets();
  EXPECT_EQ(
      packed_connect_sources(table),
      "https://gateway.example.test wss://gateway.example.test https://releases.example.test");
  const AssetServer server(table, "default-src 'self'; connect-src 'self' ipc:");
  const auto policy = server.serve("/").value().content_security_policy;
  // The closing semicolon is there although connect-src comes last in the given policy: that
  // policy has no script-src, so the script hashes add one behind it.
  EXPECT_NE(policy.find("; connect-src 'self' ipc: https://gateway.example.test "
                        "wss://gateway.example.test https://releases.example.test;"),
            std::string::npos)
      << policy;
}

TEST(PolicyWithSources, AddsToTheNamedDirectiveOrAddsTheDirective) {
  struct Case {
    std::string_view policy;
    std::string_view sources;
    std::string_view expected;
  };
  // A directive matches by its full name, so connect-src-extra is passed over. A missing directive
  // is created with 'self' ahead of the new sources, because once it exists default-src no longer
  // covers connections. Empty sources leave the policy as it was.
  const Case cases[] = {
      {"default-src 'self'; connect-src 'self' ipc:", "https://g",
       "default-src 'self'; connect-src 'self' ipc: https://g"},
      {"connect-src-extra x; connect-src a", "b", "connect-src-extra x; connect-src a b"},
      {"default-src 'self'", "https://g", "default-src 'self'; connect-src 'self' https://g"},
      {"default-src 'self'; connect-src a", "", "default-src 'self'; connect-src a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(policy_with_sources(c.policy, "connect-src", c.sources), c.expected) << c.policy;
  }
}

TEST(ContentType, IsChosenByExtension) {
  // The last extension decides, so "/a.js.map" is JSON and not a script. A name without an
  // extension falls back to application/octet-stream.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html"},
      {"/a.js", "text/javascript"},
      {"/a.css", "text/css"},
      {"/a.wasm", "application/wasm"},
      {"/a.js.map", "application/json"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/f.woff2", "font/woff2"},
      {"/logo.png", "image/png"},
      {"/a.svg", "image/svg+xml"},
      {"/LICENSE", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(content_type_for(path), type) << path;
  }
}

// Follows the same rules as the connect sources: extend script-src by its exact name, create it
// with 'self' when missing, and change nothing for an empty hash list.
TEST(PolicyWithScriptHashes, AddsToScriptSrcOrAddsTheDirective) {
  EXPECT_EQ(policy_with_script_hashes("default-src 'self'; script-src 'self'", "'sha256-A'"),
            "default-src 'self'; script-src 'self' 'sha256-A'");
  EXPECT_EQ(policy_with_script_hashes("default-src 'self'", "'sha256-A'"),
            "default-src 'self'; script-src 'self' 'sha256-A'");
  EXPECT_EQ(policy_with_script_hashes("script-src-elem x; script-src y", "'h'"),
            "script-src-elem x; script-src y 'h'");
  EXPECT_EQ(policy_with_script_hashes("default-src 'self'", ""), "default-src 'self'");
}

TEST(Unpack, ReportsADamagedRecord) {
  const auto& table = generated::page_assets();
  // A copy, so the shared table stays intact for other tests. A size one greater than the real one
  // no longer agrees with the packed data, and unpack must return an error.
  PackedRecord broken = table.records[0];
  broken.size += 1;
  EXPECT_FALSE(unpack(table, broken));
}

}  // namespace
}  // namespace qv::shell
