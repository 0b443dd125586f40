// The workspace's git work on a generated repository of 10,000 files:
// - a work-unit worktree made by create_worktree against plain `git worktree add` (the anchor),
//   interleaved, the median of each printed with their ratio;
// - a restore preview across a 200 MiB binary change: its time and the process's peak memory
//   while it runs, beside the time git takes to write that whole patch (what the preview no
//   longer waits for).
//
//   qv_workspace_git_bench [runs]     (default 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/temp_dir.h"
#include "platform/process.h"
#include "workspace_git/checkpoints.h"
#include "workspace_git/worktrees.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kBinaryBytes = std::size_t{200} << 20;

// Runs one git command in the given folder and returns its output with the trailing newline kept.
// A failure to start or a non-zero exit ends the whole benchmark, so callers check nothing. The
// argument list must not be empty, since the error message reads its first entry.
std::string git(const fs::path& dir, std::vector<std::string> args) {
  qv::ProcessOptions options;
  options.program = "git";
  options.args = {"-C", dir.string()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.environment = qv::inherited_environment();
  auto output = qv::run_to_completion(options);
  if (!output || !output.value().status.success()) {
    std::fprintf(stderr, "git %s failed: %s\n", args.front().c_str(),
                 output ? output.value().stderr_text.c_str() : output.error().message().c_str());
    std::exit(1);
  }
  return output.value().stdout_text;
}

// Folder, file and line numbers go into the text, so no two files are equal and git stores a
// separate blob for each.
void generate_sources(const fs::path& root) {
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir = root / fmt::format("src/mod{:03}", folder);
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      std::ofstream out(dir / fmt::format("file{:03}.ts", file));
      for (int line = 0; line < 12; ++line) {
        out << fmt::format("export const value_{}_{}_{} = compute({});\n", folder, file, line,
                           line);
      }
    }
  }
}

// Bytes deflate cannot shrink, written a mebibyte at a time.
void write_random_file(const fs::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  // The chunk holds 131,072 words of 8 bytes. Whole chunks are written, so a size that is not a
  // multiple of 1 MiB is rounded up; 200 MiB takes exactly 200 writes.
  std::vector<std::uint64_t> chunk((std::size_t{1} << 20) / sizeof(std::uint64_t));
  // The fixed seed gives the same bytes on every run. It must not be zero, because shifts and xors
  // would then yield only zeros. The state carries over between chunks, so they differ.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (std::size_t written = 0; written < size; written += chunk.size() * sizeof(std::uint64_t)) {
    for (auto& word : chunk) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    out.write(reinterpret_cast<const char*>(chunk.data()),
              static_cast<std::streamsize>(chunk.size() * sizeof(std::uint64_t)));
  }
}

template <class F>
double time_ms(F&& run) {
  const auto started = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// Sorts its own copy. With an even count it takes the upper of the two middle values: for 1, 2, 3,
// 4 the index is 2 and the answer 3. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The peak resident memory since the last reset, from the kernel's own count.
double peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      // The kernel gives the value in kB after padding, which stod skips before stopping at the
      // unit: 20480 kB becomes 20.0 MiB.
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  // Reached only when the status has no such line; a negative figure cannot be mistaken for a real
  // one.
  return -1;
}

// Writing 5 makes the kernel lower the recorded peak to the current resident size, not to zero.
// The temporary stream is closed at the end of the statement, so the reset is done on return.
void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Each run makes one worktree either way, so a drift in machine load or disk cache touches both
// lists alike.
void bench_worktrees(const fs::path& repo, const fs::path& worktrees, int runs) {
  std::vector<double> ours;
  std::vector<double> plain;
  for (int run = 0; run < runs; ++run) {
    const std::string branch = fmt::format("unit-{}", run);
    ours.push_back(time_ms([&] {
      auto created = qv::workspace_git::create_worktree(repo.string(), {branch, {}, {}});
      if (!created) {
        std::fprintf(stderr, "create_worktree failed: %s\n", created.error().c_str());
        std::exit(1);
      }
    }));
    const fs::path anchor = worktrees / fmt::format("plain-{}", run);
    plain.push_back(time_ms([&] {
      git(repo, {"worktree", "add", "-q", "-B", "plain-" + std::to_string(run), "--",
                 anchor.string(), "HEAD"});
    }));
    // Removal stays outside both timed parts and stops the trees from piling up. The path must
    // match where create_worktree puts its tree, or git fails and the benchmark ends. The branches
    // remain, hence a new name per run.
    git(repo, {"worktree", "remove", "--force", (worktrees / ("repo-" + branch)).string()});
    git(repo, {"worktree", "remove", "--force", anchor.string()});
  }
  std::printf(
      "worktree create: %.1f ms   git worktree add: %.1f ms   ratio: %.3fx (median of %d)\n",
      median(ours), median(plain), median(ours) / median(plain), runs);
}

void bench_preview(const fs::path& repo) {
  std::string checkpoint = git(repo, {"rev-parse", "HEAD"});
  // rev-parse ends its answer with a newline, which would otherwise become part of the revision
  // name.
  checkpoint.erase(checkpoint.find_last_not_of('\n') + 1);
  // The checkpoint was read before this commit, so the binary file is the whole difference between
  // it and HEAD.
  write_random_file(repo / "assets.bin", kBinaryBytes);
  git(repo, {"add", "assets.bin"});
  git(repo, {"commit", "-q", "-m", "a large binary file"});

  qv::workspace_git::WorkspaceCheckpointRestorePreviewArgs args{checkpoint, std::nullopt};
  std::size_t answered = 0;
  bool truncated = false;
  // Reset after the setup, so that an earlier peak does not hide the preview's own. The count
  // covers this process alone, not the git processes it starts.
  reset_peak_rss();
  const double preview_ms = time_ms([&] {
    auto preview = qv::workspace_git::restore_preview(repo.string(), args);
    if (!preview) {
      std::fprintf(stderr, "restore_preview failed: %s\n", preview.error().c_str());
      std::exit(1);
    }
    answered = preview.value().diff.size();
    truncated = preview.value().truncated;
  });
  const double peak = peak_rss_mib();

  std::size_t whole = 0;
  const double whole_ms = time_ms([&] {
    qv::ProcessOptions diff;
    diff.program = "/bin/sh";
    // The word after the script becomes $0, the repository $1 and the checkpoint $2, so a path
    // with spaces needs no escaping. Counting with wc keeps the patch itself out of this process.
    diff.args = {"-c", "git -C \"$1\" diff --binary HEAD \"$2\" | wc -c", "sh", repo.string(),
                 checkpoint};
    diff.environment = qv::inherited_environment();
    whole = std::stoull(qv::run_to_completion(diff).value().stdout_text);
  });
  std::printf(
      "restore preview across a %zu MiB binary change: %.0f ms, peak memory %.1f MiB "
      "(answer %zu bytes, truncated: %s)\n",
      kBinaryBytes >> 20, preview_ms, peak, answered, truncated ? "yes" : "no");
  std::printf("git writing that whole patch (%zu bytes) to its end: %.0f ms\n", whole, whole_ms);
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number parses as 0 and is raised to 1, which keeps the median's input
  // non-empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Commits need an identity even where git has none configured. It must be set before the first
  // git call, which copies this environment.
  for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) {
    ::setenv(name, "Bench", 1);
  }
  for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) {
    ::setenv(name, "bench@example.invalid", 1);
  }
  qv::testing::TempDir parent;
  const fs::path repo = fs::canonical(parent.path()) / "repo";
  // Comes before init because it also creates the repository folder, which git -C needs to find.
  generate_sources(repo);
  git(repo, {"init", "-q", "-b", "main"});
  git(repo, {"add", "-A"});
  git(repo, {"commit", "-q", "-m", "sources"});
  std::printf("repository: %d files\n", kFolders * kFilesPerFolder);
  // Runs before the preview commits its 200 MiB file, which every worktree would otherwise have to
  // check out.
  bench_worktrees(repo, repo.parent_path() / ".quorvantel-worktrees", runs);
  bench_preview(repo);
  return 0;
}
