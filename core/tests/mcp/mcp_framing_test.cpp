/*
 * Pins the line protocol spoken with an MCP server: the exact text sent, which incoming lines
 * count as replies, and how a byte stream is cut into lines. Reply rows pass through `describe()`,
 * which flattens a parsed reply to one string; splitter cases pass through `split()`, which
 * gathers lines and the first error. All input is literal text, so no process is started.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mcp/mcp_json_rpc.h"
#include "mcp/mcp_line_splitter.h"

namespace qv::mcp {
namespace {

TEST(McpFraming, RequestsAreCompactSortedLines) {
  EXPECT_EQ(
      request_line(7, "tools/call", {{"name", "echo"}, {"arguments", {{"b", 1}, {"a", 2}}}}),
      R"({"id":7,"jsonrpc":"2.0","method":"tools/call","params":{"arguments":{"a":2,"b":1},"name":"echo"}})"
      "\n");
  // Without params the line still carries an empty object. It has no id, as JSON-RPC notifications
  // get no reply.
  EXPECT_EQ(notification_line("notifications/initialized"),
            R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})"
            "\n");
}

struct ReplyCase {
  const char* line;
  // "skip", "ok:<result JSON>" or "error:<text>"
  const char* expected;
};

std::string describe(const std::optional<McpReply>& reply) {
  if (!reply) {
    return "skip";
  }
  const std::string id = std::to_string(reply->id) + ":";
  return reply->outcome ? id + "ok:" + reply->outcome.value().dump()
                        : id + "error:" + reply->outcome.error();
}

TEST(McpFraming, RepliesAreFoundByIdAndEverythingElseIsSkipped) {
  // An error wins over a result, and a missing result reads as null. An empty error message is
  // kept, while a missing or non-string one becomes the fixed text. Only non-negative integer ids
  // count, zero included.
  const ReplyCase cases[] = {
      {R"({"jsonrpc":"2.0","id":2,"result":{"tools":[]}})", R"(2:ok:{"tools":[]})"},
      {R"(  {"id":0,"result":1}  )", "0:ok:1"},
      {R"({"id":3})", "3:ok:null"},
      {R"({"id":4,"error":{"code":1,"message":"boom"},"result":5})", "4:error:boom"},
      {R"({"id":4,"error":{"code":1,"message":""}})", "4:error:"},
      {R"({"id":4,"error":{"code":-32000}})", "4:error:MCP request failed"},
      {R"({"id":4,"error":null})", "4:error:MCP request failed"},
      {R"({"id":4,"error":{"message":7}})", "4:error:MCP request failed"},
      {R"({"id":4,"error":"text"})", "4:error:MCP request failed"},
      {R"({"id":"2","result":1})", "skip"},
      {R"({"id":-1,"result":1})", "skip"},
      {R"({"id":2.5,"result":1})", "skip"},
      {R"({"id":null,"result":1})", "skip"},
      {R"({"jsonrpc":"2.0","method":"notifications/progress"})", "skip"},
      {R"([{"id":1}])", "skip"},
      {"plain text", "skip"},
      {"", "skip"},
      {"   ", "skip"},
      // A request from the server with an integer id is taken as the reply with that id.
      {R"({"id":5,"method":"sampling/createMessage"})", "5:ok:null"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(describe(read_reply_line(row.line)), row.expected) << row.line;
  }
}

struct Split {
  std::vector<std::string> lines;
  std::string failure;
};

// One splitter sees all chunks, so an unfinished line carries over to the next. Lines delivered
// before a failure are kept, and nothing is fed after it.
Split split(std::size_t limit, const std::vector<std::string>& chunks, bool finish) {
  LineSplitter splitter(limit);
  Split out;
  const auto keep = [&out](std::string_view line) { out.lines.emplace_back(line); };
  for (const auto& chunk : chunks) {
    if (auto fed = splitter.feed(chunk, keep); !fed) {
      out.failure = fed.error();
      return out;
    }
  }
  if (finish) {
    if (auto last = splitter.finish(keep); !last) {
      out.failure = last.error();
    }
  }
  return out;
}

TEST(McpLineSplitter, CutsLinesAcrossChunksWithinTheLimit) {
  // "ab" and "c\r\n" join to "abc" without the carriage return; the two line feeds after "de" give
  // an empty line, which is kept.
  auto joined = split(8, {"ab", "c\r\nde\n\nf", "gh\n"}, true);
  EXPECT_EQ(joined.lines, (std::vector<std::string>{"abc", "de", "", "fgh"}));
  EXPECT_EQ(joined.failure, "");

  auto last_without_feed = split(8, {"one\ntwo"}, true);
  EXPECT_EQ(last_without_feed.lines, (std::vector<std::string>{"one", "two"}));

  auto at_limit = split(8, {"12345678\n"}, true);
  EXPECT_EQ(at_limit.lines, (std::vector<std::string>{"12345678"}));

  // 4 + 5 = 9 bytes pass the limit of 8 with no line feed seen. `finish` is false, so the failure
  // must come from `feed()`.
  auto over_limit = split(8, {"1234", "56789"}, false);
  EXPECT_TRUE(over_limit.lines.empty());
  EXPECT_EQ(over_limit.failure, "output line longer than 8 bytes");

  auto not_utf8 = split(8, {"ok\n\xc3(\nnext\n"}, true);
  EXPECT_EQ(not_utf8.lines, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(not_utf8.failure, "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace qv::mcp
