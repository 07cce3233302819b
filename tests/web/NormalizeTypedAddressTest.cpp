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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NormalizeTypedAddress(c.typed), c.address) << '"' << c.typed << '"';
  }
}

}  // namespace
