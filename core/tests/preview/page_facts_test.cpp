/*
 * Table-driven checks of the text rules that turn raw output into what the user sees: titles and
 * framework markers from a page, a server name from a process, a command from lsof's listing and a
 * public address from the tunnel client's log. The functions take plain strings, so no server or
 * process is needed. Where nothing can be found the result is an empty optional, and the nullopt
 * rows fix which near misses count as nothing.
 */
#include "preview/page_facts.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "preview/tunnel_url.h"

namespace qv::preview {
namespace {

using Maybe = std::optional<std::string>;

TEST(PageFacts, TitleOfThePage) {
  // An empty title, or one with markup inside, is passed over and the search goes on to the next.
  // The text comes back untrimmed, as cleaning is a separate step.
  const std::pair<std::string, Maybe> cases[] = {
      {"<html><title>Shop</title>", "Shop"},
      {"<TITLE lang=en>Shop</Title>", "Shop"},
      {"<title>\n line one\n line two </title>", "\n line one\n line two "},
      {"<title></title><title>Second</title>", "Second"},
      {"<title>a <b>bold</b> title</title><title>Next</title>", "Next"},
      {"<titles>x</titles>", std::nullopt},
      {"<title>never closed", std::nullopt},
      {"no title at all", std::nullopt},
  };
  for (const auto& [page, title] : cases) {
    EXPECT_EQ(find_page_title(page), title) << page;
  }
}

TEST(PageFacts, CleanTitle) {
  // Suffixes are removed repeatedly: "A - Vite App - Vite App | Vite" ends as "A". Entities such
  // as &amp; stay encoded.
  const std::pair<std::string, Maybe> cases[] = {
      {"  My App - Vite App \n", "My App"},
      {"Docs | Vite", "Docs"},
      {"A - Vite App - Vite App | Vite", "A"},
      {"   ", std::nullopt},
      {" - Vite App", "- Vite App"},  // trimmed first, so no suffix is left to remove
      {"x - Vite App", "x"},
      {"Tom &amp; Jerry", "Tom &amp; Jerry"},
  };
  for (const auto& [raw, title] : cases) {
    EXPECT_EQ(clean_page_title(raw), title) << raw;
  }
}

TEST(PageFacts, FrameworkMarkersInTableOrder) {
  // The first row holds both a React and a Next.js marker. Next.js must win, because its pages
  // carry React's markers too. Case matters: "powered by django" matches, a capitalised "Django"
  // alone does not.
  const std::pair<std::string, Maybe> cases[] = {
      {"<div data-reactroot></div><script id=__NEXT_DATA__>", "Next.js"},
      {"window.__NUXT__={}", "Nuxt"},
      {"<app-root ng-version=\"17\">", "Angular"},
      {"__REACT_DEVTOOLS_GLOBAL_HOOK__", "React"},
      {"<div data-v-1234>", "Vue"},
      {"<script src=\"/@vite/client\">", "Vite"},
      {"csrfmiddlewaretoken", "Django"},
      {"powered by django", "Django"},
      {"Django only in capitals", std::nullopt},
      {"Werkzeug/2.0", "Flask"},
      {"FastAPI docs", "FastAPI"},
      {"Laravel", "Laravel"},
      {"plain page", std::nullopt},
  };
  for (const auto& [page, framework] : cases) {
    EXPECT_EQ(detect_framework(page), framework) << page;
  }
}

TEST(PageFacts, ServerNamesAndIgnoredProcesses) {
  // lsof shortens command names to nine characters by default, hence "com.docke". Unknown names
  // are used as they are.
  const std::pair<const char*, const char*> names[] = {
      {"node", "Node.js server"}, {"python", "Python server"},       {"python3", "Python server"},
      {"go", "Go server"},        {"com.docke", "com.docke server"}, {"", " server"},
  };
  for (const auto& [process, name] : names) {
    EXPECT_EQ(process_server_name(process), name) << process;
  }
  EXPECT_TRUE(is_ignored_process("launchd"));
  EXPECT_TRUE(is_ignored_process("mdnsresponde"));
  // The caller must pass a lower-case name. first_listening_command already returns one, as its
  // "Python" row below shows.
  EXPECT_FALSE(is_ignored_process("Launchd")) << "names are compared after lower-casing";
  EXPECT_FALSE(is_ignored_process("node"));
}

TEST(PageFacts, FirstListenerOfLsof) {
  const std::string header = "COMMAND   PID USER   FD   TYPE DEVICE SIZE/OFF NODE NAME\n";
  // The first line is taken as the header whatever it holds, so a lone "node 1 me 3u" yields
  // nothing. Blank lines are skipped, and the first remaining line gives the name.
  const std::pair<std::string, Maybe> cases[] = {
      {header + "Python  4242 me 3u IPv4 0x1 0t0 TCP 127.0.0.1:8000 (LISTEN)\n", "python"},
      {header + "node 1 me 3u IPv4\r\njava 2 me 3u IPv4\n", "node"},
      {header + "\n   \ncom.docke 7 me\n", "com.docke"},
      {header, std::nullopt},
      {"node 1 me 3u", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [output, name] : cases) {
    EXPECT_EQ(first_listening_command(output), name) << output;
  }
}

TEST(TunnelUrl, AddressInTheClientsOutput) {
  // Only the scheme and host are kept, so a path or query is dropped. The api host is the
  // service's own and is skipped, but the search continues behind it. A host needs a non-empty,
  // lower-case label and https.
  const std::pair<std::string, Maybe> cases[] = {
      {"|  https://calm-river-42.trycloudflare.com                 |",
       "https://calm-river-42.trycloudflare.com"},
      {"2026-01-01T00:00:00Z INF https://a.trycloudflare.com/path?x=1",
       "https://a.trycloudflare.com"},
      {"ERR failed to request quick Tunnel: Post \"https://api.trycloudflare.com/tunnel\": EOF",
       std::nullopt},
      {"https://api.trycloudflare.com then https://real-one.trycloudflare.com",
       "https://real-one.trycloudflare.com"},
      {"https://Upper.trycloudflare.com", std::nullopt},
      {"https://x.trycloudflare.org", std::nullopt},
      {"http://plain.trycloudflare.com", std::nullopt},
      {"https://.trycloudflare.com", std::nullopt},
  };
  for (const auto& [line, url] : cases) {
    EXPECT_EQ(find_tunnel_url(line), url) << line;
  }
}

}  // namespace
}  // namespace qv::preview
