/*
 * Checks both modes of argument reading: with a shared survey list, each read records its key and
 * shape and returns an error, while with a JSON payload the same call decodes the real value.
 */
#include "support/call_args.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Its three fields cover the ways a key may be noted: label must be given, width may be absent
// because it is optional, and height because of or_default.
struct Window {
  std::string label;
  std::optional<int> width;
  int height = 0;

  static constexpr std::string_view json_name = "Window";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("label", &Window::label),
                           json::field("width", &Window::width),
                           json::field("height", &Window::height).or_default());
  }
};

// A survey notes every read in order, with what the call must give, and fails each read so the
// command stops before any work.
TEST(CallArgsSurvey, NotesEveryReadAndFailsIt) {
  auto survey = std::make_shared<std::vector<ArgKey>>();
  const CallArgs args("open_window", survey, MissingKeyText::command_key);
  const auto name = args.required<std::string>("name");
  const auto window = args.optional<Window>("window");
  // Asking for an optional type through required still notes the key as not required, so the
  // expected entry below is false.
  const auto count = args.required<std::optional<int>>("count");
  EXPECT_FALSE(name.ok());
  EXPECT_FALSE(window.ok());
  EXPECT_FALSE(count.ok());
  EXPECT_EQ(name.error(),
            "invalid args `name` for command `open_window`: the arguments are only surveyed");
  const std::vector<ArgKey> expected{
      {"name", true},
      {"window", false, {{"label", true}, {"width", false}, {"height", false}}},
      {"count", false},
  };
  EXPECT_EQ(*survey, expected);
  EXPECT_FALSE(args.payload().ok()) << "a command reading the whole object finds none";
}

TEST(CallArgsSurvey, ArgumentsWithAPayloadAreNotSurveyed) {
  const CallArgs args("open_window", R"({"name":"a"})", MissingKeyText::command_key);
  EXPECT_EQ(args.required<std::string>("name").value(), "a");
}

}  // namespace
}  // namespace qv
