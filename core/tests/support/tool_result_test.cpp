/*
 * Checks the JSON envelope for tool results, where absent parts are left out and invalid UTF-8 is
 * replaced, and compares SHA-256 output with known digests.
 */
#include "support/tool_result.h"

#include <gtest/gtest.h>

#include "support/sha256.h"

namespace qv {
namespace {

using nlohmann::json;

TEST(ToolExecResult, SerialisesOnlyThePresentFieldsInOrder) {
  struct Case {
    ToolExecResult envelope;
    std::string expected;
  };
  // A result holding JSON null counts as present and is written, while an empty one omits its key.
  // Inside result, keys come out sorted, so b then a is written as a then b.
  const Case cases[] = {
      {{true, {}, {}}, R"({"success":true})"},
      {{false, {}, "line one\nline two"}, R"({"success":false,"error":"line one\nline two"})"},
      {{true, json(nullptr), {}}, R"({"success":true,"result":null})"},
      {{true, json{{"b", 1}, {"a", "x"}}, "warn"},
       R"({"success":true,"result":{"a":"x","b":1},"error":"warn"})"},
      {ToolExecResult::failure("quote \" and \\"),
       R"({"success":false,"error":"quote \" and \\"})"},
      {ToolExecResult::ok("bad \xff"), "{\"success\":true,\"result\":\"bad \xEF\xBF\xBD\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serialize_result_envelope(c.envelope), c.expected);
  }
}

TEST(Sha256Hex, MatchesPublishedVectorsInLowerCase) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // At 56 bytes, the message leaves no room for padding and length in its 64-byte block, so a
  // second one is needed.
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1'000'000, 'a');
  EXPECT_EQ(sha256_hex(million),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace qv
