#pragma once

// The marker file of a pending sign-out, "auth.logout-pending" in the application's data
// folder: while it exists the stored refresh token is not used, so a sign-out holds even when
// the keychain refused to forget the token.

#include <filesystem>
#include <functional>
#include <optional>

#include "support/result.h"

namespace qv::gateway {

class LogoutMarker {
 public:
  /// Finds the user's data folder; nothing when there is none.
  using DataDir = std::function<std::optional<std::filesystem::path>()>;

  /// The marker under the user's data folder as the platform finds it.
  LogoutMarker();
  explicit LogoutMarker(DataDir data_dir) : m_data_dir(std::move(data_dir)) {}

  /// The marker's path; nothing is created.
  Result<std::filesystem::path> path() const;
  /// Writes the marker (its folders too), replacing an earlier one.
  Result<Ok> mark() const;
  /// Removes the marker; no marker counts as removed.
  Result<Ok> clear() const;
  /// Whether any entry stands at the marker's path; an error while looking counts as none.
  Result<bool> present() const;

 private:
  DataDir m_data_dir;
};

}  // namespace qv::gateway
