// The zoom kept for a site, as the real engine shows it: a page of the site
// that loads takes the level, in any view, and a page of another site its
// actual size.
#include "history/History.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

class ZoomWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = history::InstallHistory(history::HistoryStore::Open(":memory:"));
    platform::WebControl::SetZoomSource(&history::ZoomFor);
  }
  void TearDown() override {
    platform::WebControl::SetZoomSource(nullptr);
    history::InstallHistory(std::move(previous_));
  }
  // The width of the page's viewport in its own pixels: smaller as it
  // is zoomed in.
  static int InnerWidth(Page& page) { return std::stoi(Eval(page.view(), "String(innerWidth)")); }

  TestServer server_;
  std::unique_ptr<history::HistoryStore> previous_;
};

TEST_F(ZoomWebTest, ASitesLevelReachesItsPagesAsTheyLoadAndNoOtherSite) {
  Page page;
  ASSERT_TRUE(page.Load(server_.Url("/title/One"), "One"));
  const int actual_width = InnerWidth(page);
  EXPECT_DOUBLE_EQ(page.control().ZoomLevel(), 1.0);

  // The level kept for the site, as the zoom command keeps it.
  history::SetZoomFor(server_.Url("/title/One"), 1.5);
  ASSERT_TRUE(page.Load(server_.Url("/title/Two"), "Two"));
  EXPECT_DOUBLE_EQ(page.control().ZoomLevel(), 1.5);
  EXPECT_NEAR(InnerWidth(page), actual_width / 1.5, 2);

  // Another site in the same view: its actual size.
  ASSERT_TRUE(page.Load(server_.OtherSiteUrl("/title/Three"), "Three"));
  EXPECT_DOUBLE_EQ(page.control().ZoomLevel(), 1.0);
  EXPECT_EQ(InnerWidth(page), actual_width);

  // Back on the site, and in a view of its own.
  ASSERT_TRUE(page.Load(server_.Url("/title/Four"), "Four"));
  EXPECT_DOUBLE_EQ(page.control().ZoomLevel(), 1.5);
  Page other;
  ASSERT_TRUE(other.Load(server_.Url("/title/Five"), "Five"));
  EXPECT_DOUBLE_EQ(other.control().ZoomLevel(), 1.5);
}

}  // namespace
}  // namespace webtest
