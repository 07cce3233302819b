/*
 * Drives a real main frame through its command ids and checks what happens to the tabs, to the
 * fake web controls behind them and to the bars. Most tests run a table of cases: each case opens
 * a fresh three-tab window, writes an option token into the scoped store where the command depends
 * on one, sends the command and compares addresses, the current tab or the recorded calls. The
 * order of those steps matters, because some options are looked at when the window is built and
 * others when the command runs. Tests that open a dialog install a responder first, since the
 * command does not return until the box is answered.
 */
#include <set>

#include "app/SingleInstance.h"
#include "platform/MessageBox.h"
#include "frame/MainFrame.h"
#include "res/Menus.h"
#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;
namespace key = settings::key;
using namespace res;

// An option is stored as a value whose name and data are both the token. Cases in one test share
// the store, so the tokens used here are deleted first; otherwise "0" from one case would still be
// there beside "1" in the next. An empty token therefore leaves the option with none of them. A
// test that uses a new token must add it to the list.
void Set(const char* option_key, const std::string& token) {
  platform::Key k;
  platform::Store().CreateKey(platform::Hive::LocalMachine,
                              platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key),
                              &k);
  for (const char* n : {"0", "1", "2", "5"}) platform::Store().DeleteValue(k, n);
  if (!token.empty()) platform::Store().SetValue(k, token, token);
}

// Gives null for a null page and for a control that is not the fake. Most callers dereference the
// result at once, so they must be sure the tab has a page; a background tab has none until it
// loads.
FakeWebControl* Fake(CBrowserPageDlg* page) {
  return page ? dynamic_cast<FakeWebControl*>(page->browser().control()) : nullptr;
}

// A main window with three tabs: the start tab (about:blank) and two pages;
// the last one is current.
class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  // Destroys the old window before building the next, as assigning straight from make_unique would
  // have both alive for a while. The store is left as it is, so tokens written earlier still hold.
  // Afterwards index 0 is about:blank, 1 is one.test and 2, the current one, is two.test.
  void Reopen() {
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    strip().AddTab("", "http://one.test/", true);
    strip().AddTab("", "http://two.test/", true);
    test::Pump(30);
  }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  std::vector<std::string> Addresses() {
    std::vector<std::string> out;
    for (int i = 0; i < strip().tab_count(); ++i) out.push_back(strip().tab_address(i));
    return out;
  }
  FakeWebControl* Current() { return Fake(strip().current_page()); }

  // Declared before the frame so that it is destroyed after it: the window still has the scoped
  // store while it shuts down.
  test::ScopedStore store_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(CommandTableTest, NewFollowsTheBrowserTabsSetting) {
  struct Case {
    const char* token;
    std::vector<std::string> added;  // addresses of the tabs added
    bool home;
  };
  // "0" adds a blank tab, "1" a copy of the current tab's address, and "2" a blank tab that is
  // then sent home. No token, or the unhandled "5", adds nothing.
  const Case cases[] = {
      {"0", {"about:blank"}, false},
      {"1", {"http://two.test/"}, false},
      {"2", {"about:blank"}, true},
      {"", {}, false},
      {"5", {}, false},
  };
  for (const Case& c : cases) {
    Reopen();
    // Written after the window is up, so the command has to follow the token in force when it is
    // sent, not the one at start.
    Set(key::kBrowserTabs, c.token);
    frame_->OnCommand(ID_FILE_NEW_BUTTON);
    std::vector<std::string> now = Addresses();
    // Three tabs were there before, so one added address makes 4. This has to hold before the
    // index and the calls of the new tab mean anything.
    ASSERT_EQ(now.size(), 3 + c.added.size()) << c.token;
    if (!c.added.empty()) {
      EXPECT_EQ(strip().current_tab(), 3) << c.token;
      const auto& calls = Current()->calls;
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "GoHome"), c.home ? 1 : 0) << c.token;
      // The new tab navigates first; for "2" this puts "Navigate about:blank" ahead of GoHome.
      EXPECT_EQ(calls.front(), "Navigate " + c.added[0]) << c.token;
    }
  }
}

TEST_F(CommandTableTest, AddressEntryFollowsTheOpenUrlSetting) {
  enum How { kEnter, kGo };
  struct Case {
    const char* token;
    How how;
    // True leaves tab 0 at about:blank, where it can be reused; false gives it an address, so that
    // no tab is blank.
    bool blank_tab;
    int tabs_after;
    int receiving_tab;  // -1: nothing navigates
  };
  // "0" opens in the current tab, index 2. With "1", Enter takes over the blank tab 0 and the
  // count stays 3, but with no blank tab it adds a fourth at index 3; Go adds a tab even when a
  // blank one exists. Without a token neither does anything.
  const Case cases[] = {
      {"0", kEnter, false, 3, 2}, {"0", kGo, false, 3, 2},
      {"1", kEnter, true, 3, 0},  {"1", kEnter, false, 4, 3},
      {"1", kGo, true, 4, 3},     {"1", kGo, false, 4, 3},
      {"", kEnter, true, 3, -1},  {"", kGo, false, 3, -1},
  };
  for (const Case& c : cases) {
    Reopen();
    Set(key::kOpenUrl, c.token);
    // Changes only what the fake reports as its location; nothing navigates.
    if (!c.blank_tab) Fake(strip().page(0))->location = "http://zero.test/";
    frame_->address_bar().SetAddressText("typed.test/page");
    frame_->OnCommand(c.how == kEnter ? IDOK_ADDRESS : IDC_GO);
    EXPECT_EQ(strip().tab_count(), c.tabs_after) << c.token << c.how << c.blank_tab;
    if (c.receiving_tab >= 0) {
      EXPECT_EQ(strip().page(c.receiving_tab)->GetLocationURL(), "http://typed.test/page")
          << c.token << c.how << c.blank_tab;
    } else {
      EXPECT_EQ(Addresses()[2], "http://two.test/");
    }
  }
  // An empty address, or one of blanks only, does nothing, whatever the
  // setting.
  for (const char* token : {"0", "1"}) {
    for (const char* text : {"", "   "}) {
      Reopen();
      Set(key::kOpenUrl, token);
      frame_->address_bar().SetAddressText(text);
      // Enter and Go run one after the other in the same window, so the checks below cover both.
      frame_->OnCommand(IDOK_ADDRESS);
      frame_->OnCommand(IDC_GO);
      EXPECT_EQ(strip().tab_count(), 3) << token << "\"" << text << "\"";
      EXPECT_EQ(Addresses()[2], "http://two.test/") << token << "\"" << text << "\"";
    }
  }
}

TEST_F(CommandTableTest, CloseAllAsksAsTheSettingSays) {
  struct Case {
    const char* token;
    // Label of the button that answers the box. It plays no part in the cases where no box
    // appears.
    const char* press;
    bool asked, closed;
  };
  // "0" closes without asking and "1" closes only on OK. With no token the command neither asks
  // nor closes.
  const Case cases[] = {
      {"0", "确定", false, true}, {"1", "确定", true, true},
      {"1", "取消", true, false}, {"", "确定", false, false},
  };
  for (int id : {ID_FILE_CLOSE_ALL, IDC_CLOSE_ALL}) {
    for (const Case& c : cases) {
      Reopen();
      Set(key::kConfirmCloseAll, c.token);
      test::BoxRecorder boxes(c.press);
      frame_->OnCommand(id);
      // Closing all still leaves one tab, hence 1 and not 0.
      EXPECT_EQ(strip().tab_count(), c.closed ? 1 : 3) << id << c.token << c.press;
      // Stops the test on a wrong count, since the checks below read the first box.
      ASSERT_EQ(boxes.shown().size(), c.asked ? 1u : 0u);
      if (c.asked) {
        EXPECT_EQ(boxes.shown()[0].caption, "Confirmation");
        EXPECT_EQ(boxes.shown()[0].text, "你想要关闭全部的浏览器窗口吗 ?");
      }
    }
  }
}

// An address handed over by a later start while the user is asked opens a
// tab that the answer does not close.
TEST_F(CommandTableTest, CloseAllKeepsATabHandedOverWhileAsking) {
  Set(key::kConfirmCloseAll, "1");
  // Runs while the close command waits for its answer. The address is handed over before the
  // response is given, so the new tab already exists when the closing starts.
  platform::ModalResponder previous = platform::SetModalResponder([this](Gtk::Dialog& box) {
    CSingleInstance::WriteHandOffAddress("http://handed.test/");
    frame_->OnHandOff();
    box.response(platform::id::kOk);
  });
  frame_->OnCommand(ID_FILE_CLOSE_ALL);
  // The responder captures this test object, so it must not stay installed after the test ends.
  platform::SetModalResponder(previous);
  test::Pump(30);
  // The three tabs open at the time of the question are gone, and no blank tab is put in their
  // place because one tab is left.
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://handed.test/"}));
  EXPECT_EQ(strip().current_tab(), 0);
}

// A page that moves on while the user types a new address leaves the typed
// text alone; another tab's address, or the page after Enter, replaces it.
TEST_F(CommandTableTest, APageMovingOnLeavesWhatTheUserTypesInTheAddressBox) {
  // The current page goes to `address` and finishes loading it.
  auto move_on = [this](const std::string& address) {
    // The location is set before the events fire, so a handler that asks the page for its address
    // gets the new one.
    Current()->location = address;
    Current()->FireBeforeNavigate(address);
    Current()->FireDocumentComplete(address);
  };
  // The last tab, made current again, shows its address.
  frame_->OnCommand(ID_GO_PREVIOUS_TAB);
  frame_->OnCommand(ID_GO_NEXT_TAB);
  ASSERT_EQ(frame_->address_bar().GetEditText(), "http://two.test/");
  Gtk::Entry& entry = *frame_->address_bar().address_box().get_entry();
  // Focus is what marks the text as being typed. The button bar has a box of its own without
  // focus, so that one follows the page below.
  entry.grab_focus();
  entry.set_text("typed.example");
  move_on("http://two.test/next");
  EXPECT_EQ(frame_->address_bar().GetEditText(), "typed.example");
  EXPECT_EQ(frame_->button_bar().GetEditText(), "http://two.test/next") << "not being typed in";
  // Away from the box, the page's address comes back with its next move.
  strip().grab_focus();
  ASSERT_FALSE(entry.is_focus());
  move_on("http://two.test/later");
  EXPECT_EQ(frame_->address_bar().GetEditText(), "http://two.test/later");
  // Another tab shows its own address.
  entry.grab_focus();
  entry.set_text("typed.example");
  frame_->OnCommand(ID_GO_PREVIOUS_TAB);
  EXPECT_EQ(frame_->address_bar().GetEditText(), "http://one.test/");
  // What was typed and opened gives way to the page's address.
  entry.grab_focus();
  entry.set_text("typed.example");
  // Activating the entry stands for Enter. From here the text counts as opened, and the next move
  // of the page may replace it.
  entry.activate();
  move_on("http://typed.example/");
  EXPECT_EQ(frame_->address_bar().GetEditText(), "http://typed.example/");
}

// The status bar speaks of the current tab: a tab made current shows what
// it last said while it loads, else that it is done.
TEST_F(CommandTableTest, TheStatusBarFollowsTheTabMadeCurrent) {
  auto status = [this] { return frame_->status_bar().GetPaneText(0); };
  // Kept in a variable because Current() gives another control once the tab changes.
  FakeWebControl* loading = Current();  // tab 2
  loading->busy = true;
  loading->FireStatus("正在打开网页 http://two.test/slow...");
  EXPECT_EQ(status(), "正在打开网页 http://two.test/slow...");
  frame_->OnCommand(ID_GO_PREVIOUS_TAB);
  EXPECT_EQ(status(), "完成");
  // Not shown now, but remembered: this is the text that must appear when the tab is made current
  // again.
  loading->FireStatus("正在打开网页 http://two.test/slower...");
  EXPECT_EQ(status(), "完成") << "a background tab says nothing";
  frame_->OnCommand(ID_GO_NEXT_TAB);
  EXPECT_EQ(status(), "正在打开网页 http://two.test/slower...");
  // Closing the loading tab leaves the status of the one that takes its place.
  frame_->OnCommand(ID_FILE_CLOSE_TAB);
  EXPECT_EQ(status(), "完成");
}

TEST_F(CommandTableTest, AddressBarToggleFollowsTheStoredToken) {
  struct Case {
    const char* stored;
    bool shown_at_start;
    const char* stored_after;
    bool shown_after;
  };
  // The toggle flips "0" and "1" in the store and on screen together. With no token the bar is
  // shown, and the command neither hides it nor writes anything.
  const Case cases[] = {
      {"0", false, "1", true},
      {"1", true, "0", false},
      {"", true, "", false},
  };
  for (const Case& c : cases) {
    // Written before the window is built, because the bar's state at start is part of what is
    // checked.
    Set(key::kViewAddressBar, c.stored);
    Reopen();
    EXPECT_EQ(frame_->address_bar_shown(), c.shown_at_start) << c.stored;
    EXPECT_EQ(frame_->address_bar().get_visible(), c.shown_at_start) << c.stored;
    frame_->OnCommand(ID_VIEW_ADDRESS_BAR);
    EXPECT_EQ(settings::ReadOption(key::kViewAddressBar), c.stored_after) << c.stored;
    EXPECT_EQ(frame_->address_bar_shown(), c.shown_after) << c.stored;
    EXPECT_EQ(frame_->address_bar().get_visible(), c.shown_after) << c.stored;
    auto* check = dynamic_cast<Gtk::CheckMenuItem*>(frame_->menus().Item(ID_VIEW_ADDRESS_BAR));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->get_active(), c.shown_after) << c.stored;
  }
}

TEST_F(CommandTableTest, PageCommandsReachTheCurrentOrTheContextPage) {
  struct Case {
    int id;
    std::string call;
    // True when the command acts on the tab the context menu belongs to, index 1, and false when
    // it acts on the current tab, index 2.
    bool context;
  };
  const Case cases[] = {
      {ID_VIEW_STOP, "Stop", false},           {ID_VIEW_REFRESH, "Refresh", false},
      {ID_GO_BACK, "GoBack", false},           {ID_GO_FORWARD, "GoForward", false},
      {ID_GO_HOME, "GoHome", false},           {IDC_BAR_HOME, "GoHome", false},
      {ID_GO_SEARCH, "GoSearch", false},       {ID_EDIT_COPY, "Exec Copy", false},
      {ID_EDIT_CUT, "Exec Copy", false},       {ID_EDIT_SELECT_ALL, "Exec SelectAll", false},
      {ID_FILE_PRINT, "Exec Print", false},    {ID_FILE_PRINT_PREVIEW, "Exec PrintPreview", false},
      {ID_FILE_PROPERTIES, "Exec Properties", false}, {ID_FILE_SAVE_AS, "Exec SaveAs", false},
      {IDC_BAR_SAVE_AS, "Exec SaveAs", false}, {ID_EDIT_FIND, "Exec Find", false},
      {ID_VIEW_SOURCE, "Exec ViewSource", false}, {IDC_BAR_VIEW_SOURCE, "Exec ViewSource", false},
      {ID_TOOLS_INTERNET_OPTIONS, "Exec InternetOptions", false},
      {ID_TAB_STOP, "Stop", true},             {ID_TAB_REFRESH, "Refresh", true},
      {ID_TAB_VIEW_SOURCE, "Exec ViewSource", true},
  };
  for (const Case& c : cases) {
    Reopen();
    // Set for every case, also those for the current page, so a command that picked the wrong one
    // of the two would show up in the other fake's calls.
    const_cast<CTabStripModel&>(strip().model()).set_context(1);
    FakeWebControl* target = Fake(strip().page(c.context ? 1 : 2));
    FakeWebControl* other = Fake(strip().page(c.context ? 2 : 1));
    // Drops the calls recorded while the tabs were opened, so that exactly one call is expected
    // afterwards.
    target->calls.clear();
    other->calls.clear();
    frame_->OnCommand(c.id);
    EXPECT_EQ(target->calls, std::vector<std::string>{c.call}) << c.id;
    EXPECT_TRUE(other->calls.empty()) << c.id;
  }
  // Paste changes nothing; stop and refresh all reach every page in order.
  Reopen();
  for (int i = 0; i < 3; ++i) Fake(strip().page(i))->calls.clear();
  // Paste is sent after the lists are cleared, so any call it made would stand in front of "Stop"
  // and fail the comparison.
  frame_->OnCommand(ID_EDIT_PASTE);
  frame_->OnCommand(ID_VIEW_STOP_ALL);
  frame_->OnCommand(ID_VIEW_REFRESH_ALL);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Fake(strip().page(i))->calls, (std::vector<std::string>{"Stop", "Refresh"}));
  }
}

TEST_F(CommandTableTest, PageCommandsPassATabNotLoadedYetByExceptRefreshAndSourceWhichLoadIt) {
  // Tabs 1 and 2 wait in the background, each put right of tab 0, the
  // current one.
  Reopen();
  strip().model().Select(0);
  // Each new tab goes in at index 1 and pushes the earlier one on, so adding bg2 and then bg1
  // gives about:blank, bg1, bg2, one, two. A tab added with false has no page yet.
  strip().AddTab("", "http://bg2.test/", false);
  strip().AddTab("", "http://bg1.test/", false);
  ASSERT_EQ(strip().page(1), nullptr);
  ASSERT_EQ(strip().page(2), nullptr);
  strip().model().set_context(1);
  // There is nothing to stop in a tab without a page, and neither command may create one just to
  // stop it.
  for (int id : {ID_TAB_STOP, ID_VIEW_STOP_ALL}) frame_->OnCommand(id);
  EXPECT_EQ(strip().page(1), nullptr);
  // Refreshing the context tab loads it; Refresh All loads every other one.
  frame_->OnCommand(ID_TAB_REFRESH);
  ASSERT_NE(strip().page(1), nullptr);
  // The first refresh of a waiting tab is a Navigate to its stored address, with no Refresh after
  // it.
  EXPECT_EQ(Fake(strip().page(1))->calls, std::vector<std::string>{"Navigate http://bg1.test/"});
  EXPECT_EQ(strip().current_tab(), 0);
  frame_->OnCommand(ID_VIEW_REFRESH_ALL);
  ASSERT_NE(strip().page(2), nullptr);
  EXPECT_EQ(Fake(strip().page(2))->calls, std::vector<std::string>{"Navigate http://bg2.test/"});
  // Refresh All treats the two tabs differently: tab 2 had no page and is loaded, while tab 1,
  // loaded a moment ago, gets a real Refresh.
  EXPECT_EQ(Fake(strip().page(1))->calls,
            (std::vector<std::string>{"Navigate http://bg1.test/", "Refresh"}));
  EXPECT_EQ(strip().current_tab(), 0);
}

TEST_F(CommandTableTest, TheSourceOfATabNotLoadedYetShowsOnceItHasLoaded) {
  Reopen();
  strip().model().Select(0);
  strip().AddTab("", "http://bg.test/", false);
  ASSERT_EQ(strip().page(1), nullptr);
  strip().model().set_context(1);
  // The request has to load the tab first and wait; the source is asked for only when the page's
  // own document is complete.
  frame_->OnCommand(ID_TAB_VIEW_SOURCE);
  ASSERT_NE(strip().page(1), nullptr) << "the tab loads in the background";
  EXPECT_EQ(strip().current_tab(), 0);
  FakeWebControl* page = Fake(strip().page(1));
  EXPECT_EQ(page->calls, std::vector<std::string>{"Navigate http://bg.test/"});
  // A frame's document is not the page.
  page->FireDocumentComplete("http://bg.test/frame");
  EXPECT_EQ(page->calls, std::vector<std::string>{"Navigate http://bg.test/"});
  page->FireDocumentComplete("http://bg.test/");
  EXPECT_EQ(page->calls,
            (std::vector<std::string>{"Navigate http://bg.test/", "Exec ViewSource"}));
  // Once only: the page's next load shows no source of its own accord.
  page->FireDocumentComplete("http://bg.test/");
  EXPECT_EQ(page->calls.size(), 2u);

  // A load stopped, or ending on an error page, drops it.
  strip().AddTab("", "http://stopped.test/", false);
  strip().AddTab("", "http://failed.test/", false);
  // The failed tab was added last and took index 1, which moved the stopped one to 2.
  strip().model().set_context(2);
  frame_->OnCommand(ID_TAB_VIEW_SOURCE);
  frame_->OnCommand(ID_TAB_STOP);
  strip().model().set_context(1);
  frame_->OnCommand(ID_TAB_VIEW_SOURCE);
  FakeWebControl* stopped = Fake(strip().page(2));
  // The document still completes after the stop, yet no source may follow, as the stop dropped the
  // request.
  stopped->FireDocumentComplete("http://stopped.test/");
  EXPECT_EQ(stopped->calls, (std::vector<std::string>{"Navigate http://stopped.test/", "Stop"}));
  FakeWebControl* failed = Fake(strip().page(1));
  // The first completion is the control's own page and the second an ordinary one. The second must
  // not show the source either: the request is dropped, not put off.
  failed->own_page = true;
  failed->FireDocumentComplete("http://failed.test/");
  failed->own_page = false;
  failed->FireDocumentComplete("http://failed.test/");
  EXPECT_EQ(failed->calls, std::vector<std::string>{"Navigate http://failed.test/"});
}

TEST_F(CommandTableTest, TabCommandsCloseAndSwitchByTheirRules) {
  struct Case {
    int id;
    std::vector<std::string> addresses;
    int current;
  };
  // The context tab is 1 and the current one 2. ID_TAB_CLOSE and ID_TAB_CLOSE_OTHERS go by the
  // context tab, the File commands by the current one. Next from the last tab wraps round to 0,
  // and closing tab 1 makes its left neighbour, 0, current.
  const Case cases[] = {
      {ID_FILE_CLOSE_TAB, {"about:blank", "http://one.test/"}, 1},
      {IDC_CLOSE_TAB, {"about:blank", "http://one.test/"}, 1},
      {ID_TAB_CLOSE, {"about:blank", "http://two.test/"}, 0},
      {ID_FILE_CLOSE_OTHERS, {"http://two.test/"}, 0},
      {ID_TAB_CLOSE_OTHERS, {"http://one.test/"}, 0},
      {ID_GO_NEXT_TAB, {"about:blank", "http://one.test/", "http://two.test/"}, 0},
      {IDC_BAR_NEXT_TAB, {"about:blank", "http://one.test/", "http://two.test/"}, 0},
      {ID_GO_PREVIOUS_TAB, {"about:blank", "http://one.test/", "http://two.test/"}, 1},
      {IDC_BAR_PREVIOUS_TAB, {"about:blank", "http://one.test/", "http://two.test/"}, 1},
      {ID_FILE_NEW_CURRENT, {"about:blank", "http://one.test/", "http://two.test/", "http://two.test/"}, 3},
      {ID_FILE_NEW_BLANK, {"about:blank", "http://one.test/", "http://two.test/", "about:blank"}, 3},
  };
  for (const Case& c : cases) {
    Reopen();
    const_cast<CTabStripModel&>(strip().model()).set_context(1);
    frame_->OnCommand(c.id);
    EXPECT_EQ(Addresses(), c.addresses) << c.id;
    EXPECT_EQ(strip().current_tab(), c.current) << c.id;
  }
}

TEST_F(CommandTableTest, EveryMenuToolBarKeyAndBarIdHasAHandler) {
  std::set<int> ids;
  // A std::function and not a plain lambda, because it has to call itself by name for the nested
  // menus. An item whose id is not positive is left out, but its children are still visited.
  std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      if (item.id > 0) ids.insert(item.id);
      walk(item.items);
    }
  };
  walk(MainMenu());
  walk(TabMenu());
  for (int id : MainToolBar()) {
    if (id) ids.insert(id);
  }
  for (const Accelerator& a : MainAccelerators()) ids.insert(a.id);
  // Relies on the bar ids being consecutive from the first to the last; a new number inside that
  // range needs a handler too.
  for (int id = IDC_BAR_VIEW_SOURCE; id <= IDC_BAR_HOME; ++id) ids.insert(id);
  for (int id : {IDC_CLOSE_TAB, IDC_CLOSE_ALL, IDC_GO, IDOK_ADDRESS, ID_TAB_CLOSE, ID_TAB_CLOSE_OTHERS,
                 ID_TAB_STOP, ID_TAB_REFRESH, ID_TAB_VIEW_SOURCE, ID_TAB_ADD_FAVORITE}) {
    ids.insert(id);
  }
  // Ids the accelerator table has always carried with nothing behind them.
  const std::set<int> served_by_nothing = {ID_GO_NEW_WINDOW_KEY, ID_EDIT_UNDO};
  // Features that come with their own windows.
  const std::set<int> owned_elsewhere = {
  };
  for (int id : ids) {
    if (served_by_nothing.count(id) || owned_elsewhere.count(id)) continue;
    EXPECT_TRUE(frame_->HasHandler(id)) << "no handler for " << id;
  }
  // The exemption works both ways: an id that gains a handler fails here until it is taken off the
  // list.
  for (int id : served_by_nothing) EXPECT_FALSE(frame_->HasHandler(id)) << id;
}

TEST_F(CommandTableTest, TheOpenAddressDialogAsksAgainWhileTheAddressIsEmpty) {
  struct Case {
    std::vector<std::string> typed;  // one entry per showing; "" then OK shows it again
    bool cancel_last;
    int tabs_after;
  };
  // The number of entries is also the expected number of showings. Cancel leaves 3 tabs even with
  // "x" typed, and only a non-blank address with OK makes 4.
  const Case cases[] = {
      {{"x"}, true, 3},                        // Cancel at once
      {{"", "x"}, true, 3},                    // empty, then Cancel
      {{"", "dialog.test/"}, false, 4},        // empty, then an address and OK
      {{"  \t ", "x"}, true, 3},               // blanks, then Cancel
      {{"   ", "dialog.test/"}, false, 4},     // blanks count as empty
  };
  for (const Case& c : cases) {
    Reopen();
    size_t showing = 0;
    platform::ModalResponder previous = platform::SetModalResponder([&](Gtk::Dialog& d) {
      auto* entry = platform::FindWidget<Gtk::Entry>(d);
      // A failed ASSERT in here leaves only the responder, not the whole test.
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->get_text(), "") << "each showing starts empty";
      // The index is held at the last entry, so a dialog shown more often than expected does not
      // read past the end; the count checked after the command reports it.
      const std::string& text = c.typed[std::min(showing, c.typed.size() - 1)];
      entry->set_text(text);
      // The count goes up before the comparison. With two entries the first showing gives 1 >= 2,
      // so OK is pressed on the blank text, and the second gives 2 >= 2, where Cancel may be
      // pressed.
      bool last = ++showing >= c.typed.size();
      Gtk::Button* button = platform::FindButton(d, last && c.cancel_last ? "取消" : "确定");
      ASSERT_NE(button, nullptr);
      button->clicked();
    });
    frame_->OnCommand(ID_FILE_OPEN_ADDRESS);
    // The responder refers to locals of this loop pass, so it has to be removed before they go.
    platform::SetModalResponder(previous);
    EXPECT_EQ(showing, c.typed.size());
    EXPECT_EQ(strip().tab_count(), c.tabs_after);
    if (c.tabs_after == 4) {
      EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://dialog.test/");
      // The address bar keeps the text as typed, while the page reports it with the scheme added.
      EXPECT_EQ(frame_->address_bar().controls().GetEditText(), "dialog.test/");
    }
  }
}

}  // namespace
