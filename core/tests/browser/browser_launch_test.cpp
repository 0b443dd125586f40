// browser_create_session against a stand-in browser (fixtures/browser/fake-browser), which writes
// the port file it is told to, and a scripted page endpoint.

#include "browser/browser_launch.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "browser/devtools_channel.h"
#include "browser_test_support.h"
#include "common/child_processes.h"
#include "common/http_test_server.h"
#include "common/temp_dir.h"

namespace qv::browser {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qv::testing::HttpTestServer;
using testing::error_of;

// Sets webSocketDebuggerUrl after copying extra, so the argument wins over a key of that name in
// extra. An empty address still writes the key, which the failure cases use to tell an empty value
// from a usable one.
std::string page_body(const std::string& websocket_url, const json& extra = json::object()) {
  json body = extra;
  body["webSocketDebuggerUrl"] = websocket_url;
  return body.dump();
}

class BrowserLaunchTest : public ::testing::Test {
 protected:
  BrowserLaunchTest() {
    const std::string base = server.base_url();
    port = std::stoi(base.substr(base.rfind(':') + 1));
    locator.chosen_path = testing::fixture("fake-browser").string();
    // A subfolder that nothing here creates, apart from args.txt, which sits beside it. Whatever
    // entries() finds in it was therefore put there by a launch.
    locator.temp_dir = dir / "temp";
  }

  // Creates a session with the stand-in writing port_text (printf escapes) as its port file.
  ToolExecResult create(const std::string& port_text, BrowserCreateSessionArgs args = {}) {
    ::setenv("FAKE_BROWSER_PORT_TEXT", port_text.c_str(), 1);
    ::setenv("FAKE_BROWSER_ARGS", args_file.c_str(), 1);
    const auto client = http::make_client(runtime.blocking_executor());
    return testing::run(runtime, browser_create_session(state, locator, *client, std::move(args)));
  }

  // A test may call this again between launches; the failure table counts on the latest reply
  // being the one served.
  void route_page(HttpTestServer::Reply reply) {
    server.route("PUT", "/json/new", std::move(reply));
  }

  // Everything in the temporary folder whose name starts with prefix.
  std::vector<fs::path> entries(const std::string& prefix = "") const {
    std::vector<fs::path> found;
    // With an error code the iterator of a folder that does not exist is simply empty instead of
    // throwing. Launches refused early may never have made the folder.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(locator.temp_dir, ignored)) {
      // rfind with position 0 is a starts-with test, and the empty default prefix matches every
      // name.
      if (entry.path().filename().string().rfind(prefix, 0) == 0) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  std::vector<fs::path> profiles() const { return entries("quorvantel-browser-"); }

  // No folder and no process of the stand-in is left.
  void expect_nothing_left() const {
    // The profile path passed in --user-data-dir lies under temp_dir, so a browser process that
    // survived would still show this folder among its arguments.
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(qv::testing::running_processes_with_argument(locator.temp_dir.string()).empty());
  }

  std::vector<std::string> browser_arguments() const {
    std::vector<std::string> lines;
    std::istringstream text(qv::testing::file_contents(args_file));
    for (std::string line; std::getline(text, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  qv::testing::TempDir dir;
  // Initialised from dir, so it has to stay declared after it.
  fs::path args_file = dir / "args.txt";
  HttpTestServer server;
  int port = 0;
  BrowserLocator locator;
  Runtime runtime;
  // Declared last and so destroyed first, while the runtime, the server and the temporary folder
  // still exist.
  BrowserRuntimeState state;
};

TEST_F(BrowserLaunchTest, ReadsThePortFileAndRecordsThePageTarget) {
  // No test server listens at this address. Creating a session has to succeed by recording it.
  const std::string target = "ws://127.0.0.1:9/devtools/page/PAGE";
  route_page({200, page_body(target, {{"url", "http://example.test/"}, {"title", "Example"}})});
  for (const std::string format : {"{}\\r\\n", "+{}", " {} \\n/devtools/browser/x"}) {
    const auto answer = create(fmt::format(fmt::runtime(format), port));
    ASSERT_TRUE(answer.success) << format << ": " << error_of(answer);
    const auto& result = *answer.result;
    EXPECT_EQ(result.at("title"), "Example");
    EXPECT_EQ(result.at("url"), "http://example.test/");
    const std::string id = result.at("sessionId");
    EXPECT_EQ(id.rfind("desktop-browser-", 0), 0U);
    EXPECT_EQ(state.websocket_url(id).value(), target);

    // A private profile of its own, and a private temporary folder for the browser.
    ASSERT_EQ(profiles().size(), 1U);
    const fs::path profile = profiles().front();
    EXPECT_EQ(profile.filename().string().rfind("quorvantel-browser-" + id + "-", 0), 0U);
    // Exactly the profile and the browser's temporary folder; a stray third entry would fail here.
    ASSERT_EQ(entries().size(), 2U);
    const fs::path browser_temp = entries("qvbt-").front();
    for (const auto& folder : {profile, browser_temp}) {
      struct stat info {};
      ASSERT_EQ(::stat(folder.c_str(), &info), 0);
      // The mask drops the file type bits that st_mode also carries, leaving the permissions: full
      // access for the owner and none for group or others.
      EXPECT_EQ(info.st_mode & 0777, 0700U) << folder;
    }
    EXPECT_EQ(qv::testing::file_contents(profile / "tmpdir-seen"), browser_temp.string() + "\n");

    // Closing within the loop matters: the next format again expects exactly one profile.
    ASSERT_TRUE(state.close(id).ok());
    expect_nothing_left();
    // A closed id is forgotten, so closing it twice is an error and not a silent success.
    EXPECT_EQ(state.close(id).error(), "browser session not found: " + id);
  }
}

TEST_F(BrowserLaunchTest, StartsTheBrowserWithItsArgumentsAndOpensThePageEncoded) {
  route_page({200, page_body("ws://127.0.0.1:9/devtools/page/A")});
  auto answer = create(std::to_string(port));
  ASSERT_TRUE(answer.success) << error_of(answer);
  const auto profile = profiles().front().string();
  // The whole list is compared, so an added, dropped or reordered flag fails. Port 0 lets the
  // browser pick a free port, which is why the launch has to learn it from the port file.
  EXPECT_EQ(browser_arguments(),
            (std::vector<std::string>{"--remote-debugging-port=0", "--user-data-dir=" + profile,
                                      "--no-first-run", "--no-default-browser-check",
                                      "--disable-background-networking", "--disable-sync",
                                      "--disable-extensions", "--hide-scrollbars",
                                      "--window-size=1280,900", "--headless=new", "about:blank"}));
  // The page address is the entire query, without a key, and its colon is encoded as %3A.
  EXPECT_EQ(server.received().back().target, "/json/new?about%3Ablank");
  EXPECT_EQ(server.received().back().method, "PUT");
  // The answer falls back to the page asked for, and to no title.
  EXPECT_EQ(answer.result->at("url"), "about:blank");
  EXPECT_EQ(answer.result->at("title"), nullptr);
  ASSERT_TRUE(state.close(answer.result->at("sessionId")).ok());

  BrowserCreateSessionArgs visible;
  visible.url = "http://example.test/a b?x=1";
  // Only --headless=new should go, which turns the eleven arguments above into ten.
  visible.headless = false;
  answer = create(std::to_string(port), visible);
  ASSERT_TRUE(answer.success) << error_of(answer);
  const auto arguments = browser_arguments();
  ASSERT_EQ(arguments.size(), 10U);
  EXPECT_EQ(arguments.back(), "http://example.test/a b?x=1");
  // The same address takes two forms: unchanged as one command line argument, blank included, and
  // form-encoded in the request, where the blank becomes a plus sign.
  EXPECT_EQ(server.received().back().target, "/json/new?http%3A%2F%2Fexample.test%2Fa+b%3Fx%3D1");
}

TEST_F(BrowserLaunchTest, AFailedPageRequestStopsTheBrowserAndRemovesTheProfile) {
  // The replies fail at successive stages: the HTTP status, with a fallback text for a code that
  // has no name, then the JSON, then a socket address that is empty or not a string, and last an
  // address whose host is not this machine.
  const struct {
    HttpTestServer::Reply reply;
    std::string expected;
  } cases[] = {
      {{404, "no such page"}, "browser page creation failed: HTTP 404 Not Found"},
      {{456, "{}"}, "browser page creation failed: HTTP 456 <unknown status code>"},
      {{200, "not json"}, "invalid browser page response: error decoding response body"},
      {{200, page_body("")}, "browser response missing webSocketDebuggerUrl"},
      {{200, R"({"webSocketDebuggerUrl": 7})"}, "browser response missing webSocketDebuggerUrl"},
      {{200, page_body("ws://192.0.2.1:9/devtools/page/A")},
       "invalid browser page response: DevTools address is not on this machine: "
       "ws://192.0.2.1:9/devtools/page/A"},
  };
  for (const auto& [reply, expected] : cases) {
    route_page(reply);
    // The browser is already running when the page request fails, so each case also proves that
    // the error path stops it and deletes both folders.
    EXPECT_EQ(error_of(create(std::to_string(port))), expected);
    expect_nothing_left();
  }
  // Here the port file parses but nobody listens on that port, so the request fails before there
  // is a status. Only the start of the text is compared, as the rest depends on the connection
  // error.
  const auto refused = create(std::to_string(qv::testing::refused_port()));
  EXPECT_EQ(error_of(refused).rfind("failed to create browser page: ", 0), 0U) << error_of(refused);
  expect_nothing_left();
}

// Each waits out the whole port limit.
TEST_F(BrowserLaunchTest, APortFileThatNeverParsesEndsTheStartAfterTheLimit) {
  // Both are numbers outside 0 to 65535, for which parse_devtools_port returns nothing. The launch
  // does not report a bad file at once; it ends with the same error as a late port.
  for (const std::string text : {"-1", "70000"}) {
    EXPECT_EQ(error_of(create(text)), "browser runtime did not expose a DevTools port in time");
    expect_nothing_left();
  }
}

TEST_F(BrowserLaunchTest, RefusesTheFirstPageBeforeStartingAnything) {
  BrowserCreateSessionArgs args;
  args.url = "data:text/html,<p>hi</p>";
  EXPECT_EQ(error_of(create("1", args)), "unsupported browser url scheme: data");
  EXPECT_FALSE(fs::exists(args_file));
  expect_nothing_left();
}

TEST_F(BrowserLaunchTest, StartAndProfileFailuresLeaveNothingBehind) {
  // Written without the execute bit, so the file exists and is chosen, but starting it fails with
  // error 13. By then the profile has been made and has to be removed again.
  const auto not_executable = dir.write("not-executable", "#!/bin/sh\n");
  locator.chosen_path = not_executable.string();
  EXPECT_EQ(error_of(create("1")),
            fmt::format("failed to start browser runtime at {}: Permission denied (os error 13)",
                        not_executable.string()));
  expect_nothing_left();

  // A path below a regular file cannot be created, hence error 20. The browser path is still not
  // executable, so getting this error shows that the profile is made before the start is tried.
  locator.temp_dir = not_executable / "temp";
  EXPECT_EQ(error_of(create("1")),
            "failed to create browser profile dir: Not a directory (os error 20)");
}

TEST_F(BrowserLaunchTest, OnceTheAppQuitsSessionsAreStoppedAndLaterOnesRefused) {
  route_page({200, page_body("ws://127.0.0.1:9/devtools/page/A")});
  ASSERT_TRUE(create(std::to_string(port)).success);
  // Stops the running session and also marks the state as shut down. The page endpoint still
  // answers, so the refusal below can come only from the state.
  state.close_all();
  expect_nothing_left();
  EXPECT_EQ(error_of(create(std::to_string(port))), "browser runtime is shutting down");
  expect_nothing_left();
}

TEST(ChooseBrowserExecutable, TakesTheChosenPathThenTheFirstCandidateThatExists) {
  qv::testing::TempDir dir;
  const std::string chrome = dir.write("chrome").string();
  const std::string edge = dir.write("edge").string();
  const std::string missing = (dir / "missing").string();
  BrowserLocator locator{.chosen_path = missing,
                         .candidates = {missing, chrome, edge},
                         .edge_path = edge,
                         .temp_dir = dir.path()};
  // The chosen path does not exist, so it is passed over, as is the first candidate; chrome is the
  // next one that exists.
  EXPECT_EQ(choose_browser_executable(locator, false), chrome);
  // Asking for Edge puts edge_path ahead of chrome, although chrome comes first among the
  // candidates.
  EXPECT_EQ(choose_browser_executable(locator, true), edge);
  locator.chosen_path = edge;
  EXPECT_EQ(choose_browser_executable(locator, false), edge);
  // An empty chosen path counts as none.
  locator.chosen_path = "";
  EXPECT_EQ(choose_browser_executable(locator, false), chrome);
  locator.candidates = {missing};
  locator.edge_path = missing;
  // A path that does not exist is never returned as a last resort, even when Edge was asked for.
  EXPECT_EQ(choose_browser_executable(locator, true), std::nullopt);
}

TEST(BrowserCreateSession, OnlyTheExactNameEdgeIsAskedForAndNoBrowserTakesNoId) {
  qv::testing::TempDir dir;
  BrowserLocator locator{.chosen_path = std::nullopt,
                         .candidates = {(dir / "none").string()},
                         .edge_path = (dir / "none").string(),
                         .temp_dir = dir.path()};
  Runtime runtime;
  BrowserRuntimeState state;
  const auto client = http::make_client(runtime.blocking_executor());
  BrowserCreateSessionArgs args;
  // The capital letter matters: this is not taken as a request for Edge, so the general message
  // about Chrome and Chromium is expected.
  args.browser_type = "Edge";
  // Reading the counter also advances it. If before is 7, the next reading must be 8; a failed
  // launch that had taken an id would make it 9.
  const auto before = next_browser_id();
  const auto answer = testing::run(runtime, browser_create_session(state, locator, *client, args));
  EXPECT_EQ(error_of(answer),
            "No Chrome/Chromium browser runtime found. Install Chrome/Chromium or set "
            "QUORVANTEL_BROWSER_PATH.");
  EXPECT_EQ(next_browser_id(), before + 1);
}

TEST(ParseDevtoolsPort, ReadsTheFirstLineAsAPortNumber) {
  // Only the first line counts, so a leading line break leaves nothing to parse. Blanks around the
  // number and a single plus sign are accepted, while anything else beside the digits is refused.
  // 65535 and 65536 sit on either side of the 16-bit limit, and 0 passes as a number.
  const std::pair<std::string, std::optional<std::uint16_t>> cases[] = {
      {"9222\r\n/devtools/browser/abc", 9222},
      {"+9222", 9222},
      {"  9222  \n", 9222},
      {"65535", 65535},
      {"0", 0},
      {"-1", std::nullopt},
      {"70000", std::nullopt},
      {"65536", std::nullopt},
      {"+", std::nullopt},
      {"++9222", std::nullopt},
      {"92 22", std::nullopt},
      {"9222abc", std::nullopt},
      {"", std::nullopt},
      {"\n9222", std::nullopt},
  };
  for (const auto& [text, port] : cases) {
    EXPECT_EQ(parse_devtools_port(text), port) << text;
  }
}

}  // namespace
}  // namespace qv::browser
