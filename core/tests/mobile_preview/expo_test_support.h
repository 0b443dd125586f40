#pragma once

// A workspace with an Expo project whose node_modules/.bin/expo is the fake Expo CLI
// (fixtures/mobile_preview/fake-expo.cjs), a state whose events are recorded, and helpers to
// run the runner's operations.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/async_run.h"
#include "common/temp_dir.h"
#include "mobile_preview/expo_runner.h"

namespace qv::mobile_preview::testing {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using qv::testing::eventually;

class ExpoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project("app");
    const fs::path expo = m_workspace / "node_modules/.bin/expo";
    m_workspace.write(
        "node_modules/.bin/expo",
        "#!/bin/sh\nexec node '" +
            (fs::path(std::getenv("QV_FIXTURES")) / "mobile_preview/fake-expo.cjs").string() +
            "' \"$@\"\n");
    fs::permissions(expo, fs::perms(0755));
    ::setenv("FAKE_EXPO_DUMP", dump_path().c_str(), 1);
    for (const char* name : {"FAKE_EXPO_EXIT_CODE", "FAKE_EXPO_BAD_UTF8", "FAKE_EXPO_IGNORE_TERM",
                             "FAKE_EXPO_CLOSE_STDIN"}) {
      ::unsetenv(name);  // a switch of an earlier test in the same process
    }
    m_state->emit = [this](std::string_view name, const ordered_json& payload) {
      const std::lock_guard lock(m_mutex);
      if (name == kLifecycleEvent) {
        m_lifecycle.push_back(payload);
      } else {
        m_log.push_back(payload);
      }
    };
  }

  void TearDown() override { qv::testing::run_task(m_runtime, stop_all_expo(m_state)); }

  // A project folder that depends on expo.
  std::string project(const std::string& name) {
    m_workspace.write(name + "/package.json", R"({"name": "app", "dependencies": {"expo": "1"}})");
    return (fs::canonical(m_workspace.path()) / name).string();
  }

  std::string workspace() const { return m_workspace.path().string(); }
  fs::path dump_path() const { return m_workspace / "dump.json"; }

  Result<StartedServer> start(const std::string& root, std::optional<std::uint16_t> port = {},
                              bool clear = false) {
    return qv::testing::run_task(m_runtime,
                                 start_expo(m_state, m_runtime, workspace(), root, port, clear));
  }
  Result<StartedServer> restart(const std::string& root, bool clear) {
    return qv::testing::run_task(m_runtime,
                                 restart_expo(m_state, m_runtime, workspace(), root, clear));
  }
  Result<ordered_json> stop(const std::string& root) {
    return qv::testing::run_task(m_runtime, stop_expo(m_state, workspace(), root));
  }
  Result<ordered_json> status(const std::string& root) {
    return qv::testing::run_task(m_runtime, expo_status(m_state, workspace(), root));
  }
  Result<ordered_json> reload(const std::string& root) {
    return qv::testing::run_task(m_runtime, reload_expo(m_state, workspace(), root));
  }

  // What the fake wrote once it listened (removed, so the next start writes a fresh one).
  nlohmann::json take_dump() {
    EXPECT_TRUE(eventually([&] { return fs::exists(dump_path()); }));
    std::ifstream file(dump_path());
    auto dump = nlohmann::json::parse(file, nullptr, false);
    fs::remove(dump_path());
    return dump;
  }

  std::vector<ordered_json> lifecycle() {
    const std::lock_guard lock(m_mutex);
    return m_lifecycle;
  }

  // Waits for a lifecycle event of phase for pid (any event of phase without a pid when pid
  // is 0); the event, or null.
  ordered_json wait_for_phase(const std::string& phase, std::uint32_t pid = 0) {
    ordered_json found;
    eventually([&] {
      for (const auto& event : lifecycle()) {
        if (event["phase"] == phase && (pid == 0 ? !event.contains("pid") : event["pid"] == pid)) {
          found = event;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  bool logged(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    for (const auto& event : m_log) {
      if (event["line"] == line) {
        return true;
      }
    }
    return false;
  }

  qv::testing::TempDir m_workspace;
  Runtime m_runtime;
  std::shared_ptr<MobilePreviewState> m_state = std::make_shared<MobilePreviewState>();
  std::mutex m_mutex;
  std::vector<ordered_json> m_lifecycle;
  std::vector<ordered_json> m_log;
};

}  // namespace qv::mobile_preview::testing
