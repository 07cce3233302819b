// The tab strip with the real engine: pages load into tabs, titles reach
// captions, and windows that pages open land in tabs as the strip's rules say.
#include <chrono>

#include "platform/webcontrol/WebEngine.h"
#include "platform/webcontrol/WebKitControl.h"
#include "tabs/BrowserTabCtrl.h"
#include "tabs/MainLoopTimer.h"
#include "tabs/DragTargets.h"
#include "settings/SettingsStore.h"
#include "tabs/core/SessionKeeper.h"
#include "tests/fakes/FakeMemoryMonitor.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"
#include "tests/widget/DragTest.h"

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
  // Tab 1 goes from "First" to "Second", so it has a page to go back to;
  // tab 2, "Other", is opened after it and is current.
  void OpenFirstSecondThenOther() {
    strip_.AddTab("", server_.Url("/title/First"), true);
    ASSERT_TRUE(WaitCaption(1, "    First"));
    strip_.NavigateCurrentTab(server_.Url("/title/Second"));
    ASSERT_TRUE(WaitCaption(1, "    Second"));
    strip_.AddTab("", server_.Url("/title/Other"), true);
    ASSERT_TRUE(WaitCaption(2, "    Other"));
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

TEST_F(TabStripWebTest, TheKeysFollowFromAHiddenOrClosedPageToTheShownOne) {
  strip_.AddTab("", server_.Url("/title/First"), true);
  ASSERT_TRUE(WaitCaption(1, "    First"));
  strip_.AddTab("", server_.Url("/title/Other"), true);
  ASSERT_TRUE(WaitCaption(2, "    Other"));
  // Whether the keys are in the page of a tab.
  auto in_page = [&](int tab) {
    Gtk::Widget* focus = window_.get_focus();
    return focus && focus->is_ancestor(*strip_.page(tab));
  };
  // The keys are in the page of the current tab, as after a click in it.
  strip_.page(2)->child_focus(Gtk::DIR_TAB_FORWARD);
  ASSERT_TRUE(test::PumpUntil([&] { return in_page(2); }));
  // Ctrl+Tab and Ctrl+Shift+Tab: the page shown next has them.
  strip_.SelectPreviousTab();
  EXPECT_TRUE(test::PumpUntil([&] { return in_page(1); }));
  strip_.SelectNextTab();
  EXPECT_TRUE(test::PumpUntil([&] { return in_page(2); }));
  // Ctrl+W: the left neighbour, now shown, has them.
  strip_.CloseCurrentTab();
  ASSERT_EQ(strip_.current_tab(), 1);
  EXPECT_TRUE(test::PumpUntil([&] { return in_page(1); }));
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

// The web view of a tab, once its page has loaded.
GtkWidget* WebViewIn(Gtk::Widget& widget) {
  if (WEBKIT_IS_WEB_VIEW(widget.gobj())) return GTK_WIDGET(widget.gobj());
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  for (Gtk::Widget* child : container->get_children()) {
    if (GtkWidget* view = WebViewIn(*child)) return view;
  }
  return nullptr;
}

// Whether the page is a place to drop: the toolkit gives a drag only to
// drop sites, and passes it to the widgets around a page that is none.
bool TakesMotion(GtkWidget* site, test::Drag& drag) {
  if (!gtk_drag_dest_get_target_list(site)) return false;
  gboolean taken = FALSE;
  g_signal_emit_by_name(site, "drag-motion", drag.context(), 20, 20, GDK_CURRENT_TIME, &taken);
  return taken;
}

TEST_F(TabStripWebTest, ThePagesLetTheProgramsOwnDragsPassToTheTabRowAndTakeOthers) {
  ASSERT_TRUE(WaitCaption(0, "    about:blank"));
  GtkWidget* view = WebViewIn(*strip_.page(0));
  ASSERT_NE(view, nullptr);
  // A drag the engine cannot read would wait over the page for an answer
  // that never comes; the page lets it through while it lasts.
  Gtk::Label source("source");
  window_.remove();
  Gtk::Box box;
  box.pack_start(source, false, false);
  box.pack_start(strip_, true, true);
  window_.add(box);
  window_.show_all();
  test::Pump();
  {
    test::Drag group(source, drag::kGroupTarget, GDK_ACTION_COPY);
    EXPECT_FALSE(TakesMotion(view, group));
  }
  // Other drags still go to the page, also once one of ours has ended.
  test::Drag other(source, "application/x-other", GDK_ACTION_COPY);
  EXPECT_TRUE(TakesMotion(view, other));
}

TEST_F(TabStripWebTest, ATabOpenedOnAScriptAddressIsCaptionedWithIt) {
  // Nothing loads for a script address, so no title would ever replace the
  // loading caption.
  strip_.AddTab("", "javascript:void(0)", true);
  ASSERT_TRUE(WaitCaption(1, "    javascript:void(0)")) << "[" << strip_.caption(1) << "]";
  // A page that has loaded runs the script and keeps its own title.
  strip_.AddTab("", server_.Url("/title/Kept"), true);
  ASSERT_TRUE(WaitCaption(2, "    Kept"));
  strip_.NavigateCurrentTab("javascript:void(0)");
  strip_.AddTab("", server_.Url("/title/Later"), true);
  ASSERT_TRUE(WaitCaption(3, "    Later"));
  EXPECT_EQ(strip_.caption(2), "    Kept");
  EXPECT_EQ(strip_.caption(1), "    javascript:void(0)");
}

TEST_F(TabStripWebTest, AClosedTabReopensAtItsPlaceWithItsBackHistory) {
  CSessionKeeper keeper(
      strip_.model(), std::make_unique<CMainLoopTimer>(),
      [](const session::Saved&, const std::deque<session::ClosedTab>&) { return true; });
  keeper.Start({});
  ASSERT_NO_FATAL_FAILURE(OpenFirstSecondThenOther());

  strip_.model().set_context(1);
  strip_.CloseContextTab();
  ASSERT_EQ(strip_.tab_count(), 2);
  ASSERT_EQ(keeper.closed().size(), 1u);
  EXPECT_FALSE(keeper.closed().front().tab.history.empty()) << "the engine gave its history";

  session::ClosedTab closed;
  ASSERT_TRUE(keeper.TakeClosed(0, &closed));
  ASSERT_EQ(strip_.ReopenTab(closed), 1);
  EXPECT_EQ(strip_.current_tab(), 1);
  ASSERT_TRUE(WaitCaption(1, "    Second"));
  EXPECT_EQ(strip_.page(1)->GetLocationURL(), server_.Url("/title/Second"));
  EXPECT_EQ(strip_.caption(2), "    Other");
  // Back goes to the page the tab showed before.
  strip_.Exec(CBrowserTabCtrl::PageTarget::kCurrent, platform::PageCommand::kBack);
  ASSERT_TRUE(WaitCaption(1, "    First"));
  EXPECT_EQ(strip_.page(1)->GetLocationURL(), server_.Url("/title/First"));
}

TEST_F(TabStripWebTest, ATabUnloadedUnderMemoryPressureGoesBackToItsEarlierPageWhenShown) {
  using namespace std::chrono_literals;
  auto now = std::chrono::steady_clock::now();
  strip_.model().SetClock([&] { return now; });
  const char* key = settings::key::kUnloadHidden;
  settings::WriteOption(key, settings::OldNames(key), "1", "1");
  auto monitor = test::MakeFakeMemoryMonitor();
  strip_.WatchMemory(monitor.get());
  ASSERT_NO_FATAL_FAILURE(OpenFirstSecondThenOther());
  ASSERT_TRUE(test::PumpUntil([&] { return !strip_.page(1)->IsBusy(); }, 20000));

  now += 30min;
  test::WarnOfMemory(monitor.get(), 100);
  ASSERT_EQ(strip_.page(1), nullptr);
  EXPECT_EQ(strip_.caption(1), "    Second");
  EXPECT_EQ(strip_.tab_address(1), server_.Url("/title/Second"));
  int second_hits = server_.Hits("/title/Second");

  strip_.SelectPreviousTab();
  ASSERT_NE(strip_.page(1), nullptr);
  ASSERT_TRUE(test::PumpUntil(
      [&] { return strip_.page(1)->GetLocationURL() == server_.Url("/title/Second"); }, 20000));
  ASSERT_TRUE(test::PumpUntil([&] { return server_.Hits("/title/Second") > second_hits; }, 20000))
      << "the page loaded again";
  // Back goes to the page the tab showed before it was unloaded.
  strip_.Exec(CBrowserTabCtrl::PageTarget::kCurrent, platform::PageCommand::kBack);
  ASSERT_TRUE(WaitCaption(1, "    First"));
  EXPECT_EQ(strip_.page(1)->GetLocationURL(), server_.Url("/title/First"));
}

TEST_F(TabStripWebTest, PagesAskedForWhileTheEngineIsHeldLoadWhenItIsReleased) {
  struct Hold {
    Hold() { platform::WebEngine::Hold(); }
    ~Hold() { platform::WebEngine::Release(); }
  } hold;
  strip_.AddTab("", server_.Url("/title/Early"), true);
  strip_.AddTab("", server_.Url("/title/Replaced"), true);
  strip_.NavigateCurrentTab(server_.Url("/title/Late"));
  test::Pump(300);
  EXPECT_EQ(server_.Hits("/title/Early"), 0);
  EXPECT_EQ(strip_.caption(1), CTabStripModel::kLoadingCaption);
  platform::WebEngine::Release();
  ASSERT_TRUE(WaitCaption(1, "    Early"));
  ASSERT_TRUE(WaitCaption(2, "    Late"));
  EXPECT_EQ(server_.Hits("/title/Replaced"), 0) << "only a tab's last request counts";
}

// What the frame is told for the address boxes and the progress bar.
class TabStripReportTest : public TabStripWebTest {
 protected:
  void SetUp() override {
    TabStripWebTest::SetUp();
    strip_.signal_address_report().connect(
        [this](const std::string& a) { addresses_.push_back(a); });
    strip_.signal_progress_report().connect(
        [this](long p, long m) { progress_.emplace_back(p, m); });
  }
  bool Idle() { return !strip_.page(strip_.current_tab())->IsBusy(); }

  std::vector<std::string> addresses_;
  std::vector<std::pair<long, long>> progress_;
};

TEST_F(TabStripReportTest, AfterADownloadTheAddressBoxesShowThePageAgain) {
  int dialogs = 0;
  Responder cancel([&](Gtk::Dialog& d) {
    ++dialogs;
    d.response(Gtk::RESPONSE_CANCEL);
  });
  const std::string page = server_.Url("/title/Before");
  strip_.NavigateCurrentTab(page);
  ASSERT_TRUE(WaitCaption(0, "    Before"));
  strip_.NavigateCurrentTab(server_.Url("/download/data.bin"));
  ASSERT_TRUE(test::PumpUntil([&] { return dialogs == 1; }, 20000));
  ASSERT_TRUE(test::PumpUntil([&] { return Idle() && addresses_.back() == page; }, 20000))
      << "last address shown: " << addresses_.back();
  EXPECT_EQ(strip_.page(0)->GetLocationURL(), page);

  // The next navigation is the first of its burst again: its address shows
  // as soon as it starts.
  strip_.NavigateCurrentTab(server_.Url("/slow"));
  ASSERT_TRUE(test::PumpUntil([&] { return server_.held() == 1; }, 20000));
  EXPECT_EQ(addresses_.back(), server_.Url("/slow"));
  strip_.page(0)->Stop();
}

TEST_F(TabStripReportTest, AfterAStopTheProgressBarIsEmpty) {
  strip_.NavigateCurrentTab(server_.Url("/slow"));
  ASSERT_TRUE(test::PumpUntil([&] { return server_.held() == 1; }, 20000));
  ASSERT_TRUE(test::PumpUntil([&] { return !progress_.empty() && progress_.back().first > 0; }));
  strip_.page(0)->Stop();
  ASSERT_TRUE(test::PumpUntil([&] { return Idle(); }, 20000));
  // The engine sets its estimate to complete after the load has ended; what
  // it reports then must not fill the bar.
  auto* control = dynamic_cast<platform::WebKitControl*>(strip_.page(0)->browser().control());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(test::PumpUntil(
      [&] { return webkit_web_view_get_estimated_load_progress(control->web_view()) >= 1.0; }));
  test::Pump();
  EXPECT_LT(progress_.back().first, progress_.back().second);
  EXPECT_EQ(progress_.back().first, 0);
}

}  // namespace
}  // namespace webtest
