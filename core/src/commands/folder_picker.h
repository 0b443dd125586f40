#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "support/result.h"

namespace qv::commands {

/// The user's answer to the folder picker: the chosen folder's path, nothing when cancelled,
/// or why the picker failed.
using FolderChoice = Result<std::optional<std::string>>;

/// The desktop's native folder picker, behind a seam so tests can answer without a display.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;

  /// Shows the picker for one folder over the window; `done` is called once, from any thread,
  /// when the user closes it.
  virtual void pick_folder(const std::string& window_label,
                           std::function<void(FolderChoice)> done) = 0;
};

/// Shows the picker over the window and waits for the user without holding a runtime worker.
/// Without a picker (a process with no windows) it fails at once.
boost::asio::awaitable<FolderChoice> choose_folder(std::shared_ptr<FolderPicker> picker,
                                                   std::string window_label);

}  // namespace qv::commands
