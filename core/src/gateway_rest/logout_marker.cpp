/*
 * Records a pending sign-out as the existence of one small file, which mark creates, clear removes
 * and present looks for. The object keeps only the folder lookup: each of the three works out the
 * path afresh through path, and without a data folder they return its error.
 */
#include "gateway_rest/logout_marker.h"

#include <fmt/core.h>

#include "platform/user_dirs.h"
#include "support/atomic_file.h"
#include "support/os_error.h"

namespace qv::gateway {
namespace {

constexpr const char* kAppFolder = "com.quorvantel.desktop";
constexpr const char* kFileName = "auth.logout-pending";
constexpr std::string_view kContent = "pending";

}  // namespace

LogoutMarker::LogoutMarker() : m_data_dir(platform::user_data_dir) {}

Result<std::filesystem::path> LogoutMarker::path() const {
  const auto data_dir = m_data_dir();
  if (!data_dir)
    return Err{std::string("Could not resolve a local data directory")};
  return *data_dir / kAppFolder / kFileName;
}

Result<Ok> LogoutMarker::mark() const {
  auto marker = path();
  if (!marker)
    return Err{std::move(marker).error()};
  std::error_code error;
  // Folders that already exist are not an error here.
  std::filesystem::create_directories(marker.value().parent_path(), error);
  if (error)
    return Err{fmt::format("Could not prepare logout state directory: {}", os_error_text(error))};
  auto written = write_file_atomically(marker.value(), kContent);
  if (!written)
    return Err{fmt::format("Could not mark local logout state: {}", written.error())};
  return Ok{};
}

Result<Ok> LogoutMarker::clear() const {
  auto marker = path();
  if (!marker)
    return Err{std::move(marker).error()};
  std::error_code error;
  // remove reports a missing file by returning false, not through error, so clearing twice
  // succeeds.
  std::filesystem::remove(marker.value(), error);
  if (error)
    return Err{fmt::format("Could not clear local logout state: {}", os_error_text(error))};
  return Ok{};
}

Result<bool> LogoutMarker::present() const {
  auto marker = path();
  if (!marker)
    return Err{std::move(marker).error()};
  std::error_code error;
  // symlink_status does not follow links, so a dangling link at the path still counts as a marker.
  const auto status = std::filesystem::symlink_status(marker.value(), error);
  return !error && std::filesystem::exists(status);
}

}  // namespace qv::gateway
