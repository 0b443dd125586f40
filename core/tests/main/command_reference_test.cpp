// docs/ipc.md against the program's command table: every registered command has a row (its
// arguments as the keys it reads, in reading order, and where it runs) and a section, and every
// row names a registered command. The keys come from running each command with arguments that
// only survey what it reads, so the check follows the code, not a second list.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/hang_guard.h"
#include "main/automation_commands.h"
#include "main/command_families.h"
#include "support/runtime.h"

namespace qv::dispatch {
namespace {

/// A command as the reference's tables describe it.
struct Row {
  std::string arguments;  // "`workspace`, `opts`? {`maxDepth`?}", or "none"
  std::string runs;       // "at once" or "task"
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "| " << row.arguments << " | " << row.runs << " |";
}

std::string read_reference() {
  std::ifstream file(std::string(QV_REPO_ROOT) + "/docs/ipc.md");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The trimmed cells of a table line; none for a line that is not one.
std::vector<std::string> cells_of(const std::string& line) {
  static const std::regex cell(R"(\|\s*([^|]*?)\s*(?=\|))");
  std::vector<std::string> cells;
  if (!line.starts_with('|') || !line.ends_with('|')) {
    return cells;
  }
  for (auto it = std::sregex_iterator(line.begin(), line.end(), cell); it != std::sregex_iterator();
       ++it) {
    cells.push_back((*it)[1]);
  }
  return cells;
}

// The rows of every table headed "| Command | Arguments | Runs |", padded or not.
std::map<std::string, Row> documented_rows(const std::string& reference) {
  static const std::regex name(R"(`([a-z_0-9]+)`)");
  static const std::regex separator(R"(:?-+:?)");
  const std::vector<std::string> header{"Command", "Arguments", "Runs"};
  std::map<std::string, Row> rows;
  std::istringstream lines(reference);
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    const auto cells = cells_of(line);
    std::smatch found;
    if (cells == header) {
      in_table = true;
    } else if (cells.empty()) {
      in_table = false;
    } else if (in_table && cells.size() == 3 && std::regex_match(cells[0], found, name)) {
      rows[found[1]] = Row{cells[1], cells[2]};
    } else if (!std::regex_match(cells[0], separator)) {
      in_table = false;
    }
  }
  return rows;
}

// The commands with a section of their own, "### `<name>`".
std::set<std::string> documented_sections(const std::string& reference) {
  static const std::regex heading(R"(^### `([a-z_0-9]+)`$)");
  std::set<std::string> sections;
  std::istringstream lines(reference);
  for (std::string line; std::getline(lines, line);) {
    std::smatch found;
    if (std::regex_match(line, found, heading)) {
      sections.insert(found[1]);
    }
  }
  return sections;
}

std::string keys_text(const std::vector<ArgKey>& keys) {
  std::string text;
  for (const ArgKey& key : keys) {
    text += (text.empty() ? "`" : ", `") + key.name + (key.required ? "`" : "`?");
    if (!key.fields.empty()) {
      text += " {" + keys_text(key.fields) + "}";
    }
  }
  return text;
}

// Runs the command with surveying arguments: each read is noted and fails, so the command stops
// before any work (one that reads nothing runs, against the services of a fresh process).
Row surveyed_row(const commands::CommandEntry& entry, Runtime& runtime) {
  const auto* task = std::get_if<commands::TaskHandler>(&entry.handler);
  if (task == nullptr) {
    return Row{"none", "at once"};  // a command that runs at once reads no arguments
  }
  auto survey = std::make_shared<std::vector<ArgKey>>();
  commands::CommandRequest request{commands::CommandArgs(std::string(entry.name), survey), "main",
                                   runtime};
  auto run = [](commands::TaskHandler handler,
                commands::CommandRequest call) -> boost::asio::awaitable<void> {
    (void)co_await handler(std::move(call));
  };
  auto done = boost::asio::co_spawn(runtime.executor(), run(*task, std::move(request)),
                                    boost::asio::use_future);
  EXPECT_EQ(done.wait_for(testing::kHangGuard), std::future_status::ready) << entry.name;
  return Row{survey->empty() ? "none" : keys_text(*survey), "task"};
}

std::map<std::string, Row> registered_rows() {
  Runtime runtime;
  ProgramServices services = make_program_services();
  auto table = program_commands(services);
  const auto automation = automation_commands(services.workspace.dropped_files, {});
  table.insert(table.end(), automation.begin(), automation.end());
  std::map<std::string, Row> rows;
  for (const auto& entry : table) {
    rows[std::string(entry.name)] = surveyed_row(entry, runtime);
  }
  return rows;
}

TEST(CommandReference, EveryRegisteredCommandIsDocumentedWithTheKeysItReads) {
  const std::string reference = read_reference();
  ASSERT_FALSE(reference.empty()) << "docs/ipc.md could not be read";
  const auto documented = documented_rows(reference);
  const auto sections = documented_sections(reference);
  const auto registered = registered_rows();
  for (const auto& [name, row] : registered) {
    const auto found = documented.find(name);
    if (found == documented.end()) {
      ADD_FAILURE() << "docs/ipc.md has no row for the registered command " << name << "; add: | `"
                    << name << "` " << row;
      continue;
    }
    EXPECT_EQ(found->second, row) << "the row of " << name
                                  << " in docs/ipc.md; the code reads: " << row;
    EXPECT_TRUE(sections.contains(name)) << "docs/ipc.md has no section \"### `" << name << "`\"";
  }
  for (const auto& [name, row] : documented) {
    EXPECT_TRUE(registered.contains(name))
        << "docs/ipc.md documents " << name << ", which no command family registers";
  }
  for (const auto& name : sections) {
    EXPECT_TRUE(registered.contains(name))
        << "docs/ipc.md has a section for " << name << ", which no command family registers";
  }
}

// The reader of the reference itself, so that a table it cannot read fails here rather than
// passing as "nothing documented, nothing to compare".
TEST(CommandReference, ReadsRowsOnlyFromCommandTablesAndSectionsOnlyFromHeadings) {
  const std::string text =
      "| Command | Arguments | Runs |\n"
      "| --- | --- | --- |\n"
      "| `a_cmd` | `x`, `y`? | task |\n"
      "| `b_cmd` | none | at once |\n"
      "| `padded`   | `x`  | task    |\n"
      "\n"
      "| `after_table` | `x` | task |\n"
      "| Text | When |\n"
      "| `not_a_command` | `x` | task |\n"
      "### `a_cmd`\n"
      "### `b_cmd` and more\n";
  const std::map<std::string, Row> expected{{"a_cmd", {"`x`, `y`?", "task"}},
                                            {"b_cmd", {"none", "at once"}},
                                            {"padded", {"`x`", "task"}}};
  EXPECT_EQ(documented_rows(text), expected);
  EXPECT_EQ(documented_sections(text), std::set<std::string>{"a_cmd"});
}

TEST(CommandReference, WritesKeysAsTheReferenceDoes) {
  const std::vector<ArgKey> keys{
      {"workspace", true, {}},
      {"opts", false, {{"maxDepth", false, {}}, {"exclude", true, {}}}},
  };
  EXPECT_EQ(keys_text(keys), "`workspace`, `opts`? {`maxDepth`?, `exclude`}");
}

}  // namespace
}  // namespace qv::dispatch
