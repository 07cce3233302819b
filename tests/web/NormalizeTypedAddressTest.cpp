// What Navigate makes of a typed address.
#include <gtest/gtest.h>

#include "platform/webcontrol/WebControl.h"

namespace {

TEST(NormalizeTypedAddressTest, TypedTextBecomesAnAddress) {
  struct Case {
    const char* typed;
    const char* address;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n ", ""},
      {"example.test", "http://example.test"},
      {"  example.test/a b \r\n", "http://example.test/a b"},
      {"exam\r\nple.test", "http://example.test"},
      {"https://example.test/", "https://example.test/"},
      {"about:blank", "about:blank"},
      {"mailto:someone@example.test", "mailto:someone@example.test"},
      {"view-source:x", "view-source:x"},
      // A host and a port, not a scheme.
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"LOCALHOST:8080", "http://LOCALHOST:8080"},
      {"intranet:80", "http://intranet:80"},
      {"intranet:8080?q=1", "http://intranet:8080?q=1"},
      {"example.test:80", "http://example.test:80"},
      {"127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
      {"www.example.test/a:b", "http://www.example.test/a:b"},
      // Local paths, escaped so the whole name stays a path.
      {"/home/user/page.htm", "file:///home/user/page.htm"},
      {"/tmp/a b#c.htm", "file:///tmp/a%20b%23c.htm"},
      // Words where a host name would stand are a search.
      {"hello world", "https://duckduckgo.com/?q=hello%20world"},
      {" what is 2.5/3 ", "https://duckduckgo.com/?q=what%20is%202.5%2F3"},
      {"中文 搜索", "https://duckduckgo.com/?q=%E4%B8%AD%E6%96%87%20%E6%90%9C%E7%B4%A2"},
      // Bytes that are not UTF-8 (a command-line argument, a damaged store)
      // are escaped; the engine would open nothing at all.
      {"http://a.test/?q=a\xff" "b", "http://a.test/?q=a%FFb"},
      {"a.test/\xfe\xfd", "http://a.test/%FE%FD"},
      {"http://a.test/中\xe4\xb8", "http://a.test/中%E4%B8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NormalizeTypedAddress(c.typed), c.address) << '"' << c.typed << '"';
  }
}

TEST(NormalizeTypedAddressTest, TheSearchPageTakesTheWordsWhereItSays) {
  struct Case {
    const char* page;
    const char* address;
  };
  const Case cases[] = {
      {"https://search.test/", "https://search.test/?q=a%26b%20c"},
      {"https://search.test/find?lang=en", "https://search.test/find?lang=en&q=a%26b%20c"},
      {"https://search.test/?query=%s&x=1", "https://search.test/?query=a%26b%20c&x=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SearchAddress(c.page, "a&b c"), c.address) << c.page;
}

}  // namespace
