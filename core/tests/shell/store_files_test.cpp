/*
 * Tests the store's JSON files at two levels: StoreFiles directly, then the plugin that offers it
 * to pages. A file name is first confined to the folder, then a save replaces the file as a whole
 * and a load insists on an object. The heavier tests let threads compete for one file and kill a
 * process in mid-save. They compare what is left with a value rebuilt from its own generation
 * number, so a mixture of two saves cannot pass. The plugin tests check that calls take effect in
 * the order made and that bad ones are answered with a reason.
 */
#include "shell/plugins/store_files.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/temp_dir.h"
#include "plugin_harness.h"
#include "shell/plugins/store_plugin.h"

namespace qv::shell {
namespace {

using nlohmann::json;

// A value big enough that writing it takes many write calls.
json big_contents(int generation) {
  // The contents follow entirely from the generation number, so a reader can rebuild what a file
  // should hold. The titles alone come to 2000 * 200 = 400,000 bytes, and their letter changes
  // too: generation 27 is filled with 'b', as 27 % 26 is 1.
  json conversations = json::array();
  for (int i = 0; i < 2000; ++i) {
    conversations.push_back(
        {{"id", fmt::format("c{}-{}", generation, i)},
         {"title", std::string(200, static_cast<char>('a' + generation % 26))}});
  }
  return {{"generation", generation}, {"conversations", conversations}};
}

// With exceptions turned off, a missing, empty or cut-off file gives a discarded value, for which
// is_object() is false. Callers check that before they read a member.
json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StoreFiles, ConfinesNamesToItsFolder) {
  const qv::testing::TempDir dir;
  const StoreFiles files(dir.path());
  // Leading dots are fine as long as the name is not exactly "." or "..".
  for (const char* name : {"prefs.json", "updates.json", "..prefs", "a b.json", ".x"}) {
    const auto resolved = files.resolve(name);
    ASSERT_TRUE(resolved) << name;
    EXPECT_EQ(resolved.value().parent_path(), dir.path()) << name;
  }
  // The length 3 keeps the NUL inside the last name. Built from the literal alone it would end at
  // the NUL and become the valid name "a".
  for (const std::string& name :
       {std::string(""), std::string("."), std::string(".."), std::string("../prefs.json"),
        std::string("a/b.json"), std::string("/etc/passwd"), std::string("..\\x.json"),
        std::string("sub/../prefs.json"), std::string("a\0b", 3)}) {
    const auto resolved = files.resolve(name);
    ASSERT_FALSE(resolved) << name;
    EXPECT_TRUE(resolved.error().starts_with("invalid store file name")) << resolved.error();
  }
}

TEST(StoreFiles, LoadsWhatItSavedAndAnEmptyObjectBeforeThat) {
  const qv::testing::TempDir dir;
  // Neither folder exists yet: a load before the first save gives an empty object, and the save
  // creates both levels.
  StoreFiles files(dir / "nested" / "config");
  EXPECT_EQ(files.load("prefs.json").value(), json::object());
  const json contents = {{"deviceId", "desktop-1"},
                         {"ui.sidebarCollapsed", true},
                         {"title", "Grüße ✓"},
                         {"list", {1, 2, nullptr}}};
  ASSERT_TRUE(files.save("prefs.json", contents));
  EXPECT_EQ(files.load("prefs.json").value(), contents);
  // A shorter value must replace the longer one completely, with no tail of the old text left
  // behind.
  ASSERT_TRUE(files.save("prefs.json", json::object()));
  EXPECT_EQ(files.load("prefs.json").value(), json::object());
}

TEST(StoreFiles, RefusesWhatIsNotAnObject) {
  const qv::testing::TempDir dir;
  StoreFiles files(dir.path());
  EXPECT_FALSE(files.save("prefs.json", json::array()));
  EXPECT_FALSE(files.save("prefs.json", "text"));
  // A file that exists but holds no object is an error, even when it is empty. Just a missing file
  // counts as an empty store.
  for (const std::string text : {"{", "[1]", "null", ""}) {
    dir.write("broken.json", text);
    const auto loaded = files.load("broken.json");
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error(), "store file broken.json does not hold a JSON object");
  }
}

TEST(StoreFiles, ReportsAFolderItCannotCreate) {
  const qv::testing::TempDir dir;
  // A regular file already has the folder's name, so creating the folder must fail.
  dir.write("taken", "a file where the folder should be");
  StoreFiles files(dir / "taken");
  const auto saved = files.save("prefs.json", json::object());
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("could not create"), std::string::npos) << saved.error();
}

TEST(StoreFiles, LeavesOnlyTheOwnerReadableFileBehind) {
  const qv::testing::TempDir dir;
  StoreFiles files(dir.path());
  ASSERT_TRUE(files.save("prefs.json", {{"a", 1}}));
  // The second save goes over an existing file, so the checks below cover replacing as well as
  // creating.
  ASSERT_TRUE(files.save("prefs.json", {{"a", 2}}));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"prefs.json"});
  struct stat info {};
  ASSERT_EQ(::stat((dir / "prefs.json").c_str(), &info), 0);
  // The mask leaves the nine permission bits, and 0600 lets the owner read and write and gives
  // nobody else access.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST(StoreFiles, RemovesOnlyTheTemporariesOfInterruptedSaves) {
  const qv::testing::TempDir dir;
  dir.write("prefs.json", "{}");
  // Temporaries look like a dot, the store file's name, six characters and ".tmp". Of the names
  // below, ".hidden" lacks the ending and "notes.tmp" the leading dot, so both must stay.
  dir.write(".prefs.json.a1B2c3.tmp", "{\"half");
  dir.write(".updates.json.zzzzzz.tmp");
  dir.write(".hidden");
  dir.write("notes.tmp");
  StoreFiles files(dir.path());
  files.remove_interrupted_saves();
  EXPECT_EQ(folder_names(dir.path()),
            (std::vector<std::string>{".hidden", "notes.tmp", "prefs.json"}));
}

TEST(StoreFiles, ConcurrentSavesOfOneFileLeaveOneWholeValue) {
  const qv::testing::TempDir dir;
  StoreFiles files(dir.path());
  std::vector<std::thread> writers;
  std::atomic<int> failures = 0;
  for (int writer = 0; writer < 6; ++writer) {
    writers.emplace_back([&, writer] {
      for (int round = 0; round < 5; ++round) {
        // Each save gets its own generation: writer 3 in round 2 writes 32. No two threads write
        // the same value, so a mixture would be noticed.
        failures += files.save("prefs.json", big_contents(writer * 10 + round)) ? 0 : 1;
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  EXPECT_EQ(failures, 0);
  const auto stored = read_json(dir / "prefs.json");
  ASSERT_TRUE(stored.is_object());
  // Which writer comes last is open, so the stored generation says which value to expect.
  EXPECT_EQ(stored, big_contents(stored["generation"].get<int>()));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"prefs.json"});
}

// A process killed at any moment of a save leaves the previous or the next value, whole.
TEST(StoreFiles, AProcessKilledWhileSavingLeavesAWholeFile) {
  const qv::testing::TempDir dir;
  const auto file = dir / "prefs.json";
  // The fixed seed gives the same series of delays in each run.
  std::mt19937 random(7);
  for (int round = 0; round < 25; ++round) {
    // A whole file exists before the child starts, so even a very early kill leaves something to
    // read.
    ASSERT_TRUE(StoreFiles(dir.path()).save("prefs.json", big_contents(0)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child saves without end and leaves this loop by being killed. It must not return, or it
    // would carry on with the test program as a second copy.
    if (child == 0) {
      StoreFiles files(dir.path());
      for (int generation = 1;; ++generation) {
        (void)files.save("prefs.json", big_contents(generation));
      }
    }
    // Waits 5 to 64 ms, so that the kill lands at different points of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ::kill(child, SIGKILL);
    // Collecting the child confirms that it has ended before the file is read, and leaves no
    // zombie process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto stored = read_json(file);
    ASSERT_TRUE(stored.is_object()) << "round " << round;
    EXPECT_EQ(stored, big_contents(stored["generation"].get<int>())) << "round " << round;
  }
}

TEST(StorePlugin, LoadsAndSavesInTheOrderOfTheCalls) {
  const qv::testing::TempDir dir;
  testing::PluginHarness harness;
  auto plugin = make_store_plugin(harness.blocking(), dir.path());
  ASSERT_TRUE(plugin->setup(harness.services()));
  EXPECT_EQ(harness.call(*plugin, "load", {{"path", "prefs.json"}}).text, "{}");
  // The saves are sent without waiting for their answers. The harness's pool has four threads, so
  // the order has to come from the plugin: the load must see the last save, n = 29.
  for (int i = 0; i < 30; ++i) {
    const CommandCall call{"plugin:store|save",
                           json{{"path", "prefs.json"}, {"contents", {{"n", i}}}}.dump(), "main",
                           nullptr};
    plugin->invoke(call, "save", Reply([](bool, std::string) {}));
  }
  const auto loaded = harness.call(*plugin, "load", {{"path", "prefs.json"}});
  ASSERT_TRUE(loaded.ok) << loaded.text;
  EXPECT_EQ(json::parse(loaded.text), (json{{"n", 29}}));
}

TEST(StorePlugin, AnswersBadCallsWithTheirReason) {
  const qv::testing::TempDir dir;
  testing::PluginHarness harness;
  auto plugin = make_store_plugin(harness.blocking(), dir.path());
  ASSERT_TRUE(plugin->setup(harness.services()));
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"load", json::object(),
       "invalid args `path` for command `plugin:store|load`: missing field `path`"},
      {"load",
       {{"path", 3}},
       "invalid args `path` for command `plugin:store|load`: invalid type: integer `3`, expected a "
       "string"},
      {"load",
       {{"path", "../prefs.json"}},
       "invalid store file name \"../prefs.json\": a store file name cannot hold a path separator "
       "or NUL"},
      {"save",
       {{"path", "prefs.json"}},
       "invalid args `contents` for command `plugin:store|save`: missing field `contents`"},
      {"save",
       {{"path", "prefs.json"}, {"contents", {1, 2}}},
       "the contents of store file prefs.json must be a JSON object"},
      {"entries", {{"path", "prefs.json"}}, "Command plugin:store|entries not found"},
  };
  // Each refusal must carry its exact text, whether the cause is a missing argument, a wrong type,
  // a name that leaves the folder, contents that are no object or an unknown command.
  for (const auto& c : cases) {
    const auto answer = harness.call(*plugin, c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_EQ(answer.text, c.error);
  }
}

}  // namespace
}  // namespace qv::shell
