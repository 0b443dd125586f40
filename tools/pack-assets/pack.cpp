/*
 * Turns files on disk into brotli streams with the script hashes a content policy needs. Folder
 * listing supplies the inputs, and pack_all spreads them over worker threads that each call
 * pack_file, which reads, compresses and hashes one file without shared state. The fingerprint is
 * separate: it looks only at file metadata, so a caller can compare it before paying for any
 * compression.
 */
#include "pack.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <brotli/encode.h>

#include "html_scripts.h"

namespace qv::pack {
namespace fs = std::filesystem;
namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string compress(const std::string& data, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t out_size = out.size();
  // The size bound is 0 when it would overflow, which leaves the buffer empty and is treated as a
  // failure.
  if (out.empty() ||
      BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                            reinterpret_cast<const uint8_t*>(data.data()), &out_size,
                            reinterpret_cast<uint8_t*>(out.data())) == BROTLI_FALSE) {
    throw std::runtime_error("brotli compression failed");
  }
  // out_size went in as the buffer's capacity and came back as the stream's real length.
  out.resize(out_size);
  return out;
}

}  // namespace

std::vector<InputFile> collect_folder(const fs::path& root) {
  std::vector<InputFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // generic_string gives forward slashes on every platform: root "dist" and file
      // "dist/js/app.js" become "/js/app.js".
      files.push_back({"/" + entry.path().lexically_relative(root).generic_string(), entry.path()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const InputFile& a, const InputFile& b) { return a.url_path < b.url_path; });
  return files;
}

PackedFile pack_file(const InputFile& input, int quality) {
  const std::string data = read_file(input.source);
  PackedFile packed{input.url_path, compress(data, quality), data.size(), {}, {}};
  // The URL path decides, not the source name, and the match is case-sensitive.
  if (ends_with(input.url_path, ".js") || ends_with(input.url_path, ".mjs")) {
    packed.script_hash = csp_hash_source(data);
  } else if (ends_with(input.url_path, ".html")) {
    for (const auto script : inline_scripts(data)) {
      packed.inline_script_hashes.push_back(csp_hash_source(script));
    }
  }
  return packed;
}

std::vector<PackedFile> pack_all(const std::vector<InputFile>& inputs, int quality) {
  // Sized up front so that each worker writes its own element, with no lock and no reallocation.
  std::vector<PackedFile> packed(inputs.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    // The atomic increment hands each index to exactly one worker; a worker stops once its index
    // reaches the input count.
    for (std::size_t i = next++; i < inputs.size(); i = next++) {
      try {
        packed[i] = pack_file(inputs[i], quality);
      } catch (...) {
        // An exception leaving a thread would end the program, so it is kept for the caller. The
        // other files still get packed, and the last failure recorded wins.
        const std::lock_guard lock(failure_mutex);
        failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may report 0, which becomes 1 thread; 16 becomes 8.
  const unsigned threads = std::max(1U, std::min(8U, std::thread::hardware_concurrency()));
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back(work);
  }
  // Has to precede the reads of failure and packed, which the workers may still be writing.
  pool.clear();  // joins
  if (failure) {
    std::rethrow_exception(failure);
  }
  return packed;
}

std::string fingerprint(const std::vector<InputFile>& inputs, const std::string& settings) {
  std::ostringstream out;
  out << settings << '\n';
  for (const auto& input : inputs) {
    const auto stamp = fs::last_write_time(input.source).time_since_epoch().count();
    out << input.url_path << '\t' << input.source.string() << '\t' << fs::file_size(input.source)
        << '\t' << stamp << '\n';
  }
  return out.str();
}

}  // namespace qv::pack
