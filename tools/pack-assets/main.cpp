// Packs a folder of front-end files (and single extra files) into a table compiled into the
// program: one brotli stream per file, sorted by URL path, plus the content-policy hashes of the
// scripts. Writes <name>.cpp, <name>.S and <name>.bin into the output folder, each only when its
// content changed, so an unchanged front-end costs no recompilation.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "emit.h"
#include "pack.h"

namespace {
namespace fs = std::filesystem;
using qv::pack::InputFile;

// Filled by parse, which rejects a run where out_dir, name, function or inputs is still empty;
// quality alone has a usable default.
struct Options {
  fs::path out_dir;
  std::string name;
  std::string function;
  int quality = 9;
  std::vector<InputFile> inputs;
};

constexpr const char* kUsage =
    "usage: qv_pack_assets --out DIR --name NAME --function FN [--quality Q]\n"
    "                      [--dir FOLDER]... [--dir-or FOLDER=FALLBACK]...\n"
    "                      [--file /url/path=FILE]...\n";

// Splits at the first '=', so "/a.js=x=y" serves the file "x=y" as "/a.js". Whether the file
// exists is not tested here; a missing one throws later, when fingerprint asks for its
// modification time.
void add_file(Options& options, const std::string& spec) {
  const auto eq = spec.find('=');
  if (eq == std::string::npos || spec.empty() || spec[0] != '/') {
    throw std::runtime_error("--file expects /url/path=FILE, got " + spec);
  }
  options.inputs.push_back({spec.substr(0, eq), spec.substr(eq + 1)});
}

// URL paths are relative to the given folder, so the contents of several folders merge under one
// "/" root.
void add_folder(Options& options, const fs::path& folder) {
  if (!fs::is_directory(folder)) {
    throw std::runtime_error("not a folder: " + folder.string());
  }
  for (auto& input : qv::pack::collect_folder(folder)) {
    options.inputs.push_back(std::move(input));
  }
}

// "--dir-or FOLDER=FALLBACK": packs FOLDER when it holds an index.html, else FALLBACK, so a
// build without the front-end still yields a program that says what is missing.
void add_folder_or_fallback(Options& options, const std::string& spec) {
  const auto eq = spec.find('=');
  if (eq == std::string::npos) {
    throw std::runtime_error("--dir-or expects FOLDER=FALLBACK, got " + spec);
  }
  const fs::path folder = spec.substr(0, eq);
  // A FOLDER that does not exist also fails this test and leads to FALLBACK, whereas a plain --dir
  // would throw.
  if (fs::exists(folder / "index.html")) {
    add_folder(options, folder);
    return;
  }
  std::fprintf(stderr,
               "pack-assets: warning: %s has no index.html (front-end not built); "
               "packing the placeholder page instead\n",
               folder.string().c_str());
  add_folder(options, spec.substr(eq + 1));
}

Options parse(int argc, char** argv) {
  Options options;
  // Takes arguments in flag and value pairs. A last flag without a value never enters the loop and
  // is caught by the parity check below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--out") {
      options.out_dir = value;
    } else if (flag == "--name") {
      options.name = value;
    } else if (flag == "--function") {
      options.function = value;
    } else if (flag == "--quality") {
      options.quality = std::stoi(value);
    } else if (flag == "--dir") {
      add_folder(options, value);
    } else if (flag == "--dir-or") {
      add_folder_or_fallback(options, value);
    } else if (flag == "--file") {
      add_file(options, value);
    } else {
      throw std::runtime_error("unknown option " + flag);
    }
  }
  // argc counts the program name, so complete pairs make it odd. With "--out d --name" argc is 4:
  // the loop handles one pair, then the even count raises the usage text.
  if (argc % 2 == 0 || options.out_dir.empty() || options.name.empty() ||
      options.function.empty()) {
    throw std::runtime_error(kUsage);
  }
  if (options.inputs.empty()) {
    throw std::runtime_error("nothing to pack");
  }
  // Each folder arrives sorted, but several sources are only appended to one another. Sorting the
  // whole list gives the table its order and keeps the fingerprint the same when options with
  // distinct URL paths are merely reordered.
  std::sort(options.inputs.begin(), options.inputs.end(),
            [](const InputFile& a, const InputFile& b) { return a.url_path < b.url_path; });
  return options;
}

// Yields an empty string when the file cannot be opened, which pack relies on when no stamp has
// been written yet.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaving an equal file untouched preserves its modification time, which is what build tools
// compare.
void write_if_changed(const fs::path& path, const std::string& content) {
  if (fs::exists(path) && read_text(path) == content) {
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing first brings out errors still hidden in the buffer; a failed open also ends up here,
  // since the stream is then already in a failed state.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void pack(const Options& options) {
  fs::create_directories(options.out_dir);
  const auto base = options.out_dir / options.name;
  const auto stamp_path = fs::path(base.string() + ".inputs");
  // Everything besides the inputs that shapes the output must be in this text, or a change to it
  // would not trigger repacking. Function "f" at quality 9 gives "f q9".
  const auto settings = options.function + " q" + std::to_string(options.quality);
  const auto stamp = qv::pack::fingerprint(options.inputs, settings);
  const qv::pack::TableNames names{options.function, fs::absolute(base.string() + ".bin")};
  // The stamp is never empty, because settings always contains " q", so a missing stamp file
  // cannot match. The blob must exist too, so deleting it forces a repack.
  if (fs::exists(names.blob_path) && read_text(stamp_path) == stamp) {
    return;
  }
  const auto files = qv::pack::pack_all(options.inputs, options.quality);
  write_if_changed(names.blob_path, qv::pack::table_blob(files));
  write_if_changed(base.string() + ".cpp", qv::pack::table_source(files, names));
  write_if_changed(base.string() + ".S", qv::pack::table_assembly(names));
  // Must stay last: if packing or an earlier write throws, the old stamp remains and the next run
  // does not take half-written output for current.
  write_if_changed(stamp_path, stamp);
  std::printf("packed %zu files into %s\n", files.size(), base.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    pack(parse(argc, argv));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pack-assets: %s\n", e.what());
    return 1;
  }
}
