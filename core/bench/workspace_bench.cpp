// The workspace listing over a tree whose node_modules holds 200,000 files (walked, none
// listed), and the TODO scan over a generated source tree. Peak memory is the process's, so
// run one benchmark at a time to read it: --benchmark_filter=TodoScan.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include "generated_tree.h"
#include "workspace/todo_scan.h"
#include "workspace/workspace_listing.h"

namespace {

using qv::bench::GeneratedTree;

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 1,000 source files of about 8 KiB beside the dependency folder.
void add_sources(const qv::testing::TempDir& root, int files) {
  std::string text;
  for (int line = 0; line < 200; ++line) {
    text += line % 25 == 0 ? fmt::format("  // TODO(dev{}): handle the auth token case\n", line)
                           : fmt::format("  const value{} = compute(value{}) + 1;\n", line, line);
  }
  for (int file = 0; file < files; ++file) {
    root.write(fmt::format("src/m{:02}/file{:04}.ts", file % 50, file), text);
  }
}

void BM_ListWorkspaceWithLargeNodeModules(benchmark::State& state) {
  static GeneratedTree tree("node_modules");
  static const bool sources = (add_sources(tree.dir(), 1000), true);
  benchmark::DoNotOptimize(sources);
  std::size_t entries = 0;
  for (auto _ : state) {
    auto listed = qv::workspace::list_workspace_files(tree.root(), {});
    entries = listed.value().size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries_answered"] = static_cast<double>(entries);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void BM_TodoScan(benchmark::State& state) {
  static qv::testing::TempDir root;
  static const bool sources = (add_sources(root, 2000), true);
  benchmark::DoNotOptimize(sources);
  std::uint64_t scanned = 0;
  std::uint64_t items = 0;
  for (auto _ : state) {
    auto result = qv::workspace::scan_workspace_todos(root.path().string());
    scanned = result.value()["summary"]["scannedFiles"].get<std::uint64_t>();
    items = result.value()["summary"]["total"].get<std::uint64_t>();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * scanned));
  state.counters["files_scanned"] = static_cast<double>(scanned);
  state.counters["items"] = static_cast<double>(items);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

BENCHMARK(BM_ListWorkspaceWithLargeNodeModules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodoScan)->Unit(benchmark::kMillisecond);

}  // namespace
