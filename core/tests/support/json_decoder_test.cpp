/*
 * Drives JSON text through parsing, typed decoding and error reporting, and compares the results
 * with exact strings. Helpers turn both success and failure into text, so one table can mix good
 * and bad input. Parsing keeps objects as written, duplicates included; what a duplicate means is
 * decided afterwards by the target type, which may reject it or let the last one win. The wording
 * of errors is part of what is checked, so a changed message fails here.
 */
#include "support/json_decoder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::json {
namespace {

// What a read gave: the value written back as JSON, or the error text.
template <class T>
std::string outcome(std::string_view text) {
  auto value = decode_text<T>(text);
  if (!value) {
    return "error: " + value.error();
  }
  // Only optional strings take this branch: the text is returned bare, without JSON quotes, and an
  // empty optional becomes none. Other types are wrapped in Value and dumped, so a string keeps
  // its quotes and a double read from 3 shows as 3.0.
  if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return value.value() ? *value.value() : "none";
  } else {
    return Value(value.value()).dump();
  }
}

struct Inner {
  std::string name;
  static constexpr std::string_view json_name = "Inner";
  static constexpr auto json_fields() { return std::make_tuple(field("name", &Inner::name)); }
};

struct Sample {
  std::string path;
  std::optional<std::uint64_t> start_line;
  std::optional<std::string> cwd;
  // Starts as true to show that the initialiser survives a missing key: or_default must leave
  // true, not the plain bool default of false.
  bool overwrite = true;
  std::vector<std::string> files;
  std::optional<Inner> inner;
  // Type errors use this name, not the C++ one, so a null document reports that struct SampleArgs
  // was expected.
  static constexpr std::string_view json_name = "SampleArgs";
  static constexpr auto json_fields() {
    // An alias is a second key for the same field, so giving both spellings counts as a duplicate,
    // reported under the first name.
    return std::make_tuple(
        field("path", &Sample::path), field("start_line", &Sample::start_line).alias("startLine"),
        field("cwd", &Sample::cwd).alias("workingDir"),
        field("overwrite", &Sample::overwrite).or_default(),
        field("files", &Sample::files).or_default(), field("inner", &Sample::inner));
  }
};

std::string sample_outcome(std::string_view text) {
  auto value = decode_text<Sample>(text);
  if (!value) {
    return "error: " + value.error();
  }
  const Sample& s = value.value();
  return fmt::format("path={} start={} cwd={} overwrite={} files={} inner={}", s.path,
                     s.start_line ? std::to_string(*s.start_line) : "none", s.cwd.value_or("none"),
                     s.overwrite, s.files.size(), s.inner ? s.inner->name : "none");
}

TEST(JsonDecoder, ScalarsReadExactlyWithTheReaderTexts) {
  struct Case {
    std::function<std::string(std::string_view)> read;
    std::string_view text;
    std::string expected;
  };
  // Integer targets separate two failures: a number that doesn't fit is an invalid value, such as
  // 70000 for u16, whose top is 65535, while a wrong kind of token is an invalid type. A decimal
  // point alone makes a number floating, so 8.0 is refused for u64 although it is whole. For a map
  // with b given as 1 and then 3, the last value stays.
  const Case cases[] = {
      {outcome<std::string>, R"("abc")", R"("abc")"},
      {outcome<std::string>, "null", "error: invalid type: null, expected a string"},
      {outcome<std::string>, "12", "error: invalid type: integer `12`, expected a string"},
      {outcome<std::optional<std::string>>, "null", "none"},
      {outcome<std::optional<std::string>>, "true",
       "error: invalid type: boolean `true`, expected a string"},
      {outcome<bool>, R"("true")", R"(error: invalid type: string "true", expected a boolean)"},
      {outcome<std::uint16_t>, "65535", "65535"},
      {outcome<std::uint16_t>, "0", "0"},
      {outcome<std::uint16_t>, "70000", "error: invalid value: integer `70000`, expected u16"},
      {outcome<std::uint16_t>, R"("8080")", R"(error: invalid type: string "8080", expected u16)"},
      {outcome<std::uint16_t>, "-1", "error: invalid value: integer `-1`, expected u16"},
      {outcome<std::uint64_t>, "128000.5",
       "error: invalid type: floating point `128000.5`, expected u64"},
      {outcome<std::uint64_t>, "8.0", "error: invalid type: floating point `8.0`, expected u64"},
      {outcome<std::uint64_t>, "18446744073709551615", "18446744073709551615"},
      {outcome<std::uint32_t>, "4294967296",
       "error: invalid value: integer `4294967296`, expected u32"},
      {outcome<std::int64_t>, "-9223372036854775808", "-9223372036854775808"},
      {outcome<std::int64_t>, "9223372036854775808",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {outcome<std::int64_t>, "[]", "error: invalid type: sequence, expected i64"},
      {outcome<double>, "3", "3.0"},
      {outcome<std::vector<std::string>>, R"(["a","b"])", R"(["a","b"])"},
      {outcome<std::vector<std::string>>, R"({"a":1})",
       "error: invalid type: map, expected a sequence"},
      {outcome<std::vector<std::string>>, R"(["a",1])",
       "error: invalid type: integer `1`, expected a string"},
      {outcome<std::map<std::string, std::string>>, R"({"b":"1","a":"2","b":"3"})",
       R"({"a":"2","b":"3"})"},
      {outcome<std::map<std::string, std::string>>, R"({"a":2})",
       "error: invalid type: integer `2`, expected a string"},
      {outcome<std::map<std::string, std::string>>, "[]",
       "error: invalid type: sequence, expected a map"},
      {outcome<Value>, R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
      {outcome<nlohmann::json>, R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.text), c.expected) << c.text;
  }
}

TEST(JsonDecoder, DescribesFoundValuesInTheReaderWords) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  const Case cases[] = {
      {"null", "null"},
      {"false", "boolean `false`"},
      {"42", "integer `42`"},
      {"-7", "integer `-7`"},
      {"2.5", "floating point `2.5`"},
      {"8.0", "floating point `8.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e2", "floating point `100.0`"},
      {"1e20", "floating point `1e20`"},
      {"123456789.125e10", "floating point `1.23456789125e18`"},
      {"0.0001", "floating point `0.0001`"},
      {"0.00001", "floating point `0.00001`"},
      {"0.000001", "floating point `1e-6`"},
      {"-1.5e-7", "floating point `-1.5e-7`"},
      {R"("say \"hi\"\n\u0001")", R"(string "say \"hi\"\n\u{1}")"},
      {R"("ünï")", R"(string "ünï")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    auto value = parse(c.text);
    ASSERT_TRUE(value.ok()) << c.text;
    EXPECT_EQ(describe(value.value()), c.expected) << c.text;
  }
}

TEST(JsonDecoder, RecordsFollowTheFieldRules) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  // Values are decoded before absent fields are looked for: a bad start_line with no path reports
  // the type error, not the missing path. Null satisfies an optional field but not one marked
  // or_default, which covers only a missing key. Even two nulls count as duplicates when they
  // reach the same field, whereas unknown keys may repeat and are skipped.
  const Case cases[] = {
      {R"({"path":"a"})", "path=a start=none cwd=none overwrite=true files=0 inner=none"},
      {R"({"path":"a","start_line":null,"cwd":null,"inner":null})",
       "path=a start=none cwd=none overwrite=true files=0 inner=none"},
      {R"({"path":"a","startLine":3,"workingDir":"w","overwrite":false,"files":["x"],
           "inner":{"name":"n","extra":1},"unknown":[{"deep":true}]})",
       "path=a start=3 cwd=w overwrite=false files=1 inner=n"},
      {R"({})", "error: missing field `path`"},
      {R"({"path":null})", "error: invalid type: null, expected a string"},
      {R"({"path":"a","overwrite":null})", "error: invalid type: null, expected a boolean"},
      {R"({"path":"a","path":"b"})", "error: duplicate field `path`"},
      {R"({"path":"a","cwd":"x","workingDir":"y"})", "error: duplicate field `cwd`"},
      {R"({"path":"a","workingDir":null,"cwd":null})", "error: duplicate field `cwd`"},
      {R"({"path":"a","unknown":1,"unknown":2})",
       "path=a start=none cwd=none overwrite=true files=0 inner=none"},
      {R"({"path":"a","start_line":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"path":"a","start_line":2.5})",
       "error: invalid type: floating point `2.5`, expected u64"},
      {R"({"path":"a","inner":{}})", "error: missing field `name`"},
      {R"({"path":"a","inner":"n"})", R"(error: invalid type: string "n", expected struct Inner)"},
      {R"({"start_line":"x"})", R"(error: invalid type: string "x", expected u64)"},
      {"null", "error: invalid type: null, expected struct SampleArgs"},
      {"[]", "error: invalid type: sequence, expected struct SampleArgs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sample_outcome(c.text), c.expected) << c.text;
  }
}

TEST(JsonDecoder, ParsesOneDocumentAndLimitsNesting) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse(nested(max_depth)).ok());
  auto too_deep = parse(nested(max_depth + 1));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "recursion limit exceeded");
  // These brackets are never closed, yet the limit is what gets reported: depth is checked while
  // reading, before the end of input is reached.
  EXPECT_EQ(parse(std::string(100000, '[')).error(), "recursion limit exceeded");

  for (std::string_view bad : {"", "{", "[1,]", "{\"a\":1} x", "nul", "\"\xff\"", "{'a':1}"}) {
    auto value = parse(bad);
    ASSERT_FALSE(value.ok()) << bad;
    EXPECT_EQ(value.error().rfind("parse error", 0), 0U) << value.error();
  }

  // The parsed value holds both entries for a in source order. Converting to plain JSON merges
  // them into one with the last value, 3.
  auto kept = parse(R"({"a":1,"b":{"c":[1,{"d":2}]},"a":3})");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value().dump(), R"({"a":1,"b":{"c":[1,{"d":2}]},"a":3})");
  EXPECT_EQ(to_plain(kept.value()).dump(), R"({"a":3,"b":{"c":[1,{"d":2}]}})");
}

TEST(JsonDecoder, VariantsByName) {
  constexpr std::array<std::string_view, 2> two{"before", "after"};
  constexpr std::array<std::string_view, 3> three{"a", "b", "c"};
  auto read = [](std::string_view text, std::span<const std::string_view> names) {
    auto index = decode_variant(parse(text).value(), names);
    return index ? std::to_string(index.value()) : index.error();
  };
  // A variant is named by a bare string or by an object whose key holds null; the result is its
  // index in names, so after gives 1. With two names the error joins them with "or", with three it
  // lists them.
  EXPECT_EQ(read(R"("after")", two), "1");
  EXPECT_EQ(read(R"({"before":null})", two), "0");
  EXPECT_EQ(read(R"("middle")", two), "unknown variant `middle`, expected `before` or `after`");
  EXPECT_EQ(read(R"("z")", three), "unknown variant `z`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(read("null", two), "invalid type: null, expected string or map");
  EXPECT_EQ(read(R"({"before":1})", two), "invalid type: integer `1`, expected unit variant");
}

}  // namespace
}  // namespace qv::json
