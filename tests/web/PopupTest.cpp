// Windows a page opens without a click of the user's are blocked and counted
// in a bar over the page; its button lets the site open windows from then on
// and opens the ones blocked. Windows opened from a click open as before.
#include "platform/webcontrol/WebControlSettings.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::WebControlSettings;

class PopupTest : public ::testing::Test {
 protected:
  // Every window the page is given lands in a page of its own.
  void OpenWindowsOf(Page& page) {
    page.on_new_window = [&]() -> platform::WebControl* {
      opened_.push_back(std::make_unique<Page>(page.control().CreateRelated()));
      return &opened_.back()->control();
    };
  }

  test::ScopedStore store_;
  TestServer server_;
  std::vector<std::unique_ptr<Page>> opened_;
};

TEST_F(PopupTest, WindowsOpenedWithoutAClickAreBlockedAndCountedUntilThePageIsLeft) {
  Page page;
  OpenWindowsOf(page);
  ASSERT_TRUE(page.Load(server_.Url("/popups/3"), "opened:0"));
  platform::PageBar* bar = ShownBar(page, "popup-bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), "已阻止 3 个弹出窗口");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(server_.Hits("/popup"), 0);

  // Another page of the tab takes the bar away and counts afresh.
  ASSERT_TRUE(page.Load(server_.Url("/title/Next"), "Next"));
  EXPECT_EQ(ShownBar(page, "popup-bar"), nullptr);
  ASSERT_TRUE(page.Load(server_.Url("/popups/1"), "opened:0"));
  ASSERT_NE(ShownBar(page, "popup-bar"), nullptr);
  EXPECT_EQ(ShownBar(page, "popup-bar")->text(), "已阻止 1 个弹出窗口");
  EXPECT_FALSE(WebControlSettings::PopupsAllowed("127.0.0.1"));
}

TEST_F(PopupTest, AWindowOpenedFromAClickStillOpens) {
  Page page;
  OpenWindowsOf(page);
  ASSERT_TRUE(page.Load(server_.Url("/click-opener"), "click-opener"));
  test::Pump(100);
  Click(page.view(), 200, 150);
  ASSERT_TRUE(test::PumpUntil([&] { return !opened_.empty(); }));
  ASSERT_TRUE(opened_[0]->WaitTitle("popup opener:true"));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(ShownBar(page, "popup-bar"), nullptr);
}

// A click is one window, as in other browsers: a page that opens a run of
// them from one click gets the first, and the others are blocked.
TEST_F(PopupTest, OneClickOpensOneWindowAndTheOthersOfItAreBlocked) {
  Page page;
  OpenWindowsOf(page);
  ASSERT_TRUE(page.Load(server_.Url("/click-opens-five"), "click-opens-five"));
  test::Pump(100);
  Click(page.view(), 200, 150);
  auto blocked = [&](const char* text) {
    return test::PumpUntil([&] {
      platform::PageBar* bar = ShownBar(page, "popup-bar");
      return bar && bar->text() == text;
    });
  };
  ASSERT_TRUE(blocked("已阻止 4 个弹出窗口"));
  ASSERT_EQ(opened_.size(), 1u);
  ASSERT_TRUE(opened_[0]->WaitTitle("popup opener:true"));
  EXPECT_EQ(opened_[0]->control().LocationURL(), server_.Url("/popup?0"));

  // The next click is a window of its own again.
  Click(page.view(), 200, 150);
  ASSERT_TRUE(blocked("已阻止 8 个弹出窗口"));
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(PopupTest, AllowingTheSiteOpensTheBlockedWindowsAndLetsItOpenMore) {
  Page page;
  OpenWindowsOf(page);
  ASSERT_TRUE(page.Load(server_.Url("/popups/2"), "opened:0"));
  platform::PageBar* bar = ShownBar(page, "popup-bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->button(0)->get_label(), "允许此网站的弹出窗口");
  bar->button(0)->clicked();

  // The blocked windows open in order, and the bar goes.
  ASSERT_EQ(opened_.size(), 2u);
  for (size_t i = 0; i < opened_.size(); ++i) {
    ASSERT_TRUE(opened_[i]->WaitTitle("popup opener:false"));
    EXPECT_EQ(opened_[i]->control().LocationURL(), server_.Url("/popup?" + std::to_string(i)));
  }
  EXPECT_EQ(ShownBar(page, "popup-bar"), nullptr);
  EXPECT_TRUE(WebControlSettings::PopupsAllowed("127.0.0.1"));

  // From now on the site's pages open their windows at once; another
  // site's are still blocked.
  opened_.clear();
  ASSERT_TRUE(page.Load(server_.Url("/popups/1"), "opened:1"));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(ShownBar(page, "popup-bar"), nullptr);
  Page other;
  ASSERT_TRUE(other.Load(server_.OtherSiteUrl("/popups/1"), "opened:0"));
  EXPECT_NE(ShownBar(other, "popup-bar"), nullptr);
}

}  // namespace
}  // namespace webtest
