// The tab strip with the real engine: pages load into tabs, titles reach
// captions, and windows that pages open land in tabs as the strip's rules say.
#include "platform/webcontrol/WebKitControl.h"
#include "tabs/BrowserTabCtrl.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

class TabStripWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetWebControlFactory(platform::MakeWebKitControl);
    CBrowserTabCtrl::SetCommandLineAddress("");
    window_.set_default_size(900, 600);
    window_.add(strip_);
    window_.show_all();
    strip_.ResetTabs();  // the start tab shows about:blank
    // The pages open their windows as they load, without a click.
    AllowScriptWindows();
  }
  void TearDown() override { platform::SetWebControlFactory(previous_); }
  bool WaitCaption(int tab, const std::string& caption) {
    return test::PumpUntil([&] { return strip_.caption(tab) == caption; }, 20000);
  }

  test::ScopedStore store_;
  TestServer server_;
  platform::WebControlFactory previous_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
};

TEST_F(TabStripWebTest, AWindowOpenedByAPageLandsInANewBackgroundTab) {
  // The only tab opens the window, so no tab is blank; its view is also the
  // first of its process, the one new tabs are made to share it with.
  strip_.NavigateCurrentTab(server_.Url("/opener"));
  ASSERT_TRUE(test::PumpUntil([&] { return strip_.tab_count() == 2; }, 20000));
  // The popup's tab is right of the opener and in the background.
  EXPECT_EQ(strip_.current_tab(), 0);
  ASSERT_TRUE(WaitCaption(1, "    popup opener:true"));
  EXPECT_EQ(strip_.page(1)->GetLocationURL(), server_.Url("/popup"));
  EXPECT_EQ(strip_.page(1)->creation_caption(), "Looding...");
  // Another page's window also gets a tab of its own, right of its opener.
  strip_.AddTab("", server_.Url("/opener"), true);  // lands at 1, right of tab 0
  ASSERT_TRUE(test::PumpUntil([&] { return strip_.tab_count() == 4; }, 20000));
  EXPECT_EQ(strip_.current_tab(), 1);
  ASSERT_TRUE(WaitCaption(2, "    popup opener:true"));
}

TEST_F(TabStripWebTest, AWindowOpenedByAPageReusesABlankTab) {
  // A page without a title is captioned with its address.
  ASSERT_TRUE(WaitCaption(0, "    about:blank")) << "[" << strip_.caption(0) << "]";
  strip_.AddTab("", server_.Url("/opener"), true);
  // Tab 0 still shows about:blank and receives the window.
  ASSERT_TRUE(WaitCaption(0, "    popup opener:true"));
  EXPECT_EQ(strip_.tab_count(), 2);
  EXPECT_EQ(strip_.current_tab(), 0);
  EXPECT_EQ(strip_.page(0)->GetLocationURL(), server_.Url("/popup"));
}

}  // namespace
}  // namespace webtest
