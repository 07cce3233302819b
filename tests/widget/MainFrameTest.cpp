/*
 * Opens main windows and checks what they show and do: pane layout, minimum size, menus, closing,
 * handed-over addresses and status text. Most windows come from the fixture's Open, and a test
 * that depends on a setting writes it with Set first, so that the window starts from it. Commands,
 * menu items, keys, pointer crossings and signals are then fed in, and the outcome is read back
 * through the frame's accessors. The last test builds windows that put off filling their menus and
 * compares their MenuOutline text with that of a window filled at once.
 */
#include "frame/MainFrame.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/SingleInstance.h"
#include "groups/GroupStore.h"
#include "platform/webcontrol/WebControl.h"
#include "res/StringTable.h"
#include "res/resource.h"
#include "tests/widget/PointerTest.h"
#include "tests/widget/WidgetTest.h"

namespace {

namespace key = settings::key;

// The token is written as given, with no check, so tests can also store values such as "7" or an
// empty string.
void Set(const char* option_key, const char* token) {
  settings::WriteOption(option_key, settings::OldNames(option_key), token, token);
}

class MainFrameTest : public ::testing::Test {
 protected:
  // The caller owns the window. Events are pumped after show so that sizes and focus have settled
  // before a test reads them.
  std::unique_ptr<CMainFrame> Open() {
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    test::Pump(50);
    return frame;
  }
  // As a fixture member it outlives the windows, which are locals of the test bodies.
  test::ScopedStore store_;
};

TEST_F(MainFrameTest, OpensWithTheCaptionTheSplitPanesAndTheStatusBar) {
  auto frame = Open();
  EXPECT_EQ(frame->get_title(), "Vextramo - ");
  EXPECT_TRUE(frame->group_pane_shown());
  ASSERT_NE(frame->GetTabView(), nullptr);
  // Panes are addressed as row, column: the tree stands in column 0 and the tab view in column 1
  // while the group pane is shown.
  EXPECT_EQ(frame->splitter().GetPane(0, 1), frame->GetTabView());
  EXPECT_EQ(frame->splitter().GetPane(0, 0), &frame->group_tree());
  EXPECT_EQ(frame->splitter().ColumnWidth(0), 150);
  EXPECT_EQ(frame->GetTabView()->tab_count(), 1);
  EXPECT_EQ(frame->GetTabView()->tab_address(0), "about:blank");
  // The group tree starts with its root only.
  auto model = frame->group_tree().model();
  // This has to stop the test on failure, because reading the first row below needs a row to
  // exist.
  ASSERT_EQ(model->children().size(), 1u);
  Glib::ustring root;
  model->children().begin()->get_value(0, root);
  EXPECT_EQ(root, "Tab Groups");
  frame->SetStatusText("完成");
  EXPECT_EQ(frame->status_text(), "完成");
}

TEST_F(MainFrameTest, CannotBeMadeSmallerThanItsMinimum) {
  auto frame = Open();
  frame->unmaximize();
  // Both numbers lie under the minimum, so width and height are each put to the test.
  frame->resize(300, 200);
  test::Pump(200);
  int w = 0, h = 0;
  frame->get_size(w, h);
  EXPECT_GE(w, 710);
  EXPECT_GE(h, 500);
}

TEST_F(MainFrameTest, GroupPaneCommandHidesAndShowsTheTreeKeepingItsWidth) {
  auto frame = Open();
  CTwoView* view = frame->GetTabView();
  // 210 differs from the starting width of 150, so a pane that came back at its first width would
  // fail the check below.
  frame->splitter().set_position(210);
  test::Pump(50);
  // The focus starts inside the pane about to be hidden, which makes the later focus check prove
  // that it moved.
  frame->group_tree().tree().grab_focus();
  ASSERT_TRUE(frame->OnCommand(res::ID_VIEW_GROUP_PANE));
  test::Pump(50);
  EXPECT_FALSE(frame->group_pane_shown());
  EXPECT_FALSE(frame->group_tree().get_visible());
  // The tab view is now the only pane, fills the area and has the focus.
  EXPECT_EQ(frame->splitter().GetPane(0, 0), view);
  EXPECT_EQ(frame->splitter().GetPane(0, 1), nullptr);
  // The view has gone from column 1 to column 0, yet the same object must still be found.
  EXPECT_EQ(frame->GetTabView(), view);
  EXPECT_EQ(view->get_allocated_width(), frame->splitter().get_allocated_width());
  Gtk::Widget* focus = frame->get_focus();
  EXPECT_TRUE(focus && (focus == view || focus->is_ancestor(*view)));

  ASSERT_TRUE(frame->OnCommand(res::ID_VIEW_GROUP_PANE));
  test::Pump(50);
  EXPECT_TRUE(frame->group_pane_shown());
  EXPECT_TRUE(frame->group_tree().get_visible());
  EXPECT_EQ(frame->splitter().ColumnWidth(0), 210);
  EXPECT_EQ(frame->GetTabView(), view);
  EXPECT_EQ(frame->splitter().GetPane(0, 1), view);
}

TEST_F(MainFrameTest, GroupPaneStartsHiddenOnlyWhenTheSettingSaysSo) {
  // Only "0" hides the pane; the empty token and the out-of-range "7" count as shown, just as "1"
  // does.
  for (const char* token : {"0", "1", "", "7"}) {
    Set(key::kVisible, token);
    auto frame = Open();
    bool hidden = std::string(token) == "0";
    EXPECT_EQ(frame->group_pane_shown(), !hidden) << token;
    EXPECT_EQ(frame->group_tree().get_visible(), !hidden) << token;
    EXPECT_NE(frame->GetTabView(), nullptr) << token;
    if (hidden) {
      // Shown later, it comes back at its first width.
      frame->OnCommand(res::ID_VIEW_GROUP_PANE);
      test::Pump(50);
      EXPECT_EQ(frame->splitter().ColumnWidth(0), 150);
    }
  }
}

TEST_F(MainFrameTest, TheGroupPaneMenuItemRunsItsCommand) {
  auto frame = Open();
  Gtk::MenuItem* item = frame->menus().Item(res::ID_VIEW_GROUP_PANE);
  ASSERT_NE(item, nullptr);
  // It sits in the View menu and shows its text and its key.
  Gtk::Menu* view = frame->menus().Popup(frame->menu_bar(), 2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(item->get_parent(), view);
  std::vector<std::string> texts;
  // Returning false keeps the search going, so both the name and the key label are collected.
  // get_label keeps the mnemonic underscore, hence "(_G)".
  platform::FindWidget<Gtk::Label>(*item, [&](Gtk::Label& l) {
    texts.push_back(l.get_label());
    return false;
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"分组栏(_G)", "F4"}));
  item->activate();
  EXPECT_FALSE(frame->group_pane_shown());
  // F4 is its key.
  test::SendKey(*frame, GDK_KEY_F4);
  EXPECT_TRUE(frame->group_pane_shown());
}

TEST_F(MainFrameTest, TheDownloadsWindowComesBackFromTheToolsMenuAndItsKey) {
  int shown = 0;
  platform::SetDownloadsShower([&] { ++shown; });
  auto frame = Open();
  Gtk::MenuItem* item = frame->menus().Item(res::ID_TOOLS_DOWNLOADS);
  ASSERT_NE(item, nullptr);
  Gtk::Menu* tools = frame->menus().Popup(frame->menu_bar(), 6);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(item->get_parent(), tools);
  EXPECT_EQ(test::MenuItemText(*item), "下载(D)");
  item->activate();
  EXPECT_EQ(shown, 1);
  test::SendKey(*frame, GDK_KEY_Y, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(shown, 2);
  // The callback holds a reference to the local count, so it is taken out before that count goes
  // away.
  platform::SetDownloadsShower(nullptr);
}

TEST_F(MainFrameTest, ClosingFollowsTheShutdownSetting) {
  struct Case {
    const char* token;
    const char* press;
    bool asked;
    bool closed;
  };
  // "0" closes without a question and "1" lets the pressed button decide. The empty token and "3"
  // neither ask nor close, even though the confirming button is on offer.
  const Case cases[] = {
      {"0", "确定", false, true},
      {"1", "取消", true, false},
      {"1", "确定", true, true},
      {"", "确定", false, false},
      {"3", "确定", false, false},
  };
  for (const Case& c : cases) {
    Set(key::kConfirmShutdown, c.token);
    auto frame = Open();
    // With a second tab open, the count tells the outcomes apart: 2 if the window stayed, 1 if it
    // closed.
    frame->GetTabView()->OpenTab("", "http://a.test/");
    bool closed = false;
    frame->signal_closed().connect([&] { closed = true; });
    test::BoxRecorder boxes(c.press);
    frame->OnCommand(res::ID_APP_EXIT);
    EXPECT_EQ(closed, c.closed) << c.token << " " << c.press;
    EXPECT_EQ(frame->get_visible(), !c.closed);
    // Closing closes every tab, which leaves the strip's fresh start tab.
    EXPECT_EQ(frame->GetTabView()->tab_count(), c.closed ? 1 : 2);
    ASSERT_EQ(boxes.shown().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes.shown()[0].caption, "Vextramo 关闭选项    ");
      EXPECT_EQ(boxes.shown()[0].text, "您真的想退出 Vextramo 吗?    ");
    }
  }
}

TEST_F(MainFrameTest, AHandOffOpensOneTabAndEmptiesTheValue) {
  auto frame = Open();
  // The address is 3023 characters long, so a hand-off that cut long values short would fail the
  // comparison.
  std::string long_address = "http://example.test/?q=" + std::string(3000, 'z');
  for (const std::string& address : {std::string("http://handed.test/"), long_address}) {
    // Tabs pile up over the passes, so the count is taken anew each time: 1 becomes 2, then 2
    // becomes 3.
    int before = frame->GetTabView()->tab_count();
    CSingleInstance::WriteHandOffAddress(address);
    frame->OnHandOff();
    EXPECT_EQ(frame->GetTabView()->tab_count(), before + 1);
    EXPECT_EQ(frame->GetTabView()->tab_address(frame->GetTabView()->current_tab()), address);
    EXPECT_EQ(CSingleInstance::ReadHandOffAddress(), "");
  }
}

TEST_F(MainFrameTest, AToolBarButtonsPromptGivesWayToThePagesTextWhenThePointerLeaves) {
  auto frame = Open();
  CBrowserTabCtrl& strip = frame->GetTabView()->strip();
  Gtk::Widget* stop = frame->tool_bar().Button(res::ID_VIEW_STOP)->get_child();
  ASSERT_NE(stop, nullptr);
  struct Case {
    const char* page_text;  // the current page's last status text
    const char* after;      // what the status bar shows once the pointer left
  };
  for (const Case& c : {Case{"正在打开网页 http://a.test/...", "正在打开网页 http://a.test/..."},
                        Case{"完成", "完成"}, Case{"", "完成"}}) {
    SCOPED_TRACE(c.page_text);
    // The page's text is reported before the pointer enters, so the prompt covers it and leaving
    // has something to bring back.
    strip.signal_status_text().emit(c.page_text);
    test::Cross(*stop, 5, 5, true);
    EXPECT_EQ(frame->status_text(), res::Prompt(res::ID_VIEW_STOP));
    test::Cross(*stop, 5, 5, false);
    EXPECT_EQ(frame->status_text(), c.after);
  }
}

}  // namespace

// What a menu shell shows: each item's texts (name and shortcut), "*" for a
// check item that is on, "~" for one that cannot be chosen, its menu in
// brackets.
std::string MenuOutline(Gtk::MenuShell& shell) {
  std::string out;
  for (Gtk::Widget* child : shell.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (!item) continue;
    out += out.empty() ? "" : ",";
    // A separator is a menu item too, so it is dealt with before labels and marks are looked at.
    if (dynamic_cast<Gtk::SeparatorMenuItem*>(item)) {
      out += "-";
      continue;
    }
    platform::FindWidget<Gtk::Label>(*item, [&](Gtk::Label& l) {
      // Hidden labels add nothing. An item "Name" with the key "F4" gives "Name|F4|", and
      // "Name|F4|*~" when it is checked and cannot be chosen.
      out += l.get_visible() ? l.get_text() + "|" : "";
      return false;
    });
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item); check && check->get_active()) out += "*";
    if (!item->get_sensitive()) out += "~";
    if (Gtk::Menu* sub = item->get_submenu()) out += "[" + MenuOutline(*sub) + "]";
  }
  return out;
}

// The menus of a window that shows first are filled while its start page
// loads, or sooner when the user comes to the bar or an item is asked for;
// either way they end as those of a window that fills them at once, with
// the favorites, the groups, the closed tabs and the check marks.
TEST_F(MainFrameTest, MenusFilledLaterEndAsTheMenusFilledAtOnce) {
  test::TempDir data;
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer hold once setenv changes the
  // variable.
  std::string old_data_home = old ? old : "";
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  std::filesystem::create_directories(data.path() + "/vextramo/Favorites");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a window reads it.
  std::ofstream(data.path() + "/vextramo/Favorites/Alpha.url")
      << "[InternetShortcut]\r\nURL=http://alpha.test/\r\n";
  ASSERT_EQ(groups::WriteGroupItem("News", "0", "http://a.test/"), 0);
  Set(key::kViewAddressBar, "0");

  // The temporary window lives until the end of the full expression, so its menu bar stays valid
  // during the whole walk.
  std::string at_once = MenuOutline(Open()->menu_bar());
  // Without these two checks, outlines that both lacked the favorite and the group would still
  // compare equal.
  ASSERT_NE(at_once.find("Alpha"), std::string::npos);
  ASSERT_NE(at_once.find("News"), std::string::npos);

  struct Case {
    const char* how;
    std::function<void(CMainFrame&)> fill;
  };
  const Case cases[] = {
      {"once the start page is under way", [](CMainFrame& f) { f.FinishStart(); }},
      {"when the user opens a menu of the bar",
       [](CMainFrame& f) { EXPECT_TRUE(test::OpenMenu(*f.menus().Popup(f.menu_bar(), 0))); }},
      {"when an item is asked for", [](CMainFrame& f) { f.menus().Item(res::ID_VIEW_TOOLBAR); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Passing true makes a window that shows first and fills its menus later; filled() is still
    // false after the pump below.
    CMainFrame frame(true);
    frame.show();
    test::Pump(50);
    // The bar shows its entries from the start.
    std::vector<std::string> entries;
    for (Gtk::Widget* child : frame.menu_bar().get_children()) {
      entries.push_back(test::MenuItemText(*dynamic_cast<Gtk::MenuItem*>(child)));
    }
    EXPECT_EQ(entries.size(), Open()->menu_bar().get_children().size());
    EXPECT_FALSE(frame.menus().filled());
    c.fill(frame);
    // One of the cases leaves a menu of the bar open, so it is closed before the outline is read.
    frame.menu_bar().deselect();
    test::Pump(30);
    EXPECT_EQ(MenuOutline(frame.menu_bar()), at_once);
    // A second fill adds nothing.
    frame.FinishStart();
    EXPECT_EQ(MenuOutline(frame.menu_bar()), at_once);
  }
  setenv("XDG_DATA_HOME", old_data_home.c_str(), 1);
}
