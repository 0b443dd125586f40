// Recursive listing over a generated tree of 200,000 files. "Listable" stops at the
// 1,000-entry cap; "AllProtected" puts every file under a folder whose name makes the whole
// tree protected, so the walk visits all 200,000 entries and answers none: the worst case.
// "EveryNameProtected" has each file protected by its own name (".pem"), so every entry
// is judged on its own. "FindReference" walks that same tree with `find | wc -l`, the yardstick for
// the worst case (goal: within 1.5 times its time).

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "generated_tree.h"
#include "support/json_decoder.h"
#include "tools/tool_dispatcher.h"

namespace {

using qv::bench::GeneratedTree;

const GeneratedTree& protected_tree() {
  static GeneratedTree tree("secret", "txt");
  return tree;
}

void list_tree(benchmark::State& state, const std::string& top) {
  static GeneratedTree listable("src", "txt");
  static GeneratedTree key_files("keys", "pem");
  const GeneratedTree& tree = top == "src"    ? listable
                              : top == "keys" ? key_files
                                              : protected_tree();
  const auto args = qv::json::parse(R"({"recursive": true})").value();
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto result = qv::tools::execute_tool(tree.root(), "list_files", args);
    entries = (*result.result)["files"].size();
    benchmark::DoNotOptimize(entries);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["entries_answered"] = static_cast<double>(entries);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FindReference_AllProtected(benchmark::State& state) {
  const std::string command = fmt::format("find '{}' | wc -l", protected_tree().root());
  long lines = 0;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr || std::fscanf(pipe, "%ld", &lines) != 1) {
      state.SkipWithError("find could not be run");
    }
    if (pipe != nullptr) {
      ::pclose(pipe);
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_ListFilesRecursive_Listable(benchmark::State& state) {
  list_tree(state, "src");
}
void BM_ListFilesRecursive_AllProtected(benchmark::State& state) {
  list_tree(state, "secret");
}
void BM_ListFilesRecursive_EveryNameProtected(benchmark::State& state) {
  list_tree(state, "keys");
}

BENCHMARK(BM_ListFilesRecursive_Listable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFilesRecursive_AllProtected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFilesRecursive_EveryNameProtected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindReference_AllProtected)->Unit(benchmark::kMillisecond);

}  // namespace
