/*
 * Checks which page addresses the browser commands accept, the error text for those they refuse,
 * and how an address is encoded for a query. The tests run tables of inputs and share no state;
 * checked() turns each validation result into plain text, so accepted and refused addresses fit in
 * one table. Protected files are tested against a real folder with symbolic links, because the
 * verdict depends on where a path leads and not only on its spelling.
 */
#include "browser/browser_url.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/temp_dir.h"

namespace qv::browser {
namespace {

// The check's answer: "ok" or the failure's text.
std::string checked(const std::string& url) {
  auto result = validate_browser_url(url);
  return result ? "ok" : result.error();
}

struct UrlCase {
  std::string url;
  std::string expected;
};

TEST(ValidateBrowserUrl, AcceptsTheFourSchemesAndRefusesOthersByTheSchemeTheBrowserWouldRead) {
  const UrlCase cases[] = {
      {"about:blank", "ok"},
      {"file:///tmp/a.html", "ok"},
      {"HTTP://X", "ok"},
      {"https://example.com:8443/path?q=1#top", "ok"},
      {"http://[::1]:3000/", "ok"},
      {"http://127.0.0.1/", "ok"},
      {"example", "invalid browser url: relative URL without a base"},
      {"", "invalid browser url: relative URL without a base"},
      {"/srv/page.html", "invalid browser url: relative URL without a base"},
      {"1http://example.com", "invalid browser url: relative URL without a base"},
      {"javascript:alert(1)", "unsupported browser url scheme: javascript"},
      // The browser drops outer blanks and control characters and ignores tabs and line breaks
      // inside, so these are javascript: addresses too.
      {" \x01JavaScript:alert(1)", "unsupported browser url scheme: javascript"},
      {"java\tscr\nipt:alert(1)", "unsupported browser url scheme: javascript"},
      {"data:text/html,<b>x</b>", "unsupported browser url scheme: data"},
      {"chrome://settings", "unsupported browser url scheme: chrome"},
      {"view-source:http://example.com", "unsupported browser url scheme: view-source"},
      {"http://", "invalid browser url: empty host"},
      {"https://user@/", "invalid browser url: empty host"},
      {"http://exa mple.com/", "invalid browser url: invalid domain character"},
      {"http://example.com:99999/", "invalid browser url: invalid port number"},
      {"http://example.com:8o/", "invalid browser url: invalid port number"},
      {"http://256.0.0.1/", "invalid browser url: invalid IPv4 address"},
      {"http://0x7f.1/", "ok"},
      {"http://[::g]/", "invalid browser url: invalid IPv6 address"},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(checked(url), expected) << url;
  }
}

TEST(ValidateBrowserUrl, RefusesFileAddressesOfProtectedFilesWhateverTheSpelling) {
  // Within qv::browser the name testing finds qv::testing before the global namespace of
  // GoogleTest. Including browser_test_support.h here would make it find qv::browser::testing
  // instead, which has no TempDir.
  testing::TempDir dir;
  dir.write("page.html", "<p>plain</p>");
  // Neither the link's name nor its ending gives anything away, so only following it to id_rsa
  // leads to a refusal.
  std::filesystem::create_symlink(dir.write("keys/id_rsa", "key"), dir / "innocent.html");
  dir.write(".ssh/notes.txt", "notes");
  // Here the link is a parent folder: docs/notes.txt is really .ssh/notes.txt.
  std::filesystem::create_directory_symlink(dir / ".ssh", dir / "docs");
  const std::string root = dir.path().string();

  // Several of these files, such as .env and server.pem, are never created, so the name alone must
  // be enough. The spellings reach it through an encoded dot, a parent step, a localhost host, a
  // single slash, a backslash, and a query with a fragment.
  const std::string protected_urls[] = {
      "file://" + root + "/.env",           "file://" + root + "/%2Eenv",
      "file://" + root + "/sub/../.env",    "file://localhost" + root + "/.env",
      "file:" + root + "/.env.local",       "file://" + root + "/.env?download=1#x",
      "FILE://" + root + "\\.env",          "file://" + root + "/innocent.html",
      "file://" + root + "/docs/notes.txt", "file://" + root + "/certs/server.pem",
  };
  for (const auto& url : protected_urls) {
    // The error repeats the address as it was given, not the path it resolves to.
    EXPECT_EQ(checked(url), "protected file url: " + url) << url;
  }
  EXPECT_EQ(checked("file://" + root + "/page.html"), "ok");
  // Existence is not part of the check; a missing page is left for the browser to report.
  EXPECT_EQ(checked("file://" + root + "/missing.html"), "ok");
}

TEST(FormUrlencode, KeepsTheUnreservedBytesAndEncodesEveryOtherOne) {
  // This is form encoding, not general percent-encoding: a blank becomes a plus sign, the asterisk
  // stays and the tilde is encoded. It works byte by byte with capital hex digits, so a two-byte
  // UTF-8 letter gives %C3%A9.
  const std::pair<std::string, std::string> cases[] = {
      {"about:blank", "about%3Ablank"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"a b", "a+b"},
      {"https://x.test/p?q=1&r=~", "https%3A%2F%2Fx.test%2Fp%3Fq%3D1%26r%3D%7E"},
      {"\xc3\xa9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(form_urlencode(text), encoded) << text;
  }
}

}  // namespace
}  // namespace qv::browser
