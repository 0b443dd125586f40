// Every gateway REST command against the same status/body cases, by the reader it uses.

#include <gtest/gtest.h>

#include "gateway_rest/ai_preferences.h"
#include "gateway_rest/api_keys.h"
#include "gateway_rest/conversations.h"
#include "gateway_rest/models.h"
#include "gateway_rest/rest_fixture.h"

namespace qv::gateway {
namespace {

using testing::Answer;
using testing::Call;
using testing::ServerReply;

// How a command judges its reply, which decides its column in common_rows(). The first three read
// the success envelope and report its error message; of these, EnvelopeData needs data, EnvelopeOk
// needs only success, and DeleteCheck also takes an empty body. JsonBody passes on whatever JSON a
// 200 brings, while TypedBody needs the fields of its own record.
enum class Reader { EnvelopeData, EnvelopeOk, DeleteCheck, JsonBody, TypedBody };

// One command with its request and its good reply. path is the key the server routes by, without
// the query, while target is compared with what was sent. success_answer is the JSON text without
// the "value:" prefix.
struct Command {
  std::string name;
  std::string method;
  std::string path;
  std::string target;  // path and query as sent
  Reader reader;
  Call call;
  ServerReply success;
  std::string success_answer;
};

GatewayAuthArgs auth(const std::string& base) {
  return {base, "tok"};
}

// Serves both as the reply to ai_preferences and as the read-back after update_model_selection.
const char* kPreferencesEnvelope =
    R"({"success":true,"data":{"aiProvider":"openai","aiModel":"gpt-x","usageMode":"BYOK"}})";
const char* kPreferencesAnswer = R"({"aiProvider":"openai","aiModel":"gpt-x","usageMode":"BYOK"})";

// Answers are compared as text, so key order counts. JSON that is passed through comes out in
// alphabetical order: the usage reply sends success before data and is expected with data first.
// Typed records such as the models catalog keep the order of their fields.
std::vector<Command> commands() {
  return {
      {"chat_conversations", "GET", "/api/chat/conversations",
       "/api/chat/conversations?page=1&limit=50", Reader::EnvelopeData,
       [](RestClient& rest, const std::string& base) {
         // Limit and owner surface are left out, so the expected target shows the default limit of
         // 50 and no ownerSurface.
         return chat_conversations(rest, {base, "tok", {}, {}});
       },
       ServerReply(200,
                   R"({"success":true,"data":{"total":1,"hasMore":false,"conversations":[]}})"),
       R"({"conversations":[],"hasMore":false,"total":1})"},
      {"chat_delete_conversation", "DELETE", "/api/chat/conversations/c1",
       "/api/chat/conversations/c1", Reader::DeleteCheck,
       [](RestClient& rest, const std::string& base) {
         return chat_delete_conversation(rest, {base, "tok", "c1"});
       },
       ServerReply(200, R"({"success":true})"), "null"},
      {"usage_summary", "GET", "/api/usage/summary", "/api/usage/summary", Reader::JsonBody,
       [](RestClient& rest, const std::string& base) { return usage_summary(rest, auth(base)); },
       ServerReply(200, R"({"success":true,"data":{"usage":{"tokensIn":5}}})"),
       R"({"data":{"usage":{"tokensIn":5}},"success":true})"},
      {"billing_portal", "GET", "/api/billing/portal", "/api/billing/portal", Reader::JsonBody,
       [](RestClient& rest, const std::string& base) { return billing_portal(rest, auth(base)); },
       ServerReply(200, R"({"url":"https://billing.example/p"})"),
       R"({"url":"https://billing.example/p"})"},
      {"ai_preferences", "GET", "/api/user/preferences/ai", "/api/user/preferences/ai",
       Reader::EnvelopeData,
       [](RestClient& rest, const std::string& base) { return ai_preferences(rest, auth(base)); },
       ServerReply(200, kPreferencesEnvelope), kPreferencesAnswer},
      {"update_model_selection", "PUT", "/api/user/preferences", "/api/user/preferences",
       Reader::EnvelopeOk,
       [](RestClient& rest, const std::string& base) {
         // The PUT reply holds no preferences; the expected answer comes from the GET that follows
         // it.
         return update_model_selection(rest, {base, "tok", "openai", "gpt-x"});
       },
       ServerReply(200, R"({"success":true})"), kPreferencesAnswer},
      {"update_usage_mode", "PUT", "/api/user/preferences", "/api/user/preferences",
       Reader::EnvelopeOk,
       [](RestClient& rest, const std::string& base) {
         return update_usage_mode(rest, {base, "tok", "SAAS"});
       },
       ServerReply(200, R"({"success":true})"), "null"},
      {"models_catalog", "GET", "/api/models/catalog", "/api/models/catalog?clientRole=desktop_app",
       Reader::TypedBody,
       [](RestClient& rest, const std::string& base) {
         // The third argument is empty, yet the target must carry clientRole=desktop_app, so this
         // pins the default.
         return models_catalog(rest, {base, "tok", {}});
       },
       ServerReply(
           200,
           R"({"clientRole":"desktop_app","defaultProvider":"p","defaultModel":"m","providers":[]})"),
       R"({"clientRole":"desktop_app","defaultProvider":"p","defaultModel":"m","providers":[]})"},
      {"models_providers", "GET", "/api/models/providers", "/api/models/providers",
       Reader::TypedBody,
       [](RestClient& rest, const std::string& base) { return models_providers(rest, auth(base)); },
       ServerReply(200, R"({"providers":[]})"), R"({"providers":[]})"},
      {"api_keys_list", "GET", "/api/user/api-keys", "/api/user/api-keys", Reader::EnvelopeData,
       [](RestClient& rest, const std::string& base) { return api_keys_list(rest, auth(base)); },
       ServerReply(200, R"({"success":true,"data":{"apiKeys":[{"provider":"openai"}]}})"),
       R"({"apiKeys":[{"provider":"openai"}]})"},
  };
}

// True for the readers that look into the body even on an error status, where they find a message
// or report a wrong shape; the others answer just the status.
bool reads_envelope(Reader reader) {
  return reader == Reader::EnvelopeData || reader == Reader::EnvelopeOk ||
         reader == Reader::DeleteCheck;
}

// One reply given to every command; expected turns the command's reader into the full outcome
// text, prefix included.
struct Row {
  std::string name;
  ServerReply reply;
  std::function<std::string(Reader)> expected;
};

std::string shape(int status) {
  return "error:Unexpected response shape (HTTP " + std::to_string(status) + ")";
}

// The cases fix which part of a reply wins. A 401 with a failure envelope gives its message to
// envelope readers and "HTTP 401" to the rest. A 500 whose envelope claims success is still "HTTP
// 500" for every reader, so the status outranks the flag. The hanging reply is never sent, so its
// outcome depends on the client giving up by itself.
std::vector<Row> common_rows() {
  const std::string failure_envelope =
      R"({"success":false,"error":{"message":"Session expired","code":"AUTH_EXPIRED"}})";
  return {
      {"envelope failure with message", ServerReply(401, failure_envelope),
       [](Reader r) { return reads_envelope(r) ? "error:Session expired" : "error:HTTP 401"; }},
      {"bare body", ServerReply(200, R"({"unrelated":1})"),
       [](Reader r) {
         return r == Reader::JsonBody ? std::string(R"(value:{"unrelated":1})") : shape(200);
       }},
      {"non-JSON body", ServerReply(200, "<html>hello</html>"), [](Reader) { return shape(200); }},
      {"empty body", ServerReply(200, ""),
       [](Reader r) { return r == Reader::DeleteCheck ? std::string("value:null") : shape(200); }},
      {"401 without body", ServerReply(401, ""),
       [](Reader r) { return reads_envelope(r) ? shape(401) : "error:HTTP 401"; }},
      {"500 with a success envelope", ServerReply(500, R"({"success":true,"data":{"apiKeys":[]}})"),
       [](Reader) { return "error:HTTP 500"; }},
      {"500 with an HTML page", ServerReply(500, "<html>oops</html>"),
       [](Reader r) { return reads_envelope(r) ? shape(500) : "error:HTTP 500"; }},
      {"gateway never answers", ServerReply::hanging(),
       [](Reader) { return "error:Network request failed"; }},
  };
}

class CommandTable : public testing::RestFixture {
 protected:
  // A second route for the same method and path replaces the first, which lets a test run many
  // replies through one server. The read-back route always succeeds, so only the reply to the PUT
  // varies between cases.
  void route(const Command& command, ServerReply reply) {
    server.route(command.method, command.path, std::move(reply));
    // The selection is read back after it is stored.
    if (command.name == "update_model_selection") {
      server.route("GET", "/api/user/preferences/ai", ServerReply(200, kPreferencesEnvelope));
    }
  }
};

TEST_F(CommandTable, EachCommandSendsItsRequestAndAnswersItsRecord) {
  for (const auto& command : commands()) {
    SCOPED_TRACE(command.name);
    route(command, command.success);
    // The server's record grows over the whole test, so the command's first request sits at this
    // index. Taking the last one would fail for update_model_selection, whose last request is the
    // read-back.
    const std::size_t before = server.received().size();
    EXPECT_EQ(testing::outcome_text(run(command.call)), "value:" + command.success_answer);
    const auto seen = server.received();
    // Stops the test here if nothing arrived, since seen[before] would then be out of range.
    ASSERT_GT(seen.size(), before);
    EXPECT_EQ(seen[before].method, command.method);
    EXPECT_EQ(seen[before].target, command.target);
    EXPECT_EQ(seen[before].headers.at("authorization"), "Bearer tok");
    // The exact text is pinned, so a change to the client's user agent must be made here as well.
    EXPECT_EQ(seen[before].headers.at("user-agent"), "QuorvantelDesktop/0.1.13");
  }
}

TEST_F(CommandTable, EachCommandAnswersTheCommonCasesByItsReader) {
  for (const auto& command : commands()) {
    // Ten commands times eight rows make 80 runs, and the trace names the pair that failed.
    for (const auto& row : common_rows()) {
      SCOPED_TRACE(command.name + ": " + row.name);
      route(command, row.reply);
      EXPECT_EQ(testing::outcome_text(run(command.call)), row.expected(command.reader));
    }
  }
}

TEST_F(CommandTable, EachCommandReportsARefusedConnectionAsNetworkFailure) {
  // One refused address serves all commands; no route is needed because no request gets through.
  const std::string refused = testing::refused_base();
  for (const auto& command : commands()) {
    SCOPED_TRACE(command.name);
    EXPECT_EQ(testing::outcome_text(run(command.call, refused)), "error:Network request failed");
  }
}

TEST_F(CommandTable, EachCommandJoinsTrailingSlashedGatewayUrlsWithOneSlash) {
  for (const auto& command : commands()) {
    SCOPED_TRACE(command.name);
    route(command, command.success);
    const std::size_t before = server.received().size();
    // The base ends in two slashes and the paths begin with one, so plain joining would send
    // "///api/usage/summary" where "/api/usage/summary" is expected.
    EXPECT_TRUE(run(command.call, server.base_url() + "//").ok());
    EXPECT_EQ(server.received().at(before).target, command.target);
  }
}

}  // namespace
}  // namespace qv::gateway
