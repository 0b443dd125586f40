/*
 * Checks how a tool call is routed by name and how its JSON arguments are decoded, before and
 * apart from what a tool does. Wrong names and malformed arguments are compared with their full
 * error texts, then defaults are shown by their effect on files in the workspace. The last tests
 * call the helper functions for alias and required arguments directly. Throughout, an absent key,
 * a null and a blank string are separate cases that can lead to different answers.
 */
#include "tools/tool_dispatcher.h"

#include <gtest/gtest.h>

#include "tool_fixture.h"
#include "tools/tool_args.h"

namespace qv::tools {
namespace {

using qv::testing::file_contents;
using testing::ToolTest;

class DispatcherTest : public ToolTest {};

TEST_F(DispatcherTest, NamesAreMatchedExactly) {
  // Names are neither trimmed nor folded in case, and the message repeats them unchanged. The null
  // arguments would be an error too, so the reply shows that the name is looked up first.
  for (const char* name : {"Read_File", " read_file", "read_file ", "run_command", "git_fetch"}) {
    EXPECT_EQ(error(name, "null"), fmt::format("unsupported tool: {}", name));
  }
}

// "message" holds just the part after the tool's name; the loop adds the common prefix.
struct DecodeCase {
  const char* tool;
  const char* args;
  const char* message;
};

TEST_F(DispatcherTest, DecodeErrors) {
  // Several rows rest on null not being the same as absent: list_files accepts "{}" but refuses a
  // null path. Two spellings of one argument count as a duplicate, and the message uses the
  // field's main name: "source" with "sourcePath" is reported as `sourcePath`, "replace_all" with
  // "replaceAll" as `replace_all`.
  const DecodeCase cases[] = {
      {"read_file", "null", "invalid type: null, expected struct ReadFileArgs"},
      {"read_file", "5", "invalid type: integer `5`, expected struct ReadFileArgs"},
      {"read_file", "{}", "missing field `path`"},
      {"read_file", R"({"path": 1})", "invalid type: integer `1`, expected a string"},
      {"list_files", R"({"path": null})", "invalid type: null, expected a string"},
      {"list_files", R"({"recursive": "true"})",
       "invalid type: string \"true\", expected a boolean"},
      {"insert_at_line", R"({"path": "a", "line": -1, "content": "x"})",
       "invalid value: integer `-1`, expected u64"},
      {"insert_at_line", R"({"path": "a", "line": 2.5, "content": "x"})",
       "invalid type: floating point `2.5`, expected u64"},
      {"insert_at_line", R"({"path": "a", "line": 1, "content": "x", "position": null})",
       "invalid type: null, expected string or map"},
      {"search_replace", R"({"path": "a", "old_string": "x", "new_string": "y",
                             "replace_all": true, "replaceAll": false})",
       "duplicate field `replace_all`"},
      {"copy_file", R"({"source": "a", "sourcePath": "b"})", "duplicate field `sourcePath`"},
      {"move_file", "[]", "invalid type: sequence, expected struct MoveFileArgs"},
      {"get_file_info", R"({"path": "a", "includeContent": 1})",
       "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error(c.tool, c.args), fmt::format("invalid args for {}: {}", c.tool, c.message))
        << c.tool << " " << c.args;
  }
}

TEST_F(DispatcherTest, DefaultsApplyOnlyToAbsentKeys) {
  write("a.txt", "old");
  // overwrite and createDirectories default to true; snake-case keys belong to no record.
  ok("create_file", R"({"path": "a.txt", "content": "new"})");
  EXPECT_EQ(file_contents(path("a.txt")), "new");
  ok("create_file", R"({"path": "x/y/b.txt", "content": "b", "create_directories": false})");
  // The unknown key "create_directories" is ignored without an error, so the default stays in
  // force and x/y is created despite the false.
  EXPECT_EQ(file_contents(path("x/y/b.txt")), "b");
  EXPECT_EQ(error("create_file", R"({"path": "a.txt", "content": "n", "overwrite": false})"),
            "file already exists and overwrite is false");
  // read_file with a null start_line reads as if it were absent.
  EXPECT_EQ(ok("read_file", R"({"path": "a.txt", "start_line": null})")["truncated"], false);
  // With no path given, the workspace root is listed and reported as ".".
  EXPECT_EQ(ok("list_files", "{}")["path"], ".");
}

TEST(ArgumentConventions, FirstAliasValue) {
  // The first alias that is present decides, even if it is blank: the result is empty and "a.txt"
  // is not used as a fallback.
  EXPECT_EQ(first_alias_value(std::string("  "), std::string("a.txt")), std::nullopt);
  // Trimming covers Unicode blanks as well, here the ideographic space U+3000.
  EXPECT_EQ(first_alias_value(std::nullopt, std::string(" a.txt\u3000")), "a.txt");
  EXPECT_EQ(first_alias_value(std::string("p"), std::string("f")), "p");
  EXPECT_EQ(first_alias_value(std::nullopt, std::nullopt), std::nullopt);
}

TEST(ArgumentConventions, RequiredArgError) {
  // A blank value is treated like an absent one, and the message names the argument passed in. On
  // success the trimmed value is returned, so "\ta " gives "a".
  EXPECT_EQ(required_arg_error(std::string(" "), "destinationPath").error(),
            "destinationPath is required");
  EXPECT_EQ(required_arg_error(std::nullopt, "sourcePath").error(), "sourcePath is required");
  EXPECT_EQ(required_arg_error(std::string("\ta "), "sourcePath").value(), "a");
}

}  // namespace
}  // namespace qv::tools
