#include "shell/ipc_router.h"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "shell/asset_server.h"
#include "shell/context.h"
#include "shell/event_bus.h"
#include "shell/plugin.h"
#include "shell/plugin_args.h"
#include "shell/plugins/core_plugins.h"

namespace qv::shell {
namespace {

constexpr std::string_view kToken = "launch-token";

// The defaults stand for no reply at all: a failure with empty text, which matches none of the
// expected texts.
struct Answer {
  bool ok = false;
  std::string text;
};

// A plugin whose every command fails the way a careless JSON read does.
class ThrowingPlugin final : public Plugin {
 public:
  // Borrows a name whose open_url command main may call, so that the call gets past the permission
  // check and reaches invoke.
  std::string_view name() const override { return "opener"; }
  // Reading the number 5 as a string throws before any reply is given, which leaves the router to
  // answer the page.
  void invoke(const CommandCall& /*call*/, std::string_view /*command*/, Reply /*reply*/) override {
    (void)nlohmann::json(5).get<std::string>();
  }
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

// Registers store, opener and event, but no dialog plugin; a test below relies on dialog being
// permitted yet absent.
class IpcRouterTest : public ::testing::Test {
 protected:
  IpcRouterTest()
      : m_context(build_context(generated::page_assets(), generated::shell_resources()).value()) {
    (void)m_plugins.add(std::make_unique<EchoPlugin>("store"));
    (void)m_plugins.add(std::make_unique<ThrowingPlugin>());
    (void)m_plugins.add(make_event_plugin(m_events));
  }

  Answer route(const std::string& text, const std::string& window = "main",
               std::string_view uri = "app://localhost/index.html") {
    // A new router for each call, sharing the fixture's permissions and plugins. Its handler
    // stands in for the program's commands: it records the call and answers at once.
    const IpcRouter router(std::string(kToken), m_context.permissions, m_plugins,
                           [this](CommandCall call, const Reply& reply) {
                             m_last_call = std::move(call);
                             reply.resolve(R"("dispatched")");
                           });
    Answer answer;
    // The reply writes to a local by reference, so this helper suits only commands that answer
    // before route returns.
    router.route({text, window, uri, nullptr}, Reply([&](bool ok, std::string t) {
                   answer = {ok, std::move(t)};
                 }));
    return answer;
  }

  static std::string message(std::string_view cmd, std::string_view token = kToken) {
    return nlohmann::json{{"cmd", cmd}, {"args", {{"a", 1}}}, {"token", token}}.dump();
  }

  ShellContext m_context;
  // Declared before m_plugins and so destroyed after it, because the event plugin in that registry
  // is made from this bus.
  EventBus m_events;
  PluginRegistry m_plugins;
  // Stays empty until a program command reaches the handler. Tests use that to show that a refused
  // call went no further; plugin commands never set it.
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
  // The token is correct wherever the message is an object, so what is refused is its shape and
  // not its sender. An args list is rejected here, before any command is looked up.
  const std::pair<std::string, std::string> cases[] = {
      {"",
       "invalid IPC message: parse error at line 1, column 1: syntax error while parsing "
       "value - unexpected end of input; expected '[', '{', or a literal"},
      {"[]", "invalid IPC message: invalid type: sequence, expected struct IpcMessage"},
      {R"({"cmd":1,"token":"launch-token"})",
       "invalid IPC message: invalid type: integer `1`, expected a string"},
      {R"({"token":"launch-token"})", "invalid IPC message: missing field `cmd`"},
      {R"({"cmd":"x","args":[],"token":"launch-token"})",
       "invalid IPC message: args must be an object"},
      // One parse of the whole message: a key given twice is refused, never merged.
      {R"({"cmd":"workspace_open","cmd":"system_notify","token":"launch-token"})",
       "invalid IPC message: duplicate field `cmd`"},
      {R"({"cmd":"x","args":{},"args":{},"token":"launch-token"})",
       "invalid IPC message: duplicate field `args`"},
  };
  for (const auto& [text, expected] : cases) {
    const auto answer = route(text);
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_EQ(answer.text, expected) << text;
  }
  EXPECT_FALSE(m_last_call);
}

// A key given twice inside the arguments reaches the command, which refuses it when it reads
// that key, as the headless driver's calls do.
TEST_F(IpcRouterTest, KeepsDuplicateArgumentKeysForTheCommandToRefuse) {
  const auto answer = route(
      R"({"cmd":"plugin:event|emit","args":{"event":"a","event":"b"},"token":"launch-token"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text,
            "invalid args `event` for command `plugin:event|emit`: duplicate field `event`");
  // The handler never reads k, so the call succeeds. The duplicate shows only when the recorded
  // call's arguments are read below, which means they were passed on without being merged.
  EXPECT_TRUE(route(R"({"cmd":"x","args":{"k":1,"k":2},"token":"launch-token"})").ok);
  ASSERT_TRUE(m_last_call);
  EXPECT_EQ(PluginArgs(*m_last_call).required<int>("k").error(),
            "invalid args `k` for command `x`: duplicate field `k`");
}

// A page call can never end the app: wrong argument types and failing commands are rejections.
TEST_F(IpcRouterTest, AnswersWronglyTypedArgumentsAndThrowingCommandsWithARejection) {
  // Unlike message, this lets a case choose its own arguments.
  const auto call = [this](std::string_view cmd, const nlohmann::json& args) {
    return route(nlohmann::json{{"cmd", cmd}, {"args", args}, {"token", kToken}}.dump());
  };
  struct Case {
    std::string cmd;
    nlohmann::json args;
    bool ok;
    std::string text;
  };
  // A braced list of name and value pairs becomes a JSON object, but empty braces would become
  // null, hence json::object() for the case without arguments. In the last case the text of the
  // thrown exception is itself the rejection.
  const Case cases[] = {
      {"plugin:event|emit",
       {{"event", 5}},
       false,
       "invalid args `event` for command `plugin:event|emit`: invalid type: integer `5`, "
       "expected a string"},
      {"plugin:event|emit", nlohmann::json::object(), false,
       "invalid args `event` for command `plugin:event|emit`: missing field `event`"},
      {"plugin:event|emit_to",
       {{"event", "e"}, {"label", true}},
       false,
       "invalid args `label` for command `plugin:event|emit_to`: invalid type: boolean `true`, "
       "expected a string"},
      {"plugin:event|emit_to",
       {{"event", "e"}, {"label", "nowhere"}},
       false,
       R"(no window labelled "nowhere")"},
      {"plugin:event|emit",
       {{"event", "bad name!"}},
       false,
       R"(invalid event name "bad name!": use letters, digits and - / : _ only)"},
      {"plugin:event|emit", {{"event", "ok"}, {"payload", {{"n", 1}}}}, true, "null"},
      {"plugin:opener|open_url",
       {{"url", "https://example.com"}},
       false,
       "[json.exception.type_error.302] type must be string, but is number"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.cmd, c.args);
    EXPECT_EQ(answer.ok, c.ok) << c.cmd << " " << c.args;
    EXPECT_EQ(answer.text, c.text) << c.cmd << " " << c.args;
  }
}

TEST_F(IpcRouterTest, ChecksPluginCommandsAgainstTheCallingWindowsPermissionSet) {
  struct Case {
    std::string cmd;
    std::string window;
    bool ok;
    std::string text;
  };
  // Permission is checked before the plugin is looked up. For dialog, main is permitted and hears
  // "not found", while mobile-preview is refused without learning whether the plugin exists. A
  // window that no set names may call nothing, and "plugin:store" without a bar and command counts
  // as not found.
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
  // The plugin permission sets do not govern program commands, so the preview window gets through.
  // Its label travels with the call for the handler to judge.
  const auto answer = route(message("workspace_open"), "mobile-preview");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.text, R"("dispatched")");
  ASSERT_TRUE(m_last_call);
  EXPECT_EQ(m_last_call->name, "workspace_open");
  EXPECT_EQ(m_last_call->args.document().value().dump(), R"({"a":1})");
  EXPECT_EQ(m_last_call->window_label, "mobile-preview");
}

TEST_F(IpcRouterTest, AnswersProgramCommandsAsNotFoundWithoutAHandler) {
  // Builds its own router because the route helper always supplies a handler. With a null one, a
  // valid program command must be answered as not found and not end in a call to an empty
  // function.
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
