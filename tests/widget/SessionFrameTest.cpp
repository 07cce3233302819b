// The session in the main window: closed tabs open again at their place
// from Shift+Ctrl+T and from 文件 → 最近关闭的标签页, and the start-up choice
// "恢复上次的标签页" brings the last tabs back without asking.
#include "frame/MainFrame.h"
#include "res/resource.h"
#include "tabs/core/Session.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

class SessionFrameTest : public ::testing::Test {
 protected:
  void Open() {
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    test::Pump(30);
  }
  CTwoView& view() { return *frame_->GetTabView(); }
  CBrowserTabCtrl& strip() { return view().strip(); }
  std::vector<std::string> Tabs() {
    std::vector<std::string> out;
    for (int i = 0; i < strip().tab_count(); ++i) {
      CTab* tab = strip().model().tab(i);
      std::string name = tab->address() + (i == strip().current_tab() ? "*" : "");
      out.push_back(tab->loaded() ? name : "(" + name + ")");
    }
    return out;
  }
  std::vector<std::string> RecentItems() {
    std::vector<std::string> out;
    for (Gtk::MenuItem* item : frame_->recent_closed_items()) {
      if (!dynamic_cast<Gtk::SeparatorMenuItem*>(item)) out.push_back(test::MenuItemText(*item));
    }
    return out;
  }

  test::ScopedStore store_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(SessionFrameTest, ClosedTabsOpenAgainAtTheirPlaceFromTheKeyAndTheMenu) {
  Open();
  for (const char* a : {"http://a.test/", "http://b.test/", "http://c.test/"}) {
    strip().AddTab("", a, true);
  }
  EXPECT_FALSE(frame_->menus().Item(res::ID_FILE_REOPEN_TAB)->get_sensitive())
      << "nothing to open again yet";
  strip().model().set_context(0);  // the start tab, blank: not listed
  strip().CloseContextTab();
  strip().model().Select(1);  // b
  strip().CloseCurrentTab();
  ASSERT_EQ(Tabs(), (std::vector<std::string>{"http://a.test/*", "http://c.test/"}));
  EXPECT_EQ(RecentItems(), std::vector<std::string>{"http://b.test/"});
  EXPECT_TRUE(frame_->menus().Item(res::ID_FILE_REOPEN_TAB)->get_sensitive());

  // Shift+Ctrl+T: b comes back where it was, current.
  test::SendKey(*frame_, GDK_KEY_t, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"http://a.test/", "http://b.test/*", "http://c.test/"}));
  EXPECT_TRUE(RecentItems().empty());

  // The menu lists the closed tabs by title, else address, newest first;
  // an item opens its own tab again, wherever it is in the list.
  strip().model().Select(2);
  strip().CloseCurrentTab();  // c
  strip().model().Select(0);
  strip().CloseCurrentTab();  // a
  ASSERT_EQ(RecentItems(), (std::vector<std::string>{"http://a.test/", "http://c.test/"}));
  EXPECT_TRUE(frame_->OnCommand(res::ID_RECENT_CLOSED_FIRST + 1));
  ASSERT_TRUE(test::PumpUntil([&] { return strip().tab_count() == 2; }));
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"http://b.test/", "http://c.test/*"}));
  EXPECT_EQ(RecentItems(), std::vector<std::string>{"http://a.test/"});

  // The list outlives the window.
  frame_.reset();
  Open();
  EXPECT_EQ(RecentItems(), std::vector<std::string>{"http://a.test/"});
}

TEST_F(SessionFrameTest, TheStartUpChoiceRestoresTheLastTabsWithoutAnOffer) {
  Open();
  for (const char* a : {"http://a.test/", "http://b.test/", "http://c.test/"}) {
    strip().AddTab("", a, true);
  }
  strip().model().Select(2);
  frame_->OnCommand(res::ID_APP_EXIT);  // a normal exit keeps the tabs
  frame_.reset();

  // Without the choice the next start has only its start tab, and no offer:
  // the last run ended normally.
  Open();
  EXPECT_EQ(Tabs(), std::vector<std::string>{"about:blank*"});
  EXPECT_FALSE(view().restore_bar().get_visible());
  frame_->OnCommand(res::ID_APP_EXIT);
  frame_.reset();
  // That exit kept the start tab as the session; the tabs before come from
  // a store that holds them.
  session::Saved saved;
  saved.tabs = {{"http://a.test/", "A", "", 0, ""}, {"http://b.test/", "", "", 0, ""},
                {"http://c.test/", "", "", 0, ""}};
  saved.current = 1;
  ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
  ASSERT_EQ(settings::WriteOption(settings::key::kStartup, settings::OldNames(settings::key::kStartup),
                                  "3", "3"),
            0);
  Open();
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"(http://a.test/)", "http://b.test/*",
                                              "(http://c.test/)"}));
  EXPECT_EQ(strip().caption(0), "    A") << "an unloaded tab shows its stored title";
  EXPECT_FALSE(view().restore_bar().get_visible());
}

TEST_F(SessionFrameTest, AfterARunThatDidNotEndTheBarOffersItsTabs) {
  session::Saved saved;
  saved.tabs = {{"http://a.test/", "", "", 0, ""}, {"http://b.test/", "", "", 0, ""}};
  saved.current = 0;
  ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
  ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  Open();
  ASSERT_TRUE(view().restore_bar().get_visible());
  EXPECT_EQ(view().restore_bar().text(), "上次没有正常关闭。");
  EXPECT_EQ(Tabs(), std::vector<std::string>{"about:blank*"});
  view().restore_bar().button(0)->clicked();
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"http://a.test/*", "(http://b.test/)"}));
  EXPECT_FALSE(view().restore_bar().get_visible());
  EXPECT_TRUE(RecentItems().empty()) << "the replaced start tab is no closed tab";
}

// A former session as long as the tab limit comes back whole: the start tab
// gives its place to the last tab too, and no restored tab but the current
// one loads. Past the limit, the user is told how many were left out.
TEST_F(SessionFrameTest, ASessionAsLongAsTheLimitComesBackWhole) {
  auto write_session = [](int count) {
    session::Saved saved;
    for (int i = 0; i < count; ++i) saved.tabs.push_back({"http://t.test/" + std::to_string(i), "", "", 0, ""});
    saved.current = count - 1;
    ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
    ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  };
  auto loaded = [&] {
    int n = 0;
    for (int i = 0; i < strip().tab_count(); ++i) n += strip().model().tab(i)->loaded();
    return n;
  };
  test::BoxRecorder boxes;
  write_session(CTabStripModel::kMaxTabs);
  Open();
  view().restore_bar().button(0)->clicked();
  ASSERT_EQ(strip().tab_count(), CTabStripModel::kMaxTabs);
  EXPECT_EQ(strip().tab_address(0), "http://t.test/0");
  EXPECT_EQ(strip().tab_address(469), "http://t.test/469");
  EXPECT_EQ(strip().current_tab(), 469);
  EXPECT_EQ(loaded(), 1);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(RecentItems().empty()) << "the replaced start tab is no closed tab";
  frame_.reset();

  // With a tab of the user's open beside the start tab, the restored tabs
  // come after them, as many as the limit leaves room for.
  write_session(CTabStripModel::kMaxTabs);
  Open();
  strip().AddTab("", "http://mine.test/", true);
  view().restore_bar().button(0)->clicked();
  ASSERT_EQ(strip().tab_count(), CTabStripModel::kMaxTabs);
  EXPECT_EQ(strip().tab_address(1), "http://mine.test/");
  EXPECT_EQ(strip().tab_address(469), "http://t.test/467");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "你已经超过了列表界限了         .\n上次的标签页中有 2 个没有恢复.");
}

// At the limit a closed tab cannot open again; it stays in the list until
// there is room.
TEST_F(SessionFrameTest, AClosedTabStaysListedWhileTheStripIsFull) {
  Open();
  strip().AddTab("", "http://closed.test/", true);
  strip().CloseCurrentTab();
  while (strip().tab_count() < CTabStripModel::kMaxTabs) strip().AddTab("", "http://t.test/x", false);
  test::BoxRecorder boxes;
  test::SendKey(*frame_, GDK_KEY_t, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "你已经超过了列表界限了         .");
  EXPECT_EQ(RecentItems(), std::vector<std::string>{"http://closed.test/"});
  strip().model().Select(5);
  strip().CloseCurrentTab();
  test::SendKey(*frame_, GDK_KEY_t, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(strip().tab_count(), CTabStripModel::kMaxTabs);
  EXPECT_EQ(strip().tab_address(strip().current_tab()), "http://t.test/x")
      << "the last closed tab opens first";
  EXPECT_EQ(RecentItems(), std::vector<std::string>{"http://closed.test/"});
}

// The offered tabs stay in the store until the offer is answered: a run
// that ends badly again first offers them once more. Tabs of the user's own,
// or closing the bar, answer it.
TEST_F(SessionFrameTest, TheOfferedTabsAreKeptUntilTheOfferIsAnswered) {
  session::Saved saved;
  saved.tabs = {{"http://a.test/", "", "", 0, ""}, {"http://b.test/", "", "", 0, ""}};
  saved.current = 1;
  ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
  ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  auto kept = [] {
    std::vector<std::string> out;
    for (const CTab::Snapshot& tab : session::ReadSaved(platform::Store()).tabs) out.push_back(tab.address);
    return out;
  };
  auto crash = [&] {
    frame_.reset();
    ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  };
  const std::vector<std::string> offered = {"http://a.test/", "http://b.test/"};
  Open();
  view().session().Flush();
  EXPECT_EQ(kept(), offered);
  crash();
  Open();
  ASSERT_TRUE(view().restore_bar().get_visible()) << "offered once more";
  view().session().Flush();
  EXPECT_EQ(kept(), offered);

  // A tab of the user's: from now on this run's tabs are kept.
  strip().AddTab("", "http://mine.test/", true);
  view().session().Flush();
  EXPECT_EQ(kept(), (std::vector<std::string>{"about:blank", "http://mine.test/"}));
  frame_.reset();

  // Closing the bar declines the offer at once.
  ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
  ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  Open();
  view().session().Flush();
  EXPECT_EQ(kept(), offered);
  view().restore_bar().response(Gtk::RESPONSE_CLOSE);
  EXPECT_FALSE(view().restore_bar().get_visible());
  EXPECT_EQ(kept(), std::vector<std::string>{"about:blank"});

  // Restoring brings them back and keeps them, now as this run's tabs.
  ASSERT_EQ(session::Write(platform::Store(), saved, {}), 0);
  ASSERT_EQ(session::SetRunning(platform::Store(), true), 0);
  crash();
  Open();
  view().restore_bar().button(0)->clicked();
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"(http://a.test/)", "http://b.test/*"}));
  view().session().Flush();
  EXPECT_EQ(kept(), offered);
}

}  // namespace
