/*
 * Loads and saves JSON objects as files in one folder. load and save first turn the name into a
 * path with resolve, then hold that file's mutex for the whole operation, so calls on the same
 * file take turns while different files do not wait for each other.
 */
#include "shell/plugins/store_files.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "support/atomic_file.h"
#include "support/os_error.h"

namespace qv::shell {
namespace {

std::string refusal(std::string_view name, std::string_view why) {
  return "invalid store file name \"" + std::string(name) + "\": " + std::string(why);
}

Result<std::string> read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return err("could not read " + file.string() + ": " + last_os_error_text());
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    return err("could not read " + file.string() + ": " + last_os_error_text());
  }
  return text.str();
}

}  // namespace

StoreFiles::StoreFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

Result<std::filesystem::path> StoreFiles::resolve(std::string_view name) const {
  if (name.empty()) {
    return err(refusal(name, "the name is empty"));
  }
  if (name == "." || name == "..") {
    return err(refusal(name, "the name is a folder reference"));
  }
  // The length 3 is given because the NUL would otherwise end the literal and drop out of the
  // search. With separators refused, a name is always a single entry directly in the folder.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return err(refusal(name, "a store file name cannot hold a path separator or NUL"));
  }
  return m_folder / name;
}

// The table lock covers only the lookup. Each mutex sits behind a unique_ptr, so the returned
// reference stays valid when the table grows.
std::mutex& StoreFiles::file_mutex(const std::filesystem::path& file) {
  const std::lock_guard lock(m_table_mutex);
  auto& slot = m_file_mutexes[file];
  if (!slot) {
    slot = std::make_unique<std::mutex>();
  }
  return *slot;
}

Result<nlohmann::json> StoreFiles::load(std::string_view name) {
  auto file = resolve(name);
  if (!file) {
    return Err{std::move(file).error()};
  }
  const std::lock_guard lock(file_mutex(file.value()));
  std::error_code error;
  // A store that was never saved reads as an empty object; only a failed existence check is an
  // error.
  if (!std::filesystem::exists(file.value(), error)) {
    if (error) {
      return err("could not read " + file.value().string() + ": " + os_error_text(error));
    }
    return nlohmann::json::object();
  }
  auto text = read_whole(file.value());
  if (!text) {
    return Err{std::move(text).error()};
  }
  // With exceptions off, bad JSON gives a discarded value, which is not an object, so the next
  // check catches both cases, an empty file included.
  auto contents = nlohmann::json::parse(text.value(), nullptr, false);
  if (!contents.is_object()) {
    return err("store file " + std::string(name) + " does not hold a JSON object");
  }
  return contents;
}

Result<Ok> StoreFiles::save(std::string_view name, const nlohmann::json& contents) {
  auto file = resolve(name);
  if (!file) {
    return Err{std::move(file).error()};
  }
  // Refused here because load would not accept such a file later.
  if (!contents.is_object()) {
    return err("the contents of store file " + std::string(name) + " must be a JSON object");
  }
  const std::lock_guard lock(file_mutex(file.value()));
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error) {
    return err("could not create " + m_folder.string() + ": " + os_error_text(error));
  }
  return write_file_atomically(file.value(), contents.dump());
}

// Takes no file mutex, so it must run while no save is under way. A missing folder gives an empty
// iteration, and a file that cannot be removed is passed over.
void StoreFiles::remove_interrupted_saves() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
    if (is_atomic_temporary(entry.path().filename().string())) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

}  // namespace qv::shell
