/*
 * Drives a tab strip in a window of its own against fake web controls and checks the tabs' order,
 * the current tab, the captions and what the strip reports to its owner. The fixture records the
 * strip's signals in lists. Open and Select bring the strip to a known state and clear the text
 * reports; a test then calls the strip or fires an event on a page's fake control and compares
 * lists, model and widgets. Work that the strip leaves for a timer or the idle loop needs the main
 * loop, so those tests pump before they look.
 */
#include "tabs/BrowserTabCtrl.h"

#include <functional>

#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;
namespace key = settings::key;

// An empty `data` stands for the token itself, so an option that is just a choice needs one
// argument. The caption width needs both: Set(key::kLimit, "1", "10") chooses token 1 and stores
// 10 as its data.
void Set(const char* option_key, const std::string& token, const std::string& data = "") {
  settings::WriteOption(option_key, settings::OldNames(option_key), token,
                        data.empty() ? token : data);
}

// The page must exist: a tab that has not loaded yet has a null page and has to be shown first.
// The cast gives null if the control is not the fake one.
FakeWebControl* Fake(CBrowserPageDlg* page) {
  return dynamic_cast<FakeWebControl*>(page->browser().control());
}

// A strip in a window of its own, with what it reported.
class TabStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address is static and outlives a strip, so it is cleared here and again in TearDown;
    // otherwise one test's command line would choose the next test's start tab.
    CBrowserTabCtrl::SetCommandLineAddress("");
    window_.set_default_size(800, 600);
    window_.add(strip_);
    // Address and progress reports go into one list as text, so that a test can compare their
    // order with each other. Busy reports and commands have lists of their own.
    strip_.signal_address_report().connect(
        [this](const std::string& a) { reports_.push_back("address " + a); });
    strip_.signal_progress_report().connect([this](long p, long m) {
      reports_.push_back("progress " + std::to_string(p) + "/" + std::to_string(m));
    });
    strip_.signal_busy_report().connect([this](bool b) { busy_.push_back(b); });
    strip_.signal_command().connect([this](int id) { commands_.push_back(id); });
    window_.show_all();
  }
  void TearDown() override { CBrowserTabCtrl::SetCommandLineAddress(""); }

  // The start tab and then tabs on "http://t.test/1" ... up to `count` tabs.
  void Open(int count) {
    strip_.ResetTabs();
    for (int i = 1; i < count; ++i) strip_.AddTab("", "http://t.test/" + std::to_string(i), true);
    test::Pump(30);
    reports_.clear();
  }
  // Makes tab `index` current as the strip's own operations do.
  void Select(int index) {
    while (strip_.current_tab() != index) strip_.SelectNextTab();
    // Each step on the way reports too, and those reports are dropped. The loop steps forward and
    // goes round from the last tab to the first: after Open(5), Select(1) goes from 4 to 0 to 1.
    // An index outside the strip would never be reached.
    reports_.clear();
  }
  std::vector<std::string> Addresses() {
    std::vector<std::string> out;
    for (int i = 0; i < strip_.tab_count(); ++i) out.push_back(strip_.tab_address(i));
    return out;
  }
  // The strip's own widgets agree with its model: each notebook page holds
  // its tab's page (once loaded) under its tab's face, and the current tab
  // is the one shown.
  void ExpectConsistent() {
    // With unequal counts the loop below would ask for tabs or panes that are not there. The
    // assertion leaves this helper, not the test that called it.
    ASSERT_EQ(strip_.get_n_pages(), strip_.tab_count());
    for (int i = 0; i < strip_.tab_count(); ++i) {
      Gtk::Widget* pane = strip_.get_nth_page(i);
      EXPECT_EQ(strip_.get_tab_label(*pane), strip_.TabLabel(i)) << "tab " << i;
      // A background tab has no page until it is first shown, so for such a tab just the label is
      // compared.
      if (CBrowserPageDlg* page = strip_.page(i)) {
        EXPECT_EQ(page->get_parent(), pane) << "tab " << i;
      }
    }
    EXPECT_EQ(strip_.get_current_page(), strip_.current_tab());
    ASSERT_NE(strip_.current_page(), nullptr) << "the current tab has loaded";
    EXPECT_TRUE(strip_.current_page()->current());
  }

  // Members are destroyed in reverse order, so the store is there before the strip is built and
  // stays until the strip is gone.
  test::ScopedStore store_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
  std::vector<std::string> reports_;
  // Grows by one with each busy report, so back() is the latest state. Open does not clear it.
  std::vector<bool> busy_;
  std::vector<int> commands_;
};

// The address that Open gives to tab i while the command line is empty. Tests use it to name tabs
// by their original place after others have closed.
std::string T(int i) { return i == 0 ? "about:blank" : "http://t.test/" + std::to_string(i); }

// Closing the current or the context tab makes its left neighbour current, even if another tab was
// current before: with tab 1 of 5 current, closing context tab 3 leaves 0, 1, 2, 4 and shows tab
// 2. Without a left neighbour, index 0 is shown. Closing the first tab shows the last one instead,
// and an only tab stays open.
TEST_F(TabStripTest, CloseRulesKeepTheRightTabCurrent) {
  enum Op { kCurrent, kContext, kFirst };
  struct Case {
    // The context value counts in the kContext rows alone. A value equal to the count stands for
    // no tab.
    int count, current, context;
    Op op;
    std::vector<int> remaining;  // which of the original tabs stay
    // An index among the tabs that remain, not among the original ones: with {1, 2, 3, 4}
    // remaining, 3 means the original tab 4.
    int now_current;
  };
  const Case cases[] = {
      {5, 2, 0, kCurrent, {0, 1, 3, 4}, 1},
      {5, 0, 0, kCurrent, {1, 2, 3, 4}, 0},
      {5, 4, 0, kCurrent, {0, 1, 2, 3}, 3},
      {2, 1, 0, kCurrent, {0}, 0},
      {5, 1, 3, kContext, {0, 1, 2, 4}, 2},  // another tab was current
      {5, 3, 0, kContext, {1, 2, 3, 4}, 0},
      {5, 4, 4, kContext, {0, 1, 2, 3}, 3},
      {5, 2, 5, kContext, {0, 1, 2, 3, 4}, 2},  // a click right of the last tab
      {5, 2, 0, kFirst, {1, 2, 3, 4}, 3},
      {3, 0, 0, kFirst, {1, 2}, 1},
      {1, 0, 0, kFirst, {0}, 0},
  };
  for (const Case& c : cases) {
    Open(c.count);
    Select(c.current);
    if (c.op == kContext) {
      // The right button sets the context tab; a point past the last tab
      // names no tab.
      strip_.SetContextFromPoint(-1000, -1000);
      // "No tab" is kept as the tab count, so the row with context 5 of 5 tabs needs nothing more
      // and goes on with the value the point has set.
      ASSERT_EQ(strip_.context_index(), c.count);
      if (c.context < c.count) {
        const_cast<CTabStripModel&>(strip_.model()).set_context(c.context);
      }
    }
    reports_.clear();
    switch (c.op) {
      case kCurrent:
        strip_.CloseCurrentTab();
        break;
      case kContext:
        strip_.CloseContextTab();
        break;
      case kFirst:
        strip_.CloseFirstTab();
        break;
    }
    std::vector<std::string> expected;
    for (int i : c.remaining) expected.push_back(T(i));
    EXPECT_EQ(Addresses(), expected) << c.count << "/" << c.current << "/" << c.op;
    EXPECT_EQ(strip_.current_tab(), c.now_current) << c.count << "/" << c.current << "/" << c.op;
    ExpectConsistent();
    // None of these operations adds a tab, so comparing sizes is enough. Two rows close nothing,
    // the click past the last tab and the only tab, and no report is asked of them.
    bool changed = expected.size() != size_t(c.count);
    if (changed) {
      // The new current page reports its address.
      ASSERT_FALSE(reports_.empty());
      EXPECT_EQ(reports_.back(), "address " + T(c.remaining[c.now_current]));
    }
  }
}

TEST_F(TabStripTest, ClosingTheOnlyTabStartsOver) {
  // Has to come before Open, because the start tab takes its address while ResetTabs runs. The
  // same address is then expected each time the strip has to begin again, so the strip does not
  // stay empty.
  CBrowserTabCtrl::SetCommandLineAddress("http://cmd.test/");
  Open(1);
  EXPECT_EQ(Addresses(), std::vector<std::string>{"http://cmd.test/"});
  strip_.CloseCurrentTab();
  EXPECT_EQ(Addresses(), std::vector<std::string>{"http://cmd.test/"});
  strip_.AddTab("", "http://t.test/9", true);
  strip_.CloseAllTabs();
  EXPECT_EQ(Addresses(), std::vector<std::string>{"http://cmd.test/"});
  ExpectConsistent();
}

TEST_F(TabStripTest, KeepOneTabKeepsItsPageAndCaption) {
  Set(key::kLimit, "1", "10");
  // The two rounds differ in the tab that is current at the start. In the first it is tab 5, so
  // keeping context tab 4 must also move the selection; in the second tab 4 is selected
  // beforehand.
  for (bool context : {true, false}) {
    Open(6);
    Fake(strip_.page(4))->FireTitle("A title longer than ten bytes");
    const std::string caption = strip_.caption(4);
    // At width 10 a longer title is cut to 11 bytes, "A title lon", between the four leading
    // spaces and the dots.
    EXPECT_EQ(caption, "    A title lon...");
    // The pointer is kept to show that the tab moves from index 4 to 0 with the same page object,
    // not with a page loaded afresh.
    CBrowserPageDlg* kept = strip_.page(4);
    if (context) {
      const_cast<CTabStripModel&>(strip_.model()).set_context(4);
      strip_.CloseAllButContextTab();
    } else {
      Select(4);
      strip_.CloseAllButCurrentTab();
    }
    ASSERT_EQ(strip_.tab_count(), 1);
    EXPECT_EQ(strip_.page(0), kept);
    EXPECT_EQ(strip_.caption(0), caption);
    EXPECT_EQ(strip_.current_tab(), 0);
    ExpectConsistent();
  }
}

TEST_F(TabStripTest, NewWindowsLandInABlankTabOrANewBackgroundTab) {
  // A blank tab receives the window and becomes current; nothing is added.
  Open(3);
  // The start tab is on about:blank and would count as blank as well. With its location changed,
  // tab 1 is the one blank tab, and it is neither the first nor the current one.
  Fake(strip_.page(0))->location = "http://t.test/0";
  Fake(strip_.page(1))->location = "about:blank";
  Select(2);
  FakeWebControl* opener = Fake(strip_.page(2));
  // Returns the control that the strip offers for the new window; null would mean that the window
  // was refused.
  platform::WebControl* received = opener->FireNewWindow();
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(strip_.tab_count(), 3);
  EXPECT_EQ(strip_.current_tab(), 1);
  EXPECT_EQ(strip_.page(1)->browser().control(), received);
  EXPECT_EQ(Fake(strip_.page(1))->opener, opener);

  // No blank tab: a new tab right of the current one, the current one stays.
  Open(3);
  Fake(strip_.page(0))->location = "http://t.test/0";
  Select(1);
  opener = Fake(strip_.page(1));
  received = opener->FireNewWindow();
  ASSERT_EQ(strip_.tab_count(), 4);
  EXPECT_EQ(strip_.current_tab(), 1);
  // The new tab takes index 2, right of current tab 1, and the tab that was at 2 moves to 3.
  EXPECT_EQ(strip_.page(2)->browser().control(), received);
  EXPECT_EQ(Fake(strip_.page(2))->opener, opener);
  EXPECT_EQ(strip_.page(2)->creation_caption(), "Looding...");
  ExpectConsistent();
}

TEST_F(TabStripTest, LinksOpenedInNewTabsWaitInTheBackgroundInTheOrderOpened) {
  Open(3);
  Select(1);
  Fake(strip_.page(1))->FireOpenLinkInNewTab("http://l.test/1");
  Fake(strip_.page(1))->FireOpenLinkInNewTab("http://l.test/2");
  // The second link goes right of the first, not directly right of the current tab: with tab 1
  // current the links take 2 and 3, and the old tab 2 ends at 4.
  EXPECT_EQ(Addresses(), (std::vector<std::string>{T(0), T(1), "http://l.test/1", "http://l.test/2", T(2)}));
  EXPECT_EQ(strip_.current_tab(), 1);
  EXPECT_EQ(strip_.page(2), nullptr) << "unloaded until first shown";
  EXPECT_EQ(strip_.caption(2), "    http://l.test/1");
  ExpectConsistent();
  // Selecting the tab through the model is enough to create its page and load the address it was
  // waiting with.
  strip_.model().Select(3);
  ASSERT_NE(strip_.page(3), nullptr);
  EXPECT_EQ(Fake(strip_.page(3))->location, "http://l.test/2");
}

TEST_F(TabStripTest, TheTabLimitIsFourHundredSeventy) {
  Open(1);
  // Takes the start tab off about:blank, so that the windows asked for later find no blank tab to
  // land in. The filling tabs are added in the background and get no pages, which keeps 470 of
  // them cheap.
  Fake(strip_.page(0))->location = "http://t.test/0";
  while (strip_.tab_count() < CTabStripModel::kMaxTabs) strip_.AddTab("", "http://t.test/x", false);
  test::BoxRecorder boxes;
  EXPECT_EQ(strip_.AddTab("", "http://t.test/471", true), 0);
  EXPECT_EQ(strip_.tab_count(), 470);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Vextramo 警告   ");
  EXPECT_EQ(boxes.shown()[0].text, "你已经超过了列表界限了         .");
  // Windows a page asks for at the limit are refused, never put in another
  // tab's page, and the limit is told once per page load.
  strip_.model().Select(7);
  FakeWebControl* opener = Fake(strip_.page(7));
  // A refused AddTab returns 0, which is also the index of a real tab. Remembering tab 0's control
  // shows that a refused window does not end up there.
  platform::WebControl* tab0 = strip_.page(0)->browser().control();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(opener->FireNewWindow(), nullptr);
  // Three refusals add one box to the one from AddTab. It is shown from the main loop after the
  // event, hence the wait.
  ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 2u; }, 3000));
  // A new navigation starts a new page load, after which a refusal is told once more.
  opener->FireBeforeNavigate("http://t.test/again");
  opener->FireNewWindow();
  ASSERT_TRUE(test::PumpUntil([&] { return boxes.shown().size() == 3u; }, 3000));
  EXPECT_EQ(boxes.shown()[2].text, "你已经超过了列表界限了         .");
  EXPECT_EQ(strip_.page(0)->browser().control(), tab0);
  EXPECT_EQ(strip_.tab_count(), 470);
  ExpectConsistent();
  // Once the box of the first refusal has been shown, only the new page
  // load has told again.
  test::Pump(50);
  EXPECT_EQ(boxes.shown().size(), 3u);
}

// A title of up to three bytes more than the width stays whole; a longer one is cut to one byte
// more than the width, plus dots. At width 30, 33 bytes stay and 34 become 31 and "...". CJK
// characters count two bytes each: the mixed title has 14 bytes at width 10, over 13, and of the
// 11 allowed "ab" and four characters use 10, since a fifth would not fit.
TEST_F(TabStripTest, CaptionsFollowTheWidthSettingInCodePageBytes) {
  struct Case {
    const char* token;
    const char* width;
    std::string title;
    std::string caption;
  };
  const std::string b33(33, 'b'), b34(34, 'b');
  const Case cases[] = {
      {"0", "30", b33, "    " + b33},
      {"0", "30", b34, "    " + b34.substr(0, 31) + "..."},
      {"1", "10", "0123456789abc", "    0123456789abc"},
      {"1", "10", "0123456789abcd", "    0123456789a..."},
      {"1", "40", std::string(44, 'c'), "    " + std::string(41, 'c') + "..."},
      // Sixteen CJK characters are 32 bytes: shown whole at width 30.
      {"0", "30", "标签组标签组标签组标签组标签组标", "    标签组标签组标签组标签组标签组标"},
      // Seventeen are 34 bytes: 31 bytes allowed, so 15 characters, never half of one.
      {"0", "30", "标签组标签组标签组标签组标签组标签", "    标签组标签组标签组标签组标签组..."},
      {"1", "10", "ab中文字符很长", "    ab中文字符..."},
  };
  Open(2);
  for (const Case& c : cases) {
    Set(key::kLimit, c.token, c.width);
    // The title is fired after the setting is written, so that the caption is built under this
    // row's width.
    Fake(strip_.page(0))->FireTitle(c.title);
    EXPECT_EQ(strip_.caption(0), c.caption) << c.title << " at " << c.width;
  }
  // This tab has had no title, so the changes of width leave its loading caption alone.
  EXPECT_EQ(strip_.caption(1), CTabStripModel::kLoadingCaption);
}

TEST_F(TabStripTest, TheStartTabOpensByTheCommandLineAndTheStartupSetting) {
  struct Case {
    std::string command_line;
    std::string startup;
    // What the fake control was asked to do, in order; a row with GoHome therefore also checks
    // that the navigation comes first.
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"http://cmd.test/", "2", {"Navigate http://cmd.test/"}},
      {"http://cmd.test/", "1", {"Navigate http://cmd.test/", "GoHome"}},
      {"", "0", {std::string("Navigate ") + CBrowserTabCtrl::ProductSite()}},
      {"", "1", {"Navigate about:blank", "GoHome"}},
      {"", "2", {"Navigate about:blank"}},
      {"", "", {}},
      {"", "7", {}},
  };
  for (const Case& c : cases) {
    CBrowserTabCtrl::SetCommandLineAddress(c.command_line);
    if (c.startup.empty()) {
      // An empty startup stands for a missing setting. Set would write a value, so the values are
      // deleted from the store directly; the row before has left one there.
      platform::Key k;
      platform::Store().CreateKey(
          platform::Hive::LocalMachine,
          platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + key::kStartup), &k);
      for (const char* n : {"0", "1", "2"}) platform::Store().DeleteValue(k, n);
    } else {
      Set(key::kStartup, c.startup);
    }
    strip_.ResetTabs();
    ASSERT_EQ(strip_.tab_count(), 1);
    EXPECT_EQ(Fake(strip_.page(0))->calls, c.calls) << c.command_line << "/" << c.startup;
    // Expected of each row, also of those where the setting is missing or unknown and nothing is
    // navigated.
    EXPECT_EQ(strip_.caption(0), "    正在载入...");
    EXPECT_EQ(strip_.page(0)->creation_caption(), "正在载入..");
  }
}

TEST_F(TabStripTest, OnlyTheCurrentPageReports) {
  Open(3);  // tab 2 is current
  FakeWebControl* background = Fake(strip_.page(0));
  FakeWebControl* current = Fake(strip_.page(2));
  background->FireTitle("Background");
  background->FireProgress(5, 10);
  background->FireStatus("http://link.test/");
  background->FireBeforeNavigate("http://t.test/x");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(strip_.caption(0), "    Background");  // its own caption still follows
  current->FireProgress(5, 10);
  current->FireTitle("Current");
  // A title from the current page leads to an address report, not to one with the title. The
  // reports are made within the events, so nothing is pumped here.
  EXPECT_EQ(reports_, (std::vector<std::string>{"progress 5/10", "address " + T(2)}));
}

TEST_F(TabStripTest, AUserSwitchResetsProgressBeforeTheAddress) {
  Open(3);
  // This is the notebook's own call, so the strip learns of the change from the notebook instead
  // of starting it. Progress 0/1 empties the bar for the page being left before the new address is
  // shown.
  strip_.set_current_page(0);  // as a click on the first tab does
  EXPECT_EQ(reports_, (std::vector<std::string>{"progress 0/1", "address about:blank"}));
  EXPECT_EQ(strip_.current_tab(), 0);
  ExpectConsistent();
}

TEST_F(TabStripTest, LeavingOrClosingALoadingTabEmptiesTheProgressBar) {
  struct Case {
    const char* what;
    std::function<void(CBrowserTabCtrl&)> act;
  };
  // Each action takes the loading tab 2 out of view, by closing it or by moving on; from tab 2 of
  // three, the next tab is tab 0.
  const Case cases[] = {
      {"close", [](CBrowserTabCtrl& s) { s.CloseCurrentTab(); }},
      {"close others of tab 0", [](CBrowserTabCtrl& s) { s.KeepOnlyTab(0); }},
      {"next tab", [](CBrowserTabCtrl& s) { s.SelectNextTab(); }},
      {"previous tab", [](CBrowserTabCtrl& s) { s.SelectPreviousTab(); }},
  };
  for (const Case& c : cases) {
    Open(3);  // tab 2 is current and loading
    Fake(strip_.page(2))->FireProgress(5, 10);
    c.act(strip_);
    ASSERT_NE(strip_.current_tab(), -1) << c.what;
    std::vector<std::string> progress;
    for (const std::string& r : reports_) {
      if (r.rfind("progress ", 0) == 0) progress.push_back(r);
    }
    ASSERT_FALSE(progress.empty()) << c.what;
    // The last progress report decides what the bar shows, so 0/1 must come after the 5/10 of the
    // page that was left. Address reports may stand between them and are filtered out above.
    EXPECT_EQ(progress.back(), "progress 0/1") << c.what;
  }
}

TEST_F(TabStripTest, ABurstOfNavigationsReportsOnceAndEachDocumentAgain) {
  Open(2);
  FakeWebControl* page = Fake(strip_.page(1));
  for (const char* a : {"http://frames.test/", "http://frames.test/a", "http://frames.test/b"}) {
    page->FireBeforeNavigate(a);
  }
  // Three navigations begin before a document is complete, so the first address is reported and
  // the two that follow just raise the count to 3.
  EXPECT_EQ(reports_, std::vector<std::string>{"address http://frames.test/"});
  EXPECT_EQ(strip_.page(1)->navigation_count(), 3);
  page->location = "http://frames.test/";
  for (int i = 0; i < 3; ++i) page->FireDocumentComplete("http://frames.test/");
  // One report from the burst and one for each of the three completed documents.
  EXPECT_EQ(reports_.size(), 4u);
  EXPECT_EQ(strip_.page(1)->navigation_count(), 0);
  // Stop in the middle of a burst resets the count and the caption.
  page->FireTitle("Frames");
  page->FireBeforeNavigate("http://slow.test/");
  page->FireBeforeNavigate("http://slow.test/frame");
  strip_.page(1)->Stop();
  EXPECT_EQ(strip_.page(1)->navigation_count(), 0);
  EXPECT_EQ(strip_.caption(1), "    Frames");
}

TEST_F(TabStripTest, AScriptCloseClosesItsTabAfterTheEvent) {
  Open(4);
  CBrowserPageDlg* closing = strip_.page(1);
  Fake(closing)->FireClose();
  // Closing at once would destroy the control while its own event is still running, so the strip
  // puts it off until the main loop runs.
  EXPECT_EQ(strip_.tab_count(), 4);  // not inside the control's event
  test::Pump(20);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{T(0), T(2), T(3)}));
  // Tab 3 was current, yet the left neighbour of the closed tab 1 is shown, as when a context tab
  // is closed.
  EXPECT_EQ(strip_.current_tab(), 0);
  ExpectConsistent();
}

TEST_F(TabStripTest, WorkLeftForTheIdleLoopGoesWithTheStrip) {
  // A close request and a refused window leave work for after the event; a
  // strip gone by then takes that work with it (under AddressSanitizer a
  // callback into the gone strip is an error).
  test::BoxRecorder boxes;
  // Made apart from the fixture's strip, because it has to be destroyed in the middle of the test.
  auto strip = std::make_unique<CBrowserTabCtrl>();
  strip->ResetTabs();
  Fake(strip->page(0))->location = "http://t.test/0";  // no blank tab to reuse
  while (strip->tab_count() < CTabStripModel::kMaxTabs) strip->AddTab("", "http://t.test/x", false);
  Fake(strip->page(0))->FireClose();
  EXPECT_EQ(Fake(strip->page(0))->FireNewWindow(), nullptr);
  // Nothing is pumped between the two events and this line; otherwise the waiting work would run
  // while the strip still exists. The pump after it gives leftover callbacks their chance to run.
  strip.reset();
  test::Pump(30);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TabStripTest, CtrlNAsksForABlankTabAndPlainNReachesThePage) {
  Open(2);
  // The fake control's widget is a text entry, so a key that reaches the page shows up as text.
  auto* entry = dynamic_cast<Gtk::Entry*>(&Fake(strip_.page(1))->widget());
  ASSERT_NE(entry, nullptr);
  entry->grab_focus();
  test::Pump(20);
  // The focus is inside the page, yet the strip takes the key first: the command is recorded and
  // the entry stays empty.
  test::SendKey(window_, GDK_KEY_n, GDK_CONTROL_MASK);
  EXPECT_EQ(commands_, std::vector<int>{res::ID_FILE_NEW_BLANK});
  EXPECT_EQ(entry->get_text(), "");
  test::SendKey(window_, GDK_KEY_n);
  EXPECT_EQ(entry->get_text(), "n");
  EXPECT_EQ(commands_.size(), 1u);
}

TEST_F(TabStripTest, TheBusyStateOfTheCurrentPageIsReportedEverySecondWhileAPageLoads) {
  Open(2);
  EXPECT_FALSE(strip_.busy_timer_running()) << "nothing loads, nothing ticks";
  // The page starts loading, as the engine tells.
  Fake(strip_.page(1))->busy = true;
  // The flag alone tells the strip nothing; the progress event, fired after it is set, makes the
  // strip start its timer.
  Fake(strip_.page(1))->FireProgress(1, 10);
  ASSERT_TRUE(test::PumpUntil([&] { return !busy_.empty(); }, 3000));
  EXPECT_TRUE(busy_.back());
  Fake(strip_.page(1))->busy = false;
  // Waiting for the list to grow past this size makes sure that the report examined was made after
  // the page stopped loading, not before.
  size_t seen = busy_.size();
  ASSERT_TRUE(test::PumpUntil([&] { return busy_.size() > seen; }, 3000));
  EXPECT_FALSE(busy_.back());
  // With nothing loading the report stops.
  EXPECT_FALSE(strip_.busy_timer_running());
}

TEST_F(TabStripTest, ContextCommandsOnNoTabDoNothing) {
  Open(3);
  // A point outside the tabs sets the context to the tab count, here 3. Both close commands must
  // take that as no tab; "all but the context tab" must not turn into all tabs.
  strip_.SetContextFromPoint(-5, -5);
  EXPECT_EQ(strip_.context_index(), 3);
  EXPECT_EQ(strip_.context_page(), nullptr);
  strip_.CloseContextTab();
  strip_.CloseAllButContextTab();
  EXPECT_EQ(strip_.tab_count(), 3);
}

}  // namespace
