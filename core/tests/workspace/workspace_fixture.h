#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/hang_guard.h"
#include "common/temp_dir.h"
#include "main/command_families.h"
#include "main/dispatcher.h"

namespace qv::workspace_testing {

/// A folder picker that answers what the test set, or holds the answer until told.
class FakeFolderPicker final : public commands::FolderPicker {
 public:
  void pick_folder(const std::string& window_label,
                   std::function<void(commands::FolderChoice)> done) override {
    shown_over = window_label;
    done(answer);
  }

  commands::FolderChoice answer = std::optional<std::string>();
  std::string shown_over;
};

/// The program's command table on a real runtime, and a temporary workspace.
class WorkspaceCommandTest : public ::testing::Test {
 protected:
  WorkspaceCommandTest() {
    dispatch::ProgramServices services;
    services.workspace.folder_picker = picker;
    services.workspace.dropped_files = drops;
    m_dispatcher.emplace(m_runtime, dispatch::program_commands(services));
  }

  /// The answer's JSON text, or "rejected: <text>".
  std::string call(std::string name, const nlohmann::json& args, std::string window = "main") {
    std::promise<Result<std::string, std::string>> answered;
    auto answer = answered.get_future();
    m_dispatcher->dispatch({std::move(name), args.dump(), std::move(window)},
                           [&answered](auto outcome) { answered.set_value(std::move(outcome)); });
    EXPECT_EQ(answer.wait_for(qv::testing::kHangGuard), std::future_status::ready);
    auto outcome = answer.get();
    return outcome ? outcome.value() : "rejected: " + outcome.error();
  }

  /// The answer of a call that must succeed, parsed.
  nlohmann::ordered_json ok(std::string name, const nlohmann::json& args,
                            std::string window = "main") {
    const auto text = call(std::move(name), args, std::move(window));
    EXPECT_FALSE(text.starts_with("rejected: ")) << text;
    return text.starts_with("rejected: ") ? nlohmann::ordered_json()
                                          : nlohmann::ordered_json::parse(text);
  }

  std::string root() const { return workspace.path().string(); }

  std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
  // The drops' clock stands still: reading a 10 MiB drop under the sanitizers on a busy machine
  // can outlast a drop's lifetime (its expiry has a test of its own).
  std::shared_ptr<commands::DroppedFiles> drops = std::make_shared<commands::DroppedFiles>(
      [start = commands::DroppedFiles::Clock::now()] { return start; });
  qv::testing::TempDir workspace;

 private:
  Runtime m_runtime;
  std::optional<dispatch::Dispatcher> m_dispatcher;
};

}  // namespace qv::workspace_testing
