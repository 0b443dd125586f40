#include "shell/ipc_router.h"

#include <optional>

#include <gtest/gtest.h>

#include "shell/asset_server.h"
#include "shell/context.h"
#include "shell/plugin.h"

namespace qv::shell {
namespace {

constexpr std::string_view kToken = "launch-token";

struct Answer {
  bool ok = false;
  std::string text;
};

// A plugin named like one the permission sets know, answering with what it was asked.
class EchoPlugin final : public Plugin {
 public:
  explicit EchoPlugin(std::string name) : m_name(std::move(name)) {}
  std::string_view name() const override { return m_name; }
  void invoke(const CommandCall& call, std::string_view command, Reply reply) override {
    reply.resolve(nlohmann::json{{"command", command}, {"window", call.window_label}}.dump());
  }

 private:
  std::string m_name;
};

class IpcRouterTest : public ::testing::Test {
 protected:
  IpcRouterTest()
      : m_context(build_context(generated::page_assets(), generated::shell_resources()).value()) {
    (void)m_plugins.add(std::make_unique<EchoPlugin>("store"));
  }

  Answer route(const std::string& text, const std::string& window = "main",
               std::string_view uri = "app://localhost/index.html") {
    const IpcRouter router(std::string(kToken), m_context.permissions, m_plugins,
                           [this](CommandCall call, const Reply& reply) {
                             m_last_call = std::move(call);
                             reply.resolve(R"("dispatched")");
                           });
    Answer answer;
    router.route({text, window, uri, nullptr}, Reply([&](bool ok, std::string t) {
                   answer = {ok, std::move(t)};
                 }));
    return answer;
  }

  static std::string message(std::string_view cmd, std::string_view token = kToken) {
    return nlohmann::json{{"cmd", cmd}, {"args", {{"a", 1}}}, {"token", token}}.dump();
  }

  ShellContext m_context;
  PluginRegistry m_plugins;
  std::optional<CommandCall> m_last_call;
};

TEST_F(IpcRouterTest, RefusesCallsWithoutTheTokenOrFromAnotherDocument) {
  const std::string refused(kRefusedCaller);
  struct Case {
    std::string text;
    std::string uri;
  };
  const Case cases[] = {
      {message("plugin:app|version", "guessed"), "app://localhost/"},
      {message("plugin:app|version", ""), "app://localhost/"},
      {message("plugin:app|version"), "http://127.0.0.1:5173/"},
      {message("plugin:app|version"), "app://localhost.evil/"},
      {message("plugin:app|version"), "app://localhost"},
      {message("workspace_open"), "about:blank"},
  };
  for (const auto& c : cases) {
    const auto answer = route(c.text, "main", c.uri);
    EXPECT_FALSE(answer.ok) << c.text << " " << c.uri;
    EXPECT_EQ(answer.text, refused) << c.text << " " << c.uri;
  }
  EXPECT_FALSE(m_last_call);
}

TEST_F(IpcRouterTest, RejectsMalformedMessages) {
  for (const std::string text : {"", "[]", "not json", R"({"cmd":1,"token":"launch-token"})",
                                 R"({"cmd":"x","args":[],"token":"launch-token"})"}) {
    const auto answer = route(text);
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_TRUE(answer.text.starts_with("invalid IPC message")) << text;
  }
}

TEST_F(IpcRouterTest, ChecksPluginCommandsAgainstTheCallingWindowsPermissionSet) {
  struct Case {
    std::string cmd;
    std::string window;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {"plugin:store|get", "main", true, R"({"command":"get","window":"main"})"},
      {"plugin:store|get", "mobile-preview", false,
       R"(Command plugin:store|get is not allowed in window "mobile-preview")"},
      {"plugin:store|drop_table", "main", false,
       R"(Command plugin:store|drop_table is not allowed in window "main")"},
      {"plugin:store|get", "unknown-window", false,
       R"(Command plugin:store|get is not allowed in window "unknown-window")"},
      {"plugin:dialog|open", "main", false, "Command plugin:dialog|open not found"},
      {"plugin:dialog|open", "mobile-preview", false,
       R"(Command plugin:dialog|open is not allowed in window "mobile-preview")"},
      {"plugin:store", "main", false, "Command plugin:store not found"},
  };
  for (const auto& c : cases) {
    const auto answer = route(message(c.cmd), c.window);
    EXPECT_EQ(answer.ok, c.ok) << c.cmd << " in " << c.window;
    EXPECT_EQ(answer.text, c.text) << c.cmd << " in " << c.window;
  }
  EXPECT_FALSE(m_last_call);
}

TEST_F(IpcRouterTest, PassesProgramCommandsToTheInvokeHandlerWithTheirWindow) {
  const auto answer = route(message("workspace_open"), "mobile-preview");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.text, R"("dispatched")");
  ASSERT_TRUE(m_last_call);
  EXPECT_EQ(m_last_call->name, "workspace_open");
  EXPECT_EQ(m_last_call->args_json, R"({"a":1})");
  EXPECT_EQ(m_last_call->window_label, "mobile-preview");
}

TEST_F(IpcRouterTest, AnswersProgramCommandsAsNotFoundWithoutAHandler) {
  const IpcRouter router(std::string(kToken), m_context.permissions, m_plugins, nullptr);
  Answer answer;
  router.route({message("workspace_open"), "main", "app://localhost/", nullptr},
               Reply([&](bool ok, std::string t) {
                 answer = {ok, std::move(t)};
               }));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, "Command workspace_open not found");
}

}  // namespace
}  // namespace qv::shell
