#include <functional>

#include "chrome/KeyRouter.h"
#include "frame/MainFrame.h"
#include "history/History.h"
#include "res/Menus.h"
#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/HistoryTest.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;
using namespace res;

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;

FakeWebControl* Fake(CBrowserPageDlg* page) {
  return page ? dynamic_cast<FakeWebControl*>(page->browser().control()) : nullptr;
}

// Where the focus is when the key is pressed.
enum class Focus { kPage, kAddress, kStrip };

const char* Name(Focus f) {
  switch (f) {
    case Focus::kPage: return "page";
    case Focus::kAddress: return "address box";
    default: return "tab strip";
  }
}

// A main window with four tabs, the third current, each page a fake that
// records what it is asked to do; keys are delivered to the window as the
// display delivers them.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  void Reopen() {
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    strip().AddTab("", "http://one.test/", true);
    strip().AddTab("", "http://two.test/", true);
    strip().AddTab("", "http://three.test/", false);
    strip().model().Select(2);
    test::Pump(30);
    for (int i = 0; i < strip().tab_count(); ++i) {
      if (FakeWebControl* f = Fake(strip().page(i))) f->calls.clear();
    }
  }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  FakeWebControl* Current() { return Fake(strip().current_page()); }
  Gtk::Entry& AddressEntry() { return *frame_->address_bar().address_box().get_entry(); }
  void FocusOn(Focus focus) {
    switch (focus) {
      case Focus::kPage: Current()->widget().grab_focus(); break;
      case Focus::kAddress: AddressEntry().grab_focus(); break;
      case Focus::kStrip: strip().grab_focus(); break;
    }
    test::Pump(10);
  }
  void Press(guint key, unsigned mods) { test::SendKey(*frame_, key, GdkModifierType(mods)); }

  test::ScopedStore store_;
  test::ScopedHistory history_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(KeysTest, EachKeyRunsItsCommandWhereverTheFocusIs) {
  // What the user sees after the key: the current page's calls, the tabs,
  // or where the focus went.
  struct Case {
    guint key;
    unsigned mods;
    std::vector<std::string> page_calls;  // of the page current before the key
    int tabs = 4;                         // tabs after
    int current = 2;                      // current tab after
  };
  const Case cases[] = {
      {GDK_KEY_F5, 0, {"Refresh"}},
      {GDK_KEY_r, kCtrl, {"Refresh"}},
      {GDK_KEY_Escape, 0, {"Stop"}},
      {GDK_KEY_Left, kAlt, {"GoBack"}},
      {GDK_KEY_Right, kAlt, {"GoForward"}},
      {GDK_KEY_f, kCtrl, {"Exec Find"}},
      {GDK_KEY_h, kCtrl, {"GoHome"}},
      {GDK_KEY_p, kCtrl, {"Exec Print"}},
      {GDK_KEY_s, kCtrl, {"Exec SaveAs"}},
      {GDK_KEY_w, kCtrl, {}, 3, 1},
      {GDK_KEY_F4, kCtrl, {}, 3, 1},
      {GDK_KEY_Tab, kCtrl, {}, 4, 3},
      {GDK_KEY_ISO_Left_Tab, kCtrl | kShift, {}, 4, 1},
      {GDK_KEY_Page_Down, kCtrl, {}, 4, 3},
      {GDK_KEY_Page_Up, kCtrl, {}, 4, 1},
      {GDK_KEY_F3, 0, {}, 4, 3},
      {GDK_KEY_F2, 0, {}, 4, 1},
      {GDK_KEY_1, kAlt, {}, 4, 0},
      {GDK_KEY_4, kAlt, {}, 4, 3},
      {GDK_KEY_8, kAlt, {}, 4, 2},  // no eighth tab: nothing changes
      {GDK_KEY_9, kAlt, {}, 4, 3},
      // Ctrl+T as the New button: by default a tab on the current address.
      {GDK_KEY_t, kCtrl, {}, 5, 3},
  };
  for (Focus focus : {Focus::kPage, Focus::kAddress, Focus::kStrip}) {
    for (const Case& c : cases) {
      Reopen();
      FocusOn(focus);
      FakeWebControl* page = Current();
      Press(c.key, c.mods);
      const std::string what = std::string(Name(focus)) + " key " + gdk_keyval_name(c.key) +
                               " mods " + std::to_string(c.mods);
      if (strip().tab_count() == 4) {
        EXPECT_EQ(page->calls, c.page_calls) << what;
      }
      EXPECT_EQ(strip().tab_count(), c.tabs) << what;
      EXPECT_EQ(strip().current_tab(), c.current) << what;
    }
  }
}

// Closing or leaving the tab whose page holds the keys hands them to the
// page shown next; keys typed elsewhere stay where they were.
TEST_F(KeysTest, TheFocusFollowsFromAClosedOrHiddenPageToTheShownOne) {
  struct Case {
    guint key;
    unsigned mods;
  };
  const Case cases[] = {
      {GDK_KEY_w, kCtrl}, {GDK_KEY_Tab, kCtrl}, {GDK_KEY_ISO_Left_Tab, kCtrl | kShift},
      {GDK_KEY_F3, 0},    {GDK_KEY_1, kAlt},    {GDK_KEY_4, kAlt},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(gdk_keyval_name(c.key)) + " mods " + std::to_string(c.mods);
    Reopen();
    // The fourth tab has not loaded yet: showing it loads it.
    FocusOn(Focus::kPage);
    Press(c.key, c.mods);
    test::Pump(10);
    ASSERT_NE(strip().current_tab(), 2) << what;
    ASSERT_NE(Current(), nullptr) << what;
    EXPECT_TRUE(Current()->widget().has_focus()) << what;

    Reopen();
    FocusOn(Focus::kAddress);
    Press(c.key, c.mods);
    test::Pump(10);
    EXPECT_TRUE(AddressEntry().has_focus()) << what;
  }
}

TEST_F(KeysTest, TheWindowOpensWithTheKeysInTheStartPageNotOnAButton) {
  frame_.reset();
  frame_ = std::make_unique<CMainFrame>();
  frame_->show();
  test::Pump(10);
  Gtk::Widget* focus = frame_->get_focus();
  ASSERT_NE(focus, nullptr);
  ASSERT_NE(strip().current_page(), nullptr);
  EXPECT_TRUE(focus->is_ancestor(*strip().current_page())) << G_OBJECT_TYPE_NAME(focus->gobj());
}

TEST_F(KeysTest, ShiftKeysActOnEveryTab) {
  struct Case {
    guint key;
    std::string call;
  };
  for (const Case& c : {Case{GDK_KEY_F5, "Refresh"}, Case{GDK_KEY_Escape, "Stop"}}) {
    Reopen();
    FocusOn(Focus::kPage);
    Press(c.key, kShift);
    // The background tab that never loaded is passed by, or loaded.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Fake(strip().page(i))->calls, std::vector<std::string>{c.call}) << c.call << i;
    }
  }
  Reopen();
  test::BoxRecorder boxes("确定");
  Press(GDK_KEY_W, kCtrl | kShift);  // Shift gives the capital
  EXPECT_EQ(strip().tab_count(), 1);
}

TEST_F(KeysTest, CtrlLAndAltDPutTheFocusInTheAddressBoxWithItsTextSelected) {
  for (auto [key, mods] : {std::pair{GDK_KEY_l, kCtrl}, std::pair{GDK_KEY_d, kAlt}}) {
    for (Focus focus : {Focus::kPage, Focus::kStrip}) {
      Reopen();
      frame_->address_bar().SetAddressText("http://two.test/");
      FocusOn(focus);
      Press(key, mods);
      EXPECT_TRUE(AddressEntry().has_focus()) << key << Name(focus);
      int start = 0, end = 0;
      EXPECT_TRUE(AddressEntry().get_selection_bounds(start, end));
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, static_cast<int>(AddressEntry().get_text_length()));
      EXPECT_GT(end, 0);
    }
  }
  // With the address bar hidden, the button bar's box takes the focus.
  Reopen();
  frame_->OnCommand(ID_VIEW_ADDRESS_BAR);
  FocusOn(Focus::kPage);
  Press(GDK_KEY_l, kCtrl);
  EXPECT_TRUE(frame_->button_bar().address_box().get_entry()->has_focus());
}

// A new blank tab, by the menu or by Ctrl+N in a page, waits for an
// address: the keys go to the address box, its text selected.
TEST_F(KeysTest, ANewBlankTabPutsTheFocusInTheAddressBox) {
  for (Focus focus : {Focus::kPage, Focus::kStrip}) {
    Reopen();
    FocusOn(focus);
    frame_->OnCommand(ID_FILE_NEW_BLANK);
    EXPECT_EQ(strip().tab_count(), 5) << Name(focus);
    EXPECT_TRUE(AddressEntry().has_focus()) << Name(focus);
    int start = 0, end = 0;
    EXPECT_TRUE(AddressEntry().get_selection_bounds(start, end));
    EXPECT_EQ(AddressEntry().get_text(), "about:blank");
    EXPECT_EQ(end - start, static_cast<int>(AddressEntry().get_text_length()));
  }
}

TEST_F(KeysTest, EditingKeysBelongToTheFocusedTextFirst) {
  // In the address box the editing keys edit the box and the page is left
  // alone; Esc there stops the page only when the box has no use for it.
  struct Case {
    guint key;
    unsigned mods;
    std::string text_after;  // of "http://three.test/" with all of it selected
  };
  const Case cases[] = {
      {GDK_KEY_x, kCtrl, ""},
      {GDK_KEY_Delete, kShift, ""},
      {GDK_KEY_c, kCtrl, "http://three.test/"},
      {GDK_KEY_Insert, kCtrl, "http://three.test/"},
  };
  for (const Case& c : cases) {
    Reopen();
    FocusOn(Focus::kAddress);
    AddressEntry().set_text("http://three.test/");
    AddressEntry().select_region(0, -1);
    FakeWebControl* page = Current();
    Press(c.key, c.mods);
    EXPECT_EQ(AddressEntry().get_text(), c.text_after) << gdk_keyval_name(c.key);
    EXPECT_TRUE(page->calls.empty()) << gdk_keyval_name(c.key);
  }
  // Pasting puts back what was cut.
  Reopen();
  FocusOn(Focus::kAddress);
  AddressEntry().set_text("abc");
  AddressEntry().select_region(0, -1);
  Press(GDK_KEY_x, kCtrl);
  Press(GDK_KEY_v, kCtrl);
  test::PumpUntil([&] { return AddressEntry().get_text() == "abc"; }, 3000);
  EXPECT_EQ(AddressEntry().get_text(), "abc");

  // Outside a text the same keys are the page's commands.
  Reopen();
  FocusOn(Focus::kStrip);
  Press(GDK_KEY_x, kCtrl);
  Press(GDK_KEY_c, kCtrl);
  Press(GDK_KEY_a, kCtrl);
  EXPECT_EQ(Current()->calls, (std::vector<std::string>{"Exec Copy", "Exec Copy", "Exec SelectAll"}));
}

TEST_F(KeysTest, EscClosesTheCompletionListBeforeItStopsThePage) {
  history_.store().AddVisit("http://example.test/page", "Example", history::Now());
  FocusOn(Focus::kAddress);
  AddressEntry().set_text("");
  for (guint ch : {GDK_KEY_e, GDK_KEY_x}) Press(ch, 0);
  CCompletionPopup& popup = frame_->address_bar().controls().completion_popup();
  ASSERT_TRUE(test::PumpUntil([&] { return popup.showing(); }, 3000));
  FakeWebControl* page = Current();
  Press(GDK_KEY_Escape, 0);
  EXPECT_FALSE(popup.showing());
  EXPECT_TRUE(page->calls.empty());
  EXPECT_EQ(AddressEntry().get_text(), "ex");
  // The next Esc undoes the typing; the one after stops the page.
  Press(GDK_KEY_Escape, 0);
  EXPECT_EQ(AddressEntry().get_text(), "");
  EXPECT_TRUE(page->calls.empty());
  Press(GDK_KEY_Escape, 0);
  EXPECT_EQ(page->calls, std::vector<std::string>{"Stop"});
}

TEST_F(KeysTest, EscInTheAddressBoxPutsThePageAddressBackOverWhatWasTyped) {
  frame_->OnAddressReport("http://three.test/");
  FocusOn(Focus::kAddress);
  AddressEntry().set_position(0);
  for (guint ch : {GDK_KEY_z, GDK_KEY_z}) Press(ch, 0);
  ASSERT_EQ(AddressEntry().get_text(), "zzhttp://three.test/");
  // The page moves on while the user types: Esc shows where it is now.
  frame_->OnAddressReport("http://three.test/next");
  FakeWebControl* page = Current();
  Press(GDK_KEY_Escape, 0);
  EXPECT_EQ(AddressEntry().get_text(), "http://three.test/next");
  int start = 0, end = 0;
  EXPECT_TRUE(AddressEntry().get_selection_bounds(start, end));
  EXPECT_EQ(end - start, static_cast<int>(AddressEntry().get_text_length()));
  EXPECT_TRUE(page->calls.empty()) << "the page is not stopped";
  EXPECT_TRUE(AddressEntry().has_focus());
  // Enter now opens the page's address, not the typed text.
  Press(GDK_KEY_Return, 0);
  EXPECT_EQ(page->calls, std::vector<std::string>{"Navigate http://three.test/next"});
}

TEST_F(KeysTest, F11TakesTheScreenAndGivesItBack) {
  FocusOn(Focus::kPage);
  Press(GDK_KEY_F11, 0);
  EXPECT_TRUE(frame_->full_screen());
  EXPECT_FALSE(frame_->menu_bar().get_visible());
  EXPECT_FALSE(frame_->status_bar().get_visible());
  EXPECT_TRUE(strip().get_visible());
  Press(GDK_KEY_F11, 0);
  EXPECT_FALSE(frame_->full_screen());
  EXPECT_TRUE(frame_->menu_bar().get_visible());
  EXPECT_TRUE(frame_->status_bar().get_visible());
}

TEST_F(KeysTest, CtrlNInAPageStillOpensABlankTab) {
  FocusOn(Focus::kPage);
  Press(GDK_KEY_n, kCtrl);
  test::PumpUntil([&] { return strip().tab_count() == 5; }, 3000);
  EXPECT_EQ(strip().tab_count(), 5);
  EXPECT_EQ(strip().tab_address(strip().current_tab()), "about:blank");
}

TEST_F(KeysTest, ZoomIsKeptPerSiteAndGivenToEveryTabOfIt) {
  // Tabs: about:blank, one.test, two.test (current), three.test (not loaded).
  Fake(strip().page(1))->Navigate("http://two.test/other");
  FocusOn(Focus::kPage);
  auto pane = [&] { return frame_->status_bar().GetPaneText(1); };
  // Before a page has reported its progress, the level is the pane's text;
  // after, it stays in view left of the progress bar.
  Press(GDK_KEY_equal, kCtrl);
  EXPECT_EQ(pane(), "缩放 110%");
  Press(GDK_KEY_0, kCtrl);
  frame_->OnProgressReport(10, 100);
  ASSERT_TRUE(frame_->progress_bar().exists());
  Press(GDK_KEY_equal, kCtrl);
  Press(GDK_KEY_plus, kCtrl | kShift);
  EXPECT_DOUBLE_EQ(Current()->zoom, 1.25);
  EXPECT_DOUBLE_EQ(Fake(strip().page(1))->zoom, 1.25) << "the same site";
  EXPECT_DOUBLE_EQ(Fake(strip().page(0))->zoom, 1.0);
  EXPECT_EQ(pane(), "缩放 125%");
  EXPECT_EQ(frame_->progress_bar().message(), "缩放 125%");
  EXPECT_GT(frame_->progress_bar().last_rect().get_x(), 0) << "the bar stands right of the level";
  // A tab of the site that loads later takes its level; another site not.
  strip().model().Select(3);
  Fake(strip().page(3))->Navigate("http://two.test/third");
  EXPECT_DOUBLE_EQ(Fake(strip().page(3))->zoom, 1.25);
  strip().model().Select(0);
  frame_->OnAddressReport("about:blank");
  EXPECT_EQ(pane().find("缩放"), std::string::npos) << "100 % shows nothing";
  // Ctrl and the wheel over a page zoom it as the keys do.
  strip().model().Select(2);
  frame_->OnAddressReport("http://two.test/");
  Current()->FireZoomRequest(-1);
  test::PumpUntil([&] { return Current()->zoom < 1.2; }, 3000);
  EXPECT_DOUBLE_EQ(Current()->zoom, 1.1);
  EXPECT_DOUBLE_EQ(history::ZoomFor("http://two.test/"), 1.1);
  // The actual size forgets the site's level.
  Press(GDK_KEY_0, kCtrl);
  EXPECT_DOUBLE_EQ(Current()->zoom, 1.0);
  EXPECT_DOUBLE_EQ(Fake(strip().page(1))->zoom, 1.0);
  EXPECT_DOUBLE_EQ(history::ZoomFor("http://two.test/"), 1.0);
  EXPECT_EQ(pane().find("缩放"), std::string::npos);
  Press(GDK_KEY_minus, kCtrl);
  EXPECT_DOUBLE_EQ(Current()->zoom, 0.9);
  EXPECT_EQ(pane(), "缩放 90%");
}

TEST(KeyRouterTest, KeysMatchTheirEntriesInEitherCaseAndSpelling) {
  struct Case {
    guint keyval;
    unsigned state;
    int id;  // 0: no entry
  };
  const Case cases[] = {
      {GDK_KEY_w, kCtrl, ID_FILE_CLOSE_TAB},
      {GDK_KEY_W, kCtrl | kShift, ID_FILE_CLOSE_ALL},
      {GDK_KEY_ISO_Left_Tab, kCtrl | kShift, ID_GO_PREVIOUS_TAB},
      {GDK_KEY_plus, kCtrl | kShift, ID_VIEW_ZOOM_IN},
      {GDK_KEY_equal, kCtrl, ID_VIEW_ZOOM_IN},
      {GDK_KEY_KP_Add, kCtrl, ID_VIEW_ZOOM_IN},
      {GDK_KEY_minus, kCtrl, ID_VIEW_ZOOM_OUT},
      {GDK_KEY_0, kCtrl, ID_VIEW_ZOOM_RESET},
      {GDK_KEY_Escape, kShift, ID_VIEW_STOP_ALL},
      // Caps Lock and Num Lock do not count.
      {GDK_KEY_R, kCtrl | GDK_LOCK_MASK, ID_VIEW_REFRESH},
      {GDK_KEY_F5, GDK_MOD2_MASK, ID_VIEW_REFRESH},
      // Shift with a letter is another key.
      {GDK_KEY_L, kCtrl | kShift, 0},
      {GDK_KEY_w, 0, 0},
  };
  for (const Case& c : cases) {
    const Accelerator* a = CKeyRouter::Match(MainAccelerators(), c.keyval, c.state);
    EXPECT_EQ(a ? a->id : 0, c.id) << gdk_keyval_name(c.keyval) << " " << c.state;
  }
}

}  // namespace
