// search_in_files against ripgrep's fixed-string search (rg -F) on the same generated tree of
// 50,000 files, with a warm page cache. Prints both times and their ratio.
//
//   qv_search_bench [runs]     (default 5; the best run of each counts)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "common/temp_dir.h"
#include "platform/process.h"
#include "support/json_decoder.h"
#include "tools/tool_dispatcher.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 100;
// One file in this many holds the query once: fewer than the 500-match cap in all, so both
// searches read the whole tree.
constexpr int kFilesPerHit = 125;
constexpr std::string_view kQuery = "needle_in_the_haystack";

// Source-like text of about 2 KiB, different per file.
std::string file_text(int folder, int file) {
  std::string text;
  for (int line = 0; text.size() < 2048; ++line) {
    text += fmt::format("    const value_{}_{}_{} = compute(input[{}], options.limit);\n", folder,
                        file, line, line * 7 % 13);
  }
  if ((folder * kFilesPerFolder + file) % kFilesPerHit == 0) {
    text += fmt::format("    // {} marks this file\n", kQuery);
  }
  return text;
}

void generate(const fs::path& root) {
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir =
        root / fmt::format("pkg{:03}", folder / 50) / fmt::format("mod{:03}", folder);
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      std::ofstream(dir / fmt::format("file{:03}.ts", file)) << file_text(folder, file);
    }
  }
}

template <class F>
double best_ms(int runs, F&& run) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    const auto started = Clock::now();
    run();
    best =
        std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  qv::testing::TempDir workspace;
  generate(workspace.path());
  const std::string root = workspace.path().string();
  const auto args = qv::json::parse(fmt::format(R"({{"query":"{}"}})", kQuery)).value();

  std::size_t ours = 0;
  auto search = [&] {
    auto answer = qv::tools::execute_tool(root, "search_in_files", args);
    ours = answer.result ? (*answer.result)["matches"].size() : 0;
  };
  std::size_t theirs = 0;
  qv::ProcessOptions rg;
  rg.program = "rg";
  rg.args = {"-F", "--no-config", std::string(kQuery), root};
  rg.environment = qv::inherited_environment();
  auto ripgrep = [&] {
    auto output = qv::run_to_completion(rg);
    if (!output) {
      std::fprintf(stderr, "rg could not run: %s\n", output.error().message().c_str());
      std::exit(1);
    }
    const std::string& text = output.value().stdout_text;
    theirs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  search();  // warm the page cache for both
  ripgrep();
  const double ours_ms = best_ms(runs, search);
  const double rg_ms = best_ms(runs, ripgrep);
  std::printf("tree: %d files; matches: search_in_files %zu, rg -F %zu\n",
              kFolders * kFilesPerFolder, ours, theirs);
  std::printf("search_in_files: %.1f ms   rg -F: %.1f ms   ratio: %.2fx (best of %d)\n", ours_ms,
              rg_ms, ours_ms / rg_ms, runs);
  return ours == theirs ? 0 : 1;
}
