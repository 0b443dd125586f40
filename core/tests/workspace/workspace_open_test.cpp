/*
 * Feeds the open-folder command a series of prepared picker answers and compares its reply as
 * text. A picked folder becomes its path and last name, a cancelled picker becomes null, and a
 * picker failure becomes a rejection.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "workspace/workspace_fixture.h"

namespace qv::workspace_testing {
namespace {

using WorkspaceOpen = WorkspaceCommandTest;

TEST_F(WorkspaceOpen, AnswersThePickedFolderOrNullOrThePickersFailure) {
  // A trailing slash does not empty the name, but the root has none. The byte E9 is not valid
  // UTF-8 and comes back as U+FFFD.
  const std::pair<commands::FolderChoice, std::string> cases[] = {
      {std::optional<std::string>("/home/a/projects/site"),
       R"({"path":"/home/a/projects/site","name":"site"})"},
      {std::optional<std::string>("/home/a/site/"), R"({"path":"/home/a/site/","name":"site"})"},
      {std::optional<std::string>("/"), R"({"path":"/","name":""})"},
      {std::optional<std::string>("/home/caf\xE9"),
       "{\"path\":\"/home/caf\xEF\xBF\xBD\",\"name\":\"caf\xEF\xBF\xBD\"}"},
      {std::optional<std::string>(), "null"},
      {err("the picked item is not a local folder"),
       "rejected: the picked item is not a local folder"},
  };
  for (const auto& [choice, expected] : cases) {
    picker->answer = choice;
    EXPECT_EQ(call("workspace_open", nlohmann::json::object(), "main"), expected);
  }
  EXPECT_EQ(picker->shown_over, "main");
}

}  // namespace
}  // namespace qv::workspace_testing
