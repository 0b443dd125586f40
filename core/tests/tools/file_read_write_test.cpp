/*
 * Covers the tools that read, create, update, insert into and search in text files, along with the
 * helpers that split lines, cut long output and make previews. The tool tests write a file, call a
 * tool with JSON arguments and compare both the answer and the bytes on disk. Several of them
 * guard how a write is done: the content is replaced as a whole, permission bits survive, planted
 * links are not followed and no temporary file stays behind.
 */
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_fixture.h"
#include "tools/tool_paths.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using qv::testing::file_contents;
using testing::ToolTest;

class ReadWriteTest : public ToolTest {};

TEST_F(ReadWriteTest, ReadWindows) {
  write("crlf.txt", "one\r\ntwo\r\nthree\r\n");
  struct Case {
    const char* args;
    const char* content;
    bool truncated;
  };
  // Without a range the text comes back untouched, CRLF included. With a range the chosen lines
  // are joined by a plain newline and the last line ending is dropped. A start of 0 acts like 1,
  // an end past the file is cut to its length, and a start past the end gives empty text instead
  // of an error. Any range marks the answer as truncated, even 1 to 99, which covers all three
  // lines.
  const Case cases[] = {
      {R"({"path": "crlf.txt"})", "one\r\ntwo\r\nthree\r\n", false},
      {R"({"path": "crlf.txt", "start_line": 0, "end_line": 2})", "one\ntwo", true},
      {R"({"path": "crlf.txt", "start_line": 2})", "two\nthree", true},
      {R"({"path": "crlf.txt", "end_line": 99})", "one\ntwo\nthree", true},
      {R"({"path": "crlf.txt", "start_line": 5, "end_line": 3})", "", true},
  };
  for (const auto& c : cases) {
    const auto result = ok("read_file", c.args);
    EXPECT_EQ(result["content"], c.content) << c.args;
    EXPECT_EQ(result["truncated"], c.truncated) << c.args;
    // The count describes the whole file and not the window that was returned.
    EXPECT_EQ(result["lineCount"], 3) << c.args;
    EXPECT_EQ(result["path"], "crlf.txt");
  }
}

TEST_F(ReadWriteTest, LineCounts) {
  // A final newline ends the last line and does not open another, so "a\nb" and "a\nb\n" both
  // count 2, while "\n" alone is one empty line.
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0}, {"a\nb", 2}, {"a\nb\n", 2}, {"\n", 1}, {"a\r", 1}};
  for (const auto& [text, count] : cases) {
    EXPECT_EQ(split_lines(text).size(), count) << text;
  }
}

TEST_F(ReadWriteTest, ReadLimitIsTwoMebibytes) {
  // The limit is inclusive: exactly 2097152 bytes can be read and one more cannot.
  write("fits.txt", std::string(MAX_TOOL_FILE_BYTES, 'a'));
  write("over.txt", std::string(MAX_TOOL_FILE_BYTES + 1, 'a'));
  EXPECT_EQ(ok("read_file", R"({"path": "fits.txt"})")["content"].get<std::string>().size(),
            2'097'152u);
  EXPECT_EQ(error("read_file", R"({"path": "over.txt"})"),
            "file is too large (2097153 bytes); max is 2097152 bytes");
}

TEST_F(ReadWriteTest, ReadFailures) {
  // The byte 0x89 cannot begin a UTF-8 sequence, so decoding already fails at the first byte.
  write("image.bin", std::string("\x89PNG\xff\xfe", 6));
  write(".env", "KEY=1");
  fs::create_directory(path("folder"));
  ::mkfifo(path("pipe").c_str(), 0600);
  // The link's own path lies inside the workspace, so only resolving it shows that it leads out.
  fs::create_symlink("/etc/hostname", path("outside-link"));
  struct Case {
    const char* path;
    const char* error;
  };
  const Case cases[] = {
      {"image.bin", "read failed: stream did not contain valid UTF-8"},
      {".env", "Quorvantel blocks read on protected files: environment file"},
      {"missing.txt", "file not found or not readable"},
      {".", "file not found or not readable"},
      {"../etc/passwd", "path is outside the workspace"},
      {"/etc/passwd", "path is outside the workspace"},
      {"outside-link", "path is outside the workspace"},
      {"folder", "path is not a regular file"},
      {"pipe", "path is not a regular file"},  // never opened, so never blocks
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error("read_file", fmt::format(R"({{"path": "{}"}})", c.path)), c.error) << c.path;
  }
}

TEST_F(ReadWriteTest, CreateFile) {
  fs::create_directory(path("dir"));
  // With overwrite false the existence check comes before the check for a folder, hence the word
  // "file" for something that is a directory. The next call leaves overwrite out and gets past
  // that check, so overwriting is the default here.
  EXPECT_EQ(error("create_file", R"({"path": "dir", "content": "", "overwrite": false})"),
            "file already exists and overwrite is false");
  EXPECT_EQ(error("create_file", R"({"path": "dir", "content": ""})"),
            "target path is a directory");
  EXPECT_EQ(error("create_file", R"({"path": "new/a.txt", "content": "",
                                     "createDirectories": false})"),
            "write failed: No such file or directory (os error 2)");
  EXPECT_EQ(error("create_file", R"({"path": ".npmrc", "content": ""})"),
            "Quorvantel blocks write on protected files: credential file");
  EXPECT_EQ(error("create_file", R"({"path": ".", "content": ""})"),
            "invalid path for create_file");
  // Size counts bytes and not characters: é takes two bytes in UTF-8, so the five letters of
  // "héllo" give 6.
  const auto made = ok("create_file", R"({"path": "a/b/c.txt", "content": "héllo"})");
  EXPECT_EQ(made, nlohmann::json({{"path", "a/b/c.txt"}, {"size", 6}}));
  EXPECT_EQ(file_contents(path("a/b/c.txt")), "héllo");
  // The limit applies to content on its way in as well, so the tools cannot create a file that
  // read_file would then refuse.
  const std::string big(MAX_TOOL_FILE_BYTES + 1, 'x');
  EXPECT_EQ(error("create_file", nlohmann::json({{"path", "big"}, {"content", big}}).dump()),
            "content is too large (2097153 bytes); max is 2097152 bytes");
}

TEST_F(ReadWriteTest, UpdateFileKeepsBackup) {
  write("notes.txt", "before");
  ok("update_file", R"({"path": "notes.txt", "content": "after"})");
  EXPECT_EQ(file_contents(path("notes.txt")), "after");
  EXPECT_EQ(file_contents(path("notes.txt.qvbak")), "before");
  // With backup false the earlier backup is left alone. It still holds "before" and not "after",
  // the text this call replaced.
  ok("update_file", R"({"path": "notes.txt", "content": "third", "backup": false})");
  EXPECT_EQ(file_contents(path("notes.txt.qvbak")), "before");
  // Unlike create_file, an update needs a file that is already there.
  EXPECT_EQ(error("update_file", R"({"path": "none.txt", "content": ""})"),
            "file not found or not readable");
}

TEST_F(ReadWriteTest, BackupNeverFollowsAPlantedLink) {
  qv::testing::TempDir outside;
  const auto victim = outside.write("victim.txt", "precious");
  write("notes.txt", "before");
  // Writing the backup through this link would overwrite the victim, which lies outside the
  // workspace.
  fs::create_symlink(victim, path("notes.txt.qvbak"));
  ok("update_file", R"({"path": "notes.txt", "content": "after"})");
  EXPECT_EQ(file_contents(victim), "precious");
  // The link has been replaced by a regular file that holds the old text.
  EXPECT_FALSE(fs::is_symlink(path("notes.txt.qvbak")));
  EXPECT_EQ(file_contents(path("notes.txt.qvbak")), "before");
}

TEST_F(ReadWriteTest, AtomicWriteNeverFollowsAPlantedTemporary) {
  qv::testing::TempDir outside;
  const auto victim = outside.write("victim.txt", "precious");
  write("b.txt", "old");
  // The name a per-process temporary would have had.
  fs::create_symlink(victim, path(fmt::format(".b.txt.tmp-{}", ::getpid())));
  // A write that opened the planted name would follow the link and land in the victim, so both
  // files are checked afterwards.
  ok("create_file", R"({"path": "b.txt", "content": "new"})");
  EXPECT_EQ(file_contents(victim), "precious");
  EXPECT_EQ(file_contents(path("b.txt")), "new");
}

TEST_F(ReadWriteTest, AtomicWriteKeepsPermissionBits) {
  const auto script = write("run.sh", "#!/bin/sh\n");
  // Replacing a file by renaming a new one over it also replaces its mode, so the old bits must be
  // copied to the new file first.
  fs::permissions(script, fs::perms(0750));
  ok("update_file", R"({"path": "run.sh", "content": "#!/bin/sh\necho hi\n"})");
  EXPECT_EQ(static_cast<int>(fs::status(script).permissions()), 0750);
  EXPECT_EQ(static_cast<int>(fs::status(path("run.sh.qvbak")).permissions()), 0750);
  const auto secret_mode = write("private.txt", "x");
  // For a private file the same lapse would matter more, because a default mode could open it to
  // other users.
  fs::permissions(secret_mode, fs::perms(0600));
  ok("insert_at_line", R"({"path": "private.txt", "line": 1, "content": "y"})");
  EXPECT_EQ(static_cast<int>(fs::status(secret_mode).permissions()), 0600);
}

TEST_F(ReadWriteTest, ConcurrentWritersLeaveOneWholeFile) {
  write("shared.txt", "");
  const std::string first(1'000'000, 'a');
  const std::string second(1'000'000, 'b');
  // The arguments are built once per thread, and both threads write to the same path ten times. At
  // 1000000 bytes each text stays under the size limit, so every call has to succeed.
  auto writer = [&](const std::string& content) {
    const auto args = nlohmann::json({{"path", "shared.txt"}, {"content", content}}).dump();
    for (int round = 0; round < 10; ++round) {
      EXPECT_TRUE(call("create_file", args).success);
    }
  };
  std::thread one(writer, first);
  std::thread two(writer, second);
  one.join();
  two.join();
  const auto text = file_contents(path("shared.txt"));
  // Either writer may finish last, but a mixture of a and b would mean that one write showed
  // through the other.
  EXPECT_TRUE(text == first || text == second);
  // No temporary is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path("."))) {
    ++entries;
  }
  // Only shared.txt remains, so create_file keeps no backup when it overwrites.
  EXPECT_EQ(entries, 1u);
}

struct InsertCase {
  const char* before;
  // Counted from 1, as the refusal of 0 below shows.
  std::uint64_t line;
  const char* position;
  const char* content;
  const char* after;
  std::uint64_t answered_line;
};

TEST_F(ReadWriteTest, InsertAtLine) {
  const InsertCase cases[] = {
      {"", 1, "before", "x", "x", 1},
      {"a\nb\nc\n", 3, "after", "x\n", "a\nb\nc\nx\n", 4},
      {"a\nb\nc\n", 1, "before", "x\n\n\n", "x\na\nb\nc\n", 1},
      {"a\r\nb\r\n", 1, "after", "\nx", "a\n\nx\nb\n", 2},
      {"a", 1, "before", "", "\na", 1},
      {"a\nb", 2, "before", "\n", "a\n\nb", 2},
  };
  for (const auto& c : cases) {
    write("f.txt", c.before);
    const auto result = ok(
        "insert_at_line",
        nlohmann::json(
            {{"path", "f.txt"}, {"line", c.line}, {"position", c.position}, {"content", c.content}})
            .dump());
    EXPECT_EQ(file_contents(path("f.txt")), c.after) << c.before << " " << c.line;
    EXPECT_EQ(result["line"], c.answered_line);
  }
  write("f.txt", "a\nb\nc\n");
  EXPECT_EQ(error("insert_at_line", R"({"path": "f.txt", "line": 0, "content": ""})"),
            "line must be >= 1");
  EXPECT_EQ(error("insert_at_line", R"({"path": "f.txt", "line": 4, "content": ""})"),
            "line is beyond end of file");
  write("e.txt", "");
  EXPECT_EQ(error("insert_at_line", R"({"path": "e.txt", "line": 2, "content": ""})"),
            "line is beyond end of file");
  // The file is exactly at the limit, and adding "b" also costs the newline between the two lines:
  // 2097152 + 1 + 1 = 2097154.
  write("big.txt", std::string(MAX_TOOL_FILE_BYTES, 'a'));
  EXPECT_EQ(error("insert_at_line", R"({"path": "big.txt", "line": 1, "content": "b"})"),
            "resulting file is too large (2097154 bytes); max is 2097152 bytes");
}

TEST_F(ReadWriteTest, SearchReplace) {
  // The CRLF endings must survive, since this tool edits the text in place and does not rejoin
  // lines.
  write("s.txt", "aaa x\r\nx x\r\n");
  EXPECT_EQ(ok("search_replace", R"({"path": "s.txt", "old_string": "x", "new_string": "xx"})"),
            nlohmann::json({{"path", "s.txt"}, {"replacements", 1}}));
  EXPECT_EQ(file_contents(path("s.txt")), "aaa xx\r\nx x\r\n");
  // The first call left "xx" and "x x", so there are four matches. Replaced text is not searched
  // again, otherwise the x in "xy" would match without end.
  EXPECT_EQ(ok("search_replace", R"({"path": "s.txt", "old_string": "x", "new_string": "xy",
                                     "replaceAll": true})")["replacements"],
            4);
  // Matches do not overlap: "aaa" holds "aa" once, and the search goes on after it.
  EXPECT_EQ(ok("search_replace", R"({"path": "s.txt", "old_string": "aa", "new_string": "b",
                                     "replace_all": true})")["replacements"],
            1);
  EXPECT_EQ(error("search_replace", R"({"path": "s.txt", "old_string": "", "new_string": ""})"),
            "old_string must not be empty");
  EXPECT_EQ(error("search_replace", R"({"path": "s.txt", "old_string": "q", "new_string": ""})"),
            "old_string not found in file");
}

TEST(TruncateOutput, KeepsOneMebibyte) {
  EXPECT_FALSE(truncate_output(std::string(MAX_OUTPUT_BYTES, 'a')).truncated);
  const auto cut = truncate_output(std::string(MAX_OUTPUT_BYTES + 1, 'a'));
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.text,
            std::string(MAX_OUTPUT_BYTES, 'a') + "\n\u2026 [output truncated \u2014 1 more bytes]");
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one
  // of them. The invalid byte becomes the replacement character U+FFFD.
  EXPECT_EQ(truncate_output("a\xff"
                            "b")
                .text,
            "a\uFFFDb");
}

TEST(ContentPreview, FiveHundredCharacters) {
  std::string text;
  for (int i = 0; i < 600; ++i) {
    text += "é";
  }
  // The cut is made by characters: 500 of the 600 are kept, at two bytes each. Counting bytes
  // would have left only 250.
  EXPECT_EQ(content_preview(text).size(), 1000u);
  EXPECT_EQ(content_preview("short"), "short");
}

}  // namespace
}  // namespace qv::tools
