// The browser commands against Debian's Chromium, headless, on the pages of fixtures/browser.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include "browser/browser_launch.h"
#include "browser/devtools_channel.h"
#include "browser/page_commands.h"
#include "browser_test_support.h"
#include "common/child_processes.h"
#include "common/http_test_server.h"
#include "common/temp_dir.h"

namespace qv::browser {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::run;

std::string page_url(const std::string& name) {
  return "file://" + fs::absolute(testing::fixture(name)).lexically_normal().string();
}

// Zero by zero stands for an image that could not be read, which fails the size checks of the
// tests.
struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size in a Base64 PNG's header chunk.
ImageSize png_size(const std::string& base64) {
  // Decoded data is shorter than its Base64 text, so this is always large enough.
  std::vector<unsigned char> bytes(base64.size());
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, the whole text has to be valid Base64. The
  // first 24 bytes are needed: 8 of signature, 8 for the chunk's length and type, then 4 each for
  // width and height.
  if (sodium_base642bin(bytes.data(), bytes.size(), base64.data(), base64.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < 24) {
    return {};
  }
  // PNG stores its numbers with the highest byte first: 00 00 05 00 is 5 * 256 = 1280. Each byte
  // is widened before the shift, so a high first byte cannot overflow a signed int.
  const auto big_endian = [&bytes](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
  };
  return {big_endian(16), big_endian(20)};
}

// Runs the commands against a real browser process with a profile of its own in each test. Tests
// that read page content go through open_page first, since a command's success alone does not mean
// that the page has finished loading.
class ChromiumTest : public ::testing::Test {
 protected:
  ChromiumTest() {
    locator.chosen_path = testing::fixture("chromium-no-sandbox").string();
    locator.temp_dir = dir.path();
  }

  // Also runs when an ASSERT has left a test early, and comes before the members are destroyed, so
  // the browser is stopped before its temporary folder goes.
  ~ChromiumTest() override { state.close_all(); }

  std::string create(const std::string& url) {
    BrowserCreateSessionArgs args;
    args.url = url;
    const auto client = http::make_client(runtime.blocking_executor());
    const auto answer = run(runtime, browser_create_session(state, locator, *client, args));
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
    // the caller receives an empty id.
    EXPECT_TRUE(answer.success) << error_of(answer);
    return answer.success ? answer.result->at("sessionId").get<std::string>() : "";
  }

  ToolExecResult navigate(const std::string& id, const std::string& url) {
    return run(runtime, browser_navigate(state, {id, url}));
  }

  // Navigates and waits until the page has loaded: navigation itself gives the page a fixed
  // time only, which a busy machine can overrun.
  bool open_page(const std::string& id, const std::string& url) {
    const auto answer = navigate(id, url);
    EXPECT_TRUE(answer.success) << error_of(answer);
    const auto deadline = std::chrono::steady_clock::now() + qv::testing::kHangGuard;
    // Both conditions are needed: the previous page may still report complete, and the new address
    // can show while its page is loading. Dumping the address as JSON yields a quoted and escaped
    // JavaScript string.
    const std::string loaded =
        fmt::format("document.readyState === 'complete' && location.href === {}", json(url).dump());
    // A failed navigation skips the loop and returns false at once instead of waiting out the
    // guard.
    while (answer.success && std::chrono::steady_clock::now() < deadline) {
      // A null or false result just means another round after the pause.
      if (evaluate(id, loaded) == true) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  ToolExecResult click(const std::string& id, const std::string& selector) {
    return run(runtime, browser_click(state, {id, selector}));
  }

  // The value of an expression in the session's page.
  json evaluate(const std::string& id, const std::string& expression) {
    // Asks for the value itself; without returnByValue an object would come back only as a handle
    // inside the browser.
    json params = {{"expression", expression}, {"returnByValue", true}};
    // This goes straight to the page's socket and not through a page command, so id must belong to
    // an open session.
    const auto answer = run(runtime, send_devtools_command(state.websocket_url(id).value(),
                                                           "Runtime.evaluate", params));
    EXPECT_TRUE(answer.ok()) << answer.error();
    const json* value = answer ? evaluated_value(answer.value()) : nullptr;
    // Without a value the result is JSON null, which equals none of the expected strings, so the
    // comparison in the test fails.
    return value == nullptr ? json() : *value;
  }

  std::string profile_of(const std::string& id) const {
    if (id.empty()) {
      return {};
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      // The dash after the id matters: without it, the id desktop-browser-1 would also match the
      // profile of desktop-browser-12.
      if (entry.path().filename().string().rfind("quorvantel-browser-" + id + "-", 0) == 0) {
        return entry.path().string();
      }
    }
    return {};
  }

  qv::testing::TempDir dir;
  BrowserLocator locator;
  Runtime runtime;
  BrowserRuntimeState state;
};

TEST_F(ChromiumTest, CreatesASessionAndNavigatesItsPage) {
  const std::string first = create(page_url("tall.html"));
  ASSERT_FALSE(first.empty());

  // The page's title and address only, as the page reports them after its fixed wait.
  auto answer = navigate(first, page_url("form.html"));
  ASSERT_TRUE(answer.success) << error_of(answer);
  EXPECT_EQ(answer.result->size(), 2U);
  EXPECT_TRUE(answer.result->at("title").is_string());
  EXPECT_TRUE(answer.result->at("url").is_string());

  // Session and command numbers share one counter: navigation sent three commands.
  const std::string second = create("about:blank");
  // If the first session is number 5, the three navigation commands take 6, 7 and 8, and the
  // second session gets 9, which is 5 + 4. Another command between the two would break this sum.
  EXPECT_EQ(std::stoull(second.substr(second.rfind('-') + 1)),
            std::stoull(first.substr(first.rfind('-') + 1)) + 4);

  const auto refused = fmt::format("http://127.0.0.1:{}/", qv::testing::refused_port());
  // This failure comes from the browser, whose network error name is passed on, whereas the
  // javascript: address below is refused by the address check.
  EXPECT_EQ(error_of(navigate(first, refused)),
            "browser navigation failed: net::ERR_CONNECTION_REFUSED");
  EXPECT_EQ(error_of(navigate(first, "javascript:alert(1)")),
            "unsupported browser url scheme: javascript");
  // The session stays usable after a refused navigation.
  ASSERT_TRUE(open_page(first, page_url("tall.html")));
  EXPECT_EQ(evaluate(first, "document.title"), "Tall page");
}

TEST_F(ChromiumTest, ScreenshotsTheWholePageOrTheViewport) {
  const std::string id = create("about:blank");
  ASSERT_TRUE(open_page(id, page_url("tall.html")));

  // Leaving the option out means the whole page. The width is that of the 1280 by 900 window set
  // at launch, and the height must go far beyond the window.
  auto whole = run(runtime, browser_screenshot(state, {id, std::nullopt}));
  ASSERT_TRUE(whole.success) << error_of(whole);
  EXPECT_EQ(whole.result->at("title"), "Tall page");
  EXPECT_EQ(whole.result->at("url"), page_url("tall.html"));
  EXPECT_EQ(whole.result->at("sessionId"), id);
  const auto page = png_size(whole.result->at("screenshot"));
  EXPECT_EQ(page.width, 1280U);
  EXPECT_GE(page.height, 3000U);

  // An explicit false limits the image to what is visible. The window is 900 high, but the
  // viewport can be lower, so only the bounds are checked.
  auto viewport = run(runtime, browser_screenshot(state, {id, false}));
  ASSERT_TRUE(viewport.success) << error_of(viewport);
  const auto visible = png_size(viewport.result->at("screenshot"));
  EXPECT_EQ(visible.width, 1280U);
  EXPECT_GT(visible.height, 0U);
  EXPECT_LE(visible.height, 900U);
}

TEST_F(ChromiumTest, ClicksAnElementBelowTheFoldAndRefusesOneWithoutABox) {
  const std::string id = create(page_url("tall.html"));
  ASSERT_TRUE(open_page(id, page_url("tall.html")));

  const auto clicked = click(id, "#below");
  ASSERT_TRUE(clicked.success) << error_of(clicked);
  EXPECT_EQ(*clicked.result, (json{{"clicked", true}, {"selector", "#below"}, {"sessionId", id}}));
  // The answer alone would not prove that the click landed; the title, which was "Tall page"
  // before, shows that the page reacted to it.
  EXPECT_EQ(evaluate(id, "document.title"), "clicked below the fold");

  // Only prefixes are compared, because the browser adds further text to its errors. The last two
  // selectors try to close a single-quoted and a double-quoted string.
  const std::pair<std::string, std::string> refusals[] = {
      {"#hidden", "browser runtime evaluation failed: Error: selector not visible"},
      {"#empty", "browser runtime evaluation failed: Error: selector not visible"},
      {"#nothing", "browser runtime evaluation failed: Error: selector not found"},
      // The selector stays one string literal: this is a bad selector, not code.
      {"'); document.title = 'changed'; ('", "browser runtime evaluation failed: SyntaxError"},
      {"\"); document.title = \"changed\"; (\"", "browser runtime evaluation failed: SyntaxError"},
  };
  for (const auto& [selector, prefix] : refusals) {
    // The click in the message runs only if the check fails, so a passing case clicks once.
    EXPECT_EQ(error_of(click(id, selector)).rfind(prefix, 0), 0U) << error_of(click(id, selector));
  }
  // Still the title left by the successful click: neither quoted selector ran as code, and no
  // refused click changed the page.
  EXPECT_EQ(evaluate(id, "document.title"), "clicked below the fold");
}

TEST_F(ChromiumTest, TypesIntoAnInputAndAnEditableElement) {
  const std::string id = create("about:blank");
  ASSERT_TRUE(open_page(id, page_url("form.html")));

  // The input has to end up with exactly the typed text.
  auto typed = run(runtime, browser_type(state, {id, "#email", "new@example.test"}));
  ASSERT_TRUE(typed.success) << error_of(typed);
  EXPECT_EQ(*typed.result, (json{{"selector", "#email"}, {"sessionId", id}, {"typed", true}}));
  EXPECT_EQ(evaluate(id, "document.querySelector('#email').value"), "new@example.test");

  typed = run(runtime, browser_type(state, {id, "#notes", "added "}));
  ASSERT_TRUE(typed.success) << error_of(typed);
  // An editable element has no value property, so its text is read instead. Unlike the input, it
  // must keep what it held, here the word "kept", next to the new text.
  const std::string notes = evaluate(id, "document.querySelector('#notes').textContent");
  EXPECT_NE(notes.find("added "), std::string::npos) << notes;
  EXPECT_NE(notes.find("kept"), std::string::npos) << notes;

  EXPECT_EQ(error_of(run(runtime, browser_type(state, {id, "#nothing", "x"})))
                .rfind("browser runtime evaluation failed: Error: selector not found", 0),
            0U);
}

TEST_F(ChromiumTest, SurveysTheVisibleElementsForAGoal) {
  const std::string id = create("about:blank");
  ASSERT_TRUE(open_page(id, page_url("form.html")));

  const auto surveyed = run(runtime, browser_get_elements(state, {id, "Sign In"}));
  ASSERT_TRUE(surveyed.success) << error_of(surveyed);
  const json& elements = surveyed.result->at("elements");
  // Returns a copy of the first element with this label, or JSON null. A missing element therefore
  // fails the comparison, or makes at() throw, which also fails the test.
  const auto record = [&elements](const std::string& label) {
    for (const auto& element : elements) {
      if (element.at("label") == label) {
        return element;
      }
    }
    return json();
  };
  // These records fix how a selector is chosen: a test attribute, an id or a name where the
  // element offers one, with data-testid used for the element labelled "Both". An element without
  // such a mark, like "Deep", gets a path of positions.
  EXPECT_EQ(record("Sign In"), (json{{"label", "Sign In"},
                                     {"selector", R"([data-testid="sign-in"])"},
                                     {"suggestedAction", "click"},
                                     {"type", "button"}}));
  EXPECT_EQ(record("E-mail"), (json{{"label", "E-mail"},
                                    {"selector", "#email"},
                                    {"suggestedAction", "type"},
                                    {"type", "input"}}));
  EXPECT_EQ(record("Search").at("selector"), R"(input[name="q"])");
  EXPECT_EQ(record("Save").at("selector"), R"([data-test="save"])");
  EXPECT_EQ(record("Both").at("selector"), R"([data-testid="both-id"])");
  EXPECT_EQ(record("Deep").at("selector"),
            "li:nth-child(1) > ul:nth-child(1) > li:nth-child(1) > button:nth-child(1)");
  EXPECT_EQ(record("kept"), json()) << "an editable element without a role is no candidate";

  const json& suggestions = surveyed.result->at("suggestions");
  ASSERT_EQ(suggestions.size(), 5U);
  // The button matching the goal comes first with full confidence; the next suggestion shows the
  // 0.5 given to an element that is merely visible.
  EXPECT_EQ(suggestions[0],
            (json{{"action", R"(click [data-testid="sign-in"])"},
                  {"confidence", 1},
                  {"reasoning",
                   "Visible element matched the page goal or is a likely interaction target."}}));
  EXPECT_EQ(suggestions[1].at("confidence"), 0.5);

  // Without a goal nothing can match, so no suggestion may rise above 0.5 or claim a match in its
  // reasoning.
  const auto aimless = run(runtime, browser_get_elements(state, {id, std::nullopt}));
  ASSERT_TRUE(aimless.success) << error_of(aimless);
  for (const auto& suggestion : aimless.result->at("suggestions")) {
    EXPECT_EQ(suggestion.at("confidence"), 0.5);
    EXPECT_EQ(suggestion.at("reasoning"), "Visible interactive element.");
  }
}

TEST_F(ChromiumTest, CloseStopsTheWholeBrowserAndRemovesItsProfile) {
  const std::string id = create("about:blank");
  const std::string profile = profile_of(id);
  ASSERT_FALSE(profile.empty());
  // The profile path appears in the arguments of more than one process, so stopping only the
  // process that was launched would not be enough for the check after closing.
  EXPECT_GT(qv::testing::running_processes_with_argument(profile).size(), 1U)
      << "the browser runs several processes";

  // Closing is a plain call and not a coroutine, so it needs no run(). The checks below follow
  // without waiting: the processes and the profile must be gone by the time it returns.
  const auto closed = browser_close_session(state, {id});
  ASSERT_TRUE(closed.success) << error_of(closed);
  EXPECT_EQ(*closed.result, (json{{"closed", true}, {"sessionId", id}}));
  EXPECT_TRUE(qv::testing::running_processes_with_argument(profile).empty());
  EXPECT_FALSE(fs::exists(profile));

  EXPECT_EQ(error_of(browser_close_session(state, {id})), "browser session not found: " + id);
  // Commands on a closed session fail when the id is looked up, with the same text as a second
  // close, and not with a connection error.
  EXPECT_EQ(error_of(run(runtime, browser_screenshot(state, {id, std::nullopt}))),
            "browser session not found: " + id);
}

TEST_F(ChromiumTest, ABrowserThatHasGoneFailsAtTheConnectionAndStillCloses) {
  const std::string id = create("about:blank");
  const std::string profile = profile_of(id);
  ASSERT_FALSE(profile.empty());
  // Killing the processes directly leaves the session recorded in state, as after a crash. The id
  // is still found, and the screenshot fails only when it connects.
  for (const pid_t pid : qv::testing::running_processes_with_argument(profile)) {
    ::kill(pid, SIGKILL);
  }
  const auto shot = run(runtime, browser_screenshot(state, {id, std::nullopt}));
  EXPECT_EQ(error_of(shot).rfind("failed to connect to browser DevTools websocket: ", 0), 0U)
      << error_of(shot);
  // Closing must not depend on a living browser: it still succeeds and removes the profile that
  // the killed processes left.
  EXPECT_TRUE(browser_close_session(state, {id}).success);
  EXPECT_FALSE(fs::exists(profile));
}

}  // namespace
}  // namespace qv::browser
