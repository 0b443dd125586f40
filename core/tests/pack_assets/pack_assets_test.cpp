/*
 * Checks the packing of a built web folder: its files are collected in URL order, compressed, and
 * given the hashes that a content security policy needs for scripts and inline scripts. A
 * fingerprint over the collected files and a settings text shows whether anything changed since an
 * earlier run.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "html_scripts.h"
#include "pack.h"

namespace qv::pack {
namespace {

TEST(InlineScripts, FindsOnlyScriptsWithoutSource) {
  struct Case {
    std::string html;
    std::vector<std::string> expected;
  };
  // Tag and attribute names match in either case and as whole names, so "src" as a value doesn't
  // count. Script text keeps its line breaks, because a browser hashes the exact text between the
  // tags.
  const Case cases[] = {
      {R"(<script type="module" src="/assets/a.js"></script>)", {}},
      {"<script>a()</script><SCRIPT type=module>b()</SCRIPT>", {"a()", "b()"}},
      {R"(<script data-x="src">c()</script>)", {"c()"}},
      {R"(<script defer SRC='/x.js'></script><script>d()</script>)", {"d()"}},
      {"<scripts>no</scripts><script-x>no</script-x>", {}},
      {"<script>\n  e();\n</script>", {"\n  e();\n"}},
      {"<script>unterminated", {}},
  };
  for (const auto& c : cases) {
    const auto found = inline_scripts(c.html);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.expected) << c.html;
  }
}

TEST(CspHashSource, IsBase64OfSha256InQuotes) {
  EXPECT_EQ(csp_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(csp_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(PackFile, CompressesAndHashesScriptsAndInlineScripts) {
  const qv::testing::TempDir dir;
  dir.write("dist/index.html", "<html><script>abc</script><script src=/a.js></script></html>");
  dir.write("dist/assets/app-1.js", "abc");
  dir.write("dist/assets/app-1.css", "body{}");
  // The results of packing are checked by index below, so they rely on this order.
  const auto inputs = collect_folder(dir / "dist");
  ASSERT_EQ(inputs.size(), 3U);
  EXPECT_EQ(inputs[0].url_path, "/assets/app-1.css");
  EXPECT_EQ(inputs[1].url_path, "/assets/app-1.js");
  EXPECT_EQ(inputs[2].url_path, "/index.html");
  const auto packed = pack_all(inputs, 5);
  // A style sheet gets no script hash. The page carries hashes of its inline scripts instead, and
  // its script with a source adds none.
  EXPECT_TRUE(packed[0].script_hash.empty());
  EXPECT_EQ(packed[1].script_hash, csp_hash_source("abc"));
  EXPECT_EQ(packed[2].inline_script_hashes, std::vector<std::string>{csp_hash_source("abc")});
  EXPECT_EQ(packed[1].size, 3U);
  EXPECT_FALSE(packed[1].compressed.empty());
}

TEST(Fingerprint, ChangesWhenAFileOrTheSettingsChange) {
  const qv::testing::TempDir dir;
  dir.write("dist/index.html", "one");
  const auto before = fingerprint(collect_folder(dir / "dist"), "q9");
  EXPECT_EQ(fingerprint(collect_folder(dir / "dist"), "q9"), before);
  EXPECT_NE(fingerprint(collect_folder(dir / "dist"), "q5"), before);
  dir.write("dist/index.html", "longer");
  EXPECT_NE(fingerprint(collect_folder(dir / "dist"), "q9"), before);
  // Taken again after the edit, so that the added file is the only difference in the last
  // comparison.
  const auto changed = fingerprint(collect_folder(dir / "dist"), "q9");
  dir.write("dist/assets/new-2.js", "x");
  EXPECT_NE(fingerprint(collect_folder(dir / "dist"), "q9"), changed);
}

TEST(PackFile, FailsOnAnUnreadableFile) {
  // The first path is the URL, the second the place on disk, which is the one that can't be read.
  EXPECT_THROW(pack_file({"/gone.js", "/nonexistent/gone.js"}, 5), std::runtime_error);
}

}  // namespace
}  // namespace qv::pack
