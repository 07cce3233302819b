// The site an address belongs to, which decides the web processes it may
// share and what a popup permission is kept under.
#include "platform/webcontrol/Site.h"

#include <gtest/gtest.h>

namespace {

TEST(SiteTest, AnAddressBelongsToItsRegistrableDomain) {
  struct Case {
    const char* uri;
    const char* site;
    const char* permission_site;
  };
  const Case cases[] = {
      {"http://www.example.com/a?b#c", "example.com", "example.com"},
      {"https://news.example.co.uk/", "example.co.uk", "example.co.uk"},
      {"HTTPS://WWW.Example.COM/", "example.com", "example.com"},
      {"http://example.com./", "example.com", "example.com"},
      {"http://user:pw@shop.example.org:8080/x", "example.org", "example.org"},
      // Hosts without a registrable domain are a site of their own.
      {"http://127.0.0.1:8080/", "127.0.0.1", "127.0.0.1"},
      {"http://[::1]:80/", "::1", "::1"},
      {"http://localhost/", "localhost", "localhost"},
      {"http://intranet/", "intranet", "intranet"},
      // Addresses that are no site get a process of their own.
      {"about:blank", "", "about:"},
      {"file:///tmp/page.html", "", "file:"},
      {"data:text/html,<p>x", "", "data:"},
      {"ftp://example.com/", "", "ftp:"},
      {"", "", ""},
      {"not an address", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(platform::SiteOf(c.uri), c.site);
    EXPECT_EQ(platform::PermissionSiteOf(c.uri), c.permission_site);
  }
}

}  // namespace
