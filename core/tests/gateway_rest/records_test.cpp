// Decode tables of the gateway's fixed records: what is read, what is refused, what is written.

#include <gtest/gtest.h>

#include "gateway_rest/account_records.h"
#include "gateway_rest/ai_preferences.h"
#include "gateway_rest/api_keys.h"
#include "gateway_rest/models.h"

namespace qv::gateway {
namespace {

// The refusal text includes the status, so this constant fits only replies with status 200; checks
// with other statuses spell theirs out.
const std::string kShape200 = "error:Unexpected response shape (HTTP 200)";

struct Case {
  std::string body;
  std::string outcome;  // "value:<answer>" or "error:<text>"
};

// Reads each body as a 200 reply and writes the record out again, so one row covers decoding,
// defaults, dropped members and written order. Record appears only in the return type of the
// reader, so callers have to name it. The body is printed on failure because many rows expect the
// same text.
template <class Record, class Read>
void expect_rows(const std::vector<Case>& cases, Read read) {
  for (const auto& c : cases) {
    const Result<Record> record = read(Reply{200, c.body});
    const std::string outcome =
        record.ok() ? "value:" + to_value(record.value()).dump() : "error:" + record.error();
    EXPECT_EQ(outcome, c.outcome) << c.body;
  }
}

// For records that arrive as the `data` of a success envelope.
template <class Record>
void expect_envelope_rows(const std::vector<Case>& cases) {
  expect_rows<Record>(cases, [](const Reply& reply) { return read_envelope_data<Record>(reply); });
}

// For records that are the whole body, with no envelope around them.
template <class Record>
void expect_body_rows(const std::vector<Case>& cases) {
  expect_rows<Record>(cases, [](const Reply& reply) { return read_json_body<Record>(reply); });
}

// The data is inserted as raw JSON, so a string value has to bring its own quotes, as the "text"
// row further down does.
std::string envelope(const std::string& data) {
  return R"({"success":true,"data":)" + data + "}";
}

// Members stand in the order in which the record is written, so the same text serves as input and
// as expected output.
const std::string kUser =
    R"({"id":"u1","email":"a@b.c","name":"Ann","role":"admin","plan":"Pro","planCode":"pro"})";

// An absent role becomes "user", but a null one is refused: the default covers only a missing
// member. The other five are required strings. Names are matched by case, so `ID` does not count
// as `id`, and a repeated member is refused even though either value alone would do. Unknown
// members such as `language` are dropped.
TEST(AccountRecords, DesktopUserFillsTheRoleAndKeepsOnlyItsSixMembers) {
  expect_envelope_rows<DesktopUser>({
      {envelope(kUser), "value:" + kUser},
      {envelope(R"({"planCode":"free","plan":"Free","name":"N","email":"e","id":"i"})"),
       R"(value:{"id":"i","email":"e","name":"N","role":"user","plan":"Free","planCode":"free"})"},
      {envelope(
           R"({"id":"i","email":"e","name":"N","plan":"P","planCode":"p","language":"de","emailVerified":true})"),
       R"(value:{"id":"i","email":"e","name":"N","role":"user","plan":"P","planCode":"p"})"},
      {envelope(R"({"id":"i","email":"e","name":"N","plan":null,"planCode":"p"})"), kShape200},
      {envelope(R"({"id":"i","email":"e","name":"N","role":null,"plan":"P","planCode":"p"})"),
       kShape200},
      {envelope(
           R"({"id":"i","email":"e","name":"N","role":"a","role":"b","plan":"P","planCode":"p"})"),
       kShape200},
      {envelope(R"({"id":1,"email":"e","name":"N","plan":"P","planCode":"p"})"), kShape200},
      {envelope(R"({"id":"i","email":"e","name":"N","plan":"P"})"), kShape200},
      {envelope(R"({"ID":"i","email":"e","name":"N","plan":"P","planCode":"p"})"), kShape200},
      {envelope("[]"), kShape200},
  });
}

// A login without its refresh token is unreadable as a whole. The same holds for the sign-in
// status: even an unfinished one must carry both tokens and a user, so the tokens come as empty
// strings and `completed` alone tells the two states apart.
TEST(AccountRecords, SessionRepliesNeedEveryMember) {
  const auto login = [](const std::string& data) {
    return read_envelope_data<LoginData>(Reply{200, envelope(data)});
  };
  ASSERT_TRUE(login(R"({"accessToken":"a","refreshToken":"r","user":)" + kUser + "}").ok());
  EXPECT_EQ(login(R"({"accessToken":"a","user":)" + kUser + "}").error(),
            "Unexpected response shape (HTTP 200)");
  const auto oauth = [](const std::string& data) {
    return read_envelope_data<OAuthStatusData>(Reply{200, envelope(data)});
  };
  EXPECT_EQ(oauth(R"({"completed":false})").error(), "Unexpected response shape (HTTP 200)");
  const auto unfinished =
      oauth(R"({"completed":false,"accessToken":"","refreshToken":"","user":)" + kUser + "}");
  ASSERT_TRUE(unfinished.ok());
  EXPECT_FALSE(unfinished.value().completed);
  const auto refresh = read_envelope_data<RefreshData>(
      Reply{200, envelope(R"({"accessToken":"a","refreshToken":"r"})")});
  ASSERT_TRUE(refresh.ok());
  EXPECT_EQ(refresh.value().refresh_token, "r");
  EXPECT_FALSE(read_envelope_data<RefreshData>(Reply{200, envelope(R"({"accessToken":"a"})")}));
}

// The empty braces stand for an absent refresh token. The member is then left out instead of being
// written as null, so a reader has to test for its presence.
TEST(AccountRecords, AnswersLeaveAnAbsentRefreshTokenOut) {
  const auto user = json::decode_text<DesktopUser>(kUser).value();
  EXPECT_EQ(to_value(DesktopLoginResponse{"a", {}, user}).dump(),
            R"({"accessToken":"a","user":)" + kUser + "}");
  EXPECT_EQ(to_value(DesktopLoginResponse{"a", "r", user}).dump(),
            R"({"accessToken":"a","refreshToken":"r","user":)" + kUser + "}");
  EXPECT_EQ(to_value(DesktopRefreshResponse{"a", {}}).dump(), R"({"accessToken":"a"})");
}

// Null counts as absent and disappears from the answer, while an empty string is a value and
// stays. With every member optional, `{}` is a full record, but the data itself must still be
// there and be an object.
TEST(PreferenceRecords, EveryMemberIsOptionalTextAndOnlyPresentOnesAreWritten) {
  expect_envelope_rows<DesktopAIPreferences>({
      {envelope("{}"), "value:{}"},
      {envelope(R"({"aiProvider":"openai","aiModel":null})"), R"(value:{"aiProvider":"openai"})"},
      {envelope(R"({"usageMode":"","language":"de","aiModel":"m"})"),
       R"(value:{"aiModel":"m","usageMode":""})"},
      {envelope(R"({"aiModel":5})"), kShape200},
      {envelope(R"("text")"), kShape200},
      {envelope("3"), kShape200},
      {R"({"success":true})", kShape200},
      {R"({"success":true,"data":null})", kShape200},
  });
  // The data is decoded together with the envelope, before the error is considered. A number for
  // the model therefore makes the whole reply unreadable, and the message "m" is lost.
  EXPECT_EQ(read_envelope_data<DesktopAIPreferences>(
                Reply{500, R"({"success":false,"data":{"aiModel":1},"error":{"message":"m"}})"})
                .error(),
            "Unexpected response shape (HTTP 500)");
}

// The model is a complete object with its braces. The provider extra is placed ahead of `models`,
// so it must end with a comma, as in `"unavailableReason":"no_user_key",`.
std::string catalog(const std::string& model, const std::string& provider_extra = "") {
  return R"({"clientRole":"desktop_app","defaultProvider":"openai","defaultModel":"m","providers":[)"
         R"({"provider":"openai","displayName":"OpenAI","globallyEnabled":true,"userConfigured":false,)"
         R"("clientSupported":true,)" +
         provider_extra + R"("models":[)" + model + "]}]}";
}

// Builds the expected answer with the same function as the input, so members passed in must
// already stand in written order.
std::string catalog_answer(const std::string& model, const std::string& provider_extra = "") {
  return "value:" + catalog(model, provider_extra);
}

// The context window must be a whole number that fits 32 unsigned bits: 4294967295 passes and
// 4294967296 does not. The notation matters as well, since 1e5 is read as floating point and
// refused although it equals 100000. Null for an optional member is the same as leaving it out,
// and neither is written back.
TEST(ModelRecords, CatalogueReadsExactlyAndLeavesAbsentOptionalsOut) {
  // Kept without braces so that rows can add further members before closing the object.
  const std::string id = R"("id":"m","name":"M")";
  // The last rows test the outer object. A provider without `userConfigured` is refused, an empty
  // provider list is fine but a null one is not, and a catalogue wrapped in an envelope fails
  // because its members are expected at the top level.
  expect_body_rows<DesktopProviderCatalogSnapshot>({
      {catalog("{" + id + R"(,"contextWindow":128000,"defaultForProvider":true})"),
       catalog_answer("{" + id + R"(,"contextWindow":128000,"defaultForProvider":true})")},
      {catalog("{" + id + R"(,"contextWindow":4294967295})"),
       catalog_answer("{" + id + R"(,"contextWindow":4294967295})")},
      {catalog("{" + id + R"(,"contextWindow":null,"defaultForProvider":null})"),
       catalog_answer("{" + id + "}")},
      {catalog("{" + id + R"(,"pricePerToken":0.5})"), catalog_answer("{" + id + "}")},
      {catalog("{" + id + "}", R"("unavailableReason":"no_user_key",)"),
       catalog_answer("{" + id + "}", R"("unavailableReason":"no_user_key",)")},
      {catalog("{" + id + "}", R"("unavailableReason":null,"tier":"x",)"),
       catalog_answer("{" + id + "}")},
      {catalog("{" + id + R"(,"contextWindow":128000.5})"), kShape200},
      {catalog("{" + id + R"(,"contextWindow":-1})"), kShape200},
      {catalog("{" + id + R"(,"contextWindow":1e5})"), kShape200},
      {catalog("{" + id + R"(,"contextWindow":4294967296})"), kShape200},
      {catalog("{" + id + R"(,"contextWindow":"128000"})"), kShape200},
      {catalog("{" + id + R"(,"defaultForProvider":"true"})"), kShape200},
      {catalog("{" + id + R"(,"id":"again"})"), kShape200},
      {catalog(R"({"id":"m"})"), kShape200},
      {R"({"clientRole":"r","defaultProvider":"p","defaultModel":"m","providers":[{"provider":"p",)"
       R"("displayName":"P","globallyEnabled":true,"clientSupported":true,"models":[]}]})",
       kShape200},
      {R"({"clientRole":"r","defaultProvider":"p","defaultModel":"m","providers":[]})",
       R"(value:{"clientRole":"r","defaultProvider":"p","defaultModel":"m","providers":[]})"},
      {R"({"success":true,"data":{"clientRole":"r","defaultProvider":"p","defaultModel":"m","providers":[]}})",
       kShape200},
      {R"({"clientRole":"r","defaultProvider":"p","defaultModel":"m","providers":null})",
       kShape200},
  });
}

// Unlike the optional members of the catalogue, an absent category is written as null, so the
// member is present in every model of the answer.
TEST(ModelRecords, ProviderListWritesAnAbsentCategoryAsNull) {
  // Ends inside an open provider object, after a comma; each row using it supplies the remaining
  // members and closes the object, the list and the body.
  const std::string head = R"({"providers":[{"provider":"p","displayName":"P",)";
  expect_body_rows<DesktopProvidersResponse>({
      {R"({"providers":[]})", R"(value:{"providers":[]})"},
      {head + R"("isEnabled":true,"defaultModel":"m","models":[{"value":"v","label":"L"}]}]})",
       "value:" + head +
           R"("isEnabled":true,"defaultModel":"m","models":[{"value":"v","label":"L","category":null}]}]})"},
      {head +
           R"("isEnabled":false,"defaultModel":"m","models":[{"value":"v","label":"L","category":"fast","x":1}]}]})",
       "value:" + head +
           R"("isEnabled":false,"defaultModel":"m","models":[{"value":"v","label":"L","category":"fast"}]}]})"},
      {head + R"("defaultModel":"m","models":[]}]})", kShape200},
      {head + R"("isEnabled":"yes","defaultModel":"m","models":[]}]})", kShape200},
      {"", kShape200},
      {R"({"providers":[]} {})", kShape200},
  });
}

// Only the provider is required. A null `masked` vanishes, while a null provider spoils the whole
// list, because one bad entry refuses the entire reply. Members are put in a fixed order and
// `keyId` is dropped. Two entries for the same provider are both kept, but a repeated `apiKeys`
// member is refused.
TEST(ApiKeyRecords, EntriesKeepTheProviderAndThePresentTexts) {
  expect_envelope_rows<DesktopApiKeysResponse>({
      {envelope(R"({"apiKeys":[]})"), R"(value:{"apiKeys":[]})"},
      {envelope(R"({"apiKeys":[{"provider":"openai","masked":null}]})"),
       R"(value:{"apiKeys":[{"provider":"openai"}]})"},
      {envelope(
           R"({"apiKeys":[{"updatedAt":"u","keyId":"k","provider":"a","createdAt":"c","masked":"sk-***1"},{"provider":"a"}]})"),
       R"(value:{"apiKeys":[{"provider":"a","masked":"sk-***1","createdAt":"c","updatedAt":"u"},{"provider":"a"}]})"},
      {envelope("{}"), kShape200},
      {envelope(R"([{"provider":"a"}])"), kShape200},
      {envelope(R"({"apiKeys":null})"), kShape200},
      {envelope(R"({"apiKeys":[{"masked":"x"}]})"), kShape200},
      {envelope(R"({"apiKeys":[{"provider":null}]})"), kShape200},
      {envelope(R"({"apiKeys":[{"provider":"a","masked":1}]})"), kShape200},
      {envelope(R"({"apiKeys":[],"apiKeys":[]})"), kShape200},
      {R"({"success":true})", kShape200},
  });
  // A failed reply falls back in steps: the gateway's message if there is one, else the status,
  // else the shape error when the body is not an envelope at all, as with the plain text "Internal
  // error".
  EXPECT_EQ(read_envelope_data<DesktopApiKeysResponse>(
                Reply{401, R"({"success":false,"error":{"message":"Unauthorized"}})"})
                .error(),
            "Unauthorized");
  EXPECT_EQ(read_envelope_data<DesktopApiKeysResponse>(Reply{401, R"({"success":false})"}).error(),
            "HTTP 401");
  EXPECT_EQ(read_envelope_data<DesktopApiKeysResponse>(Reply{500, "Internal error"}).error(),
            "Unexpected response shape (HTTP 500)");
}

}  // namespace
}  // namespace qv::gateway
