/*
 * Checks that focus_main_window asks the window host for "main" whatever the launch carries, using
 * a host that records each label it is asked to focus.
 */
#include "main/shell_callbacks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

class RecordingWindows final : public shell::WindowHost {
 public:
  Result<Ok> open(const shell::WindowConfig& /*config*/) override { return Ok{}; }
  bool close(std::string_view /*label*/) override { return true; }
  bool focus(std::string_view label) override {
    // Recorded before the comparison, so a failed focus is still counted.
    focused.emplace_back(label);
    return label == existing;
  }
  std::string existing = "main";
  std::vector<std::string> focused;
};

TEST(FocusMainWindow, FocusesMainWhateverTheLaunchCarriesAndToleratesItsAbsence) {
  RecordingWindows windows;
  focus_main_window(windows, {.later = true, .urls = {}});
  focus_main_window(windows, {.later = true, .urls = {"quorvantel://oauth/callback?x=1"}});
  // From here focus() returns false for "main", as if that window did not exist.
  windows.existing.clear();
  focus_main_window(windows, {.later = true, .urls = {}});
  EXPECT_EQ(windows.focused, (std::vector<std::string>{"main", "main", "main"}));
}

}  // namespace
}  // namespace qv
