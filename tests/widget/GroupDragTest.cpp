// Dragging between the group tree and the tab strip, and within the tree,
// through the toolkit's drag signals: where a drag may go and which row
// shows it, and what the store and the window hold after the drop.
#include "groups/OneView.h"
#include "tabs/DragTargets.h"
#include "tests/widget/DragTest.h"
#include "tests/widget/GroupTest.h"

namespace groups {
inline void PrintTo(const TitledItem& item, std::ostream* os) {
  *os << "{\"" << item.name << "\", \"" << item.address << "\", \"" << item.title << "\"}";
}
}  // namespace groups

namespace {

using namespace test;
namespace key = settings::key;

constexpr GdkDragAction kMoveOrCopy = GdkDragAction(GDK_ACTION_MOVE | GDK_ACTION_COPY);

class GroupDragTest : public GroupWindowTest {
 protected:
  // A drag from the tree begins on the row the press selected.
  void PressSelects(const Gtk::TreeModel::Path& path) { tree().get_selection()->select(path); }
  // The point over a row of the tree, a tenth from its top (0.1), in its
  // middle (0.5) or a tenth from its bottom (0.9).
  static std::pair<int, int> At(Gtk::TreeView& tree, const Gtk::TreeModel::Path& path, double at = 0.5) {
    int x = 0, y = 0;
    RowDragPoint(tree, path, &x, &y, at);
    return {x, y};
  }
  // The empty space below the tree's rows.
  std::pair<int, int> BelowRows() { return {20, tree().get_allocated_height() - 6}; }
  // The row the tree shows as where the drag goes, and how ("" for none).
  std::string Shown() {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewDropPosition position = Gtk::TREE_VIEW_DROP_BEFORE;
    tree().get_drag_dest_row(path, position);
    if (path.empty()) return "";
    const char* how[] = {"before", "after", "into", "into"};
    return path.to_string() + " " + how[position];
  }
  // The middle of tab `index`, and a point of the page above the tabs.
  std::pair<int, int> OnTab(int index) {
    PumpUntil([&] { return strip().TabRect(index).get_width() > 0; }, 5000);
    Gdk::Rectangle r = strip().TabRect(index);
    return {r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2};
  }
  std::pair<int, int> OnPage() { return {40, strip().TabRect(0).get_y() - 40}; }
  // A press on tab `index`, as a drag of it begins.
  void PressTab(int index) {
    auto [x, y] = OnTab(index);
    WindowPoint at = WindowAt(strip(), x, y);
    SendButton(at.window, at.x, at.y, 1, GDK_BUTTON_PRESS, NextEventTime());
    Pump();
  }
  std::vector<groups::TitledItem> Titled(const std::string& group) {
    std::vector<groups::TitledItem> items = groups::ReadTitledItems(group);
    for (auto& item : items) item.saved = 0;
    return items;
  }
};

// Items dragged within the tree: where each drop goes, what the tree shows
// on the way, and the store afterwards.
TEST_F(GroupDragTest, AnItemMovesToAnotherGroupCopiesWithCtrlAndReordersWithinItsOwn) {
  StoreTitled();
  Open();
  Expand(0);
  Expand(1);
  // Rows: 0 root; 0:0 Alpha (0:0:0 "首页 Alpha", 0:0:1 a1); 0:1 新闻 (0:1:0 今日新闻).

  // Within its group: the second item over the top of the first goes before it.
  {
    PressSelects(ItemPath(0, 1));
    Drag drag(tree(), drag::kItemTarget, kMoveOrCopy);
    EXPECT_EQ(drag.Data(), "Alpha\n1");
    auto [x, y] = At(tree(), ItemPath(0, 0), 0.1);
    EXPECT_EQ(drag.Over(tree(), x, y), GDK_ACTION_MOVE);
    EXPECT_EQ(Shown(), "0:0:0 before");
    EXPECT_EQ(drag.Drop(tree(), x, y), GDK_ACTION_MOVE);
  }
  EXPECT_EQ(pane().ItemTexts("Alpha"), (Names{"http://a1.test/", "首页 Alpha"}));
  EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"1", "http://a1.test/"}, {"0", "http://a0.test/"}}));

  // Onto the other group's row, anywhere on it: to its end, the row shown
  // whole, the title along; a name taken there gives way.
  {
    PressSelects(ItemPath(0, 1));
    Drag drag(tree(), drag::kItemTarget, kMoveOrCopy);
    auto [x, y] = At(tree(), GroupPath(1), 0.1);
    drag.Over(tree(), x, y);
    EXPECT_EQ(Shown(), "0:1 into");
    EXPECT_EQ(drag.Drop(tree(), x, y), GDK_ACTION_MOVE);
  }
  EXPECT_EQ(pane().ItemTexts("Alpha"), Names{"http://a1.test/"});
  EXPECT_EQ(pane().ItemTexts("新闻"), (Names{"今日新闻", "首页 Alpha"}));
  EXPECT_EQ(groups::ReadGroupItems("新闻"),
            (Items{{"0", "http://news.test/"}, {"0 (2)", "http://a0.test/"}}));
  EXPECT_EQ(Titled("新闻")[1].title, "首页 Alpha");

  // With Ctrl (only the copy allowed): copied before the other group's first item.
  {
    PressSelects(ItemPath(0, 0));
    Drag drag(tree(), drag::kItemTarget, GDK_ACTION_COPY);
    auto [x, y] = At(tree(), ItemPath(1, 0), 0.1);
    EXPECT_EQ(drag.Drop(tree(), x, y), GDK_ACTION_COPY);
  }
  EXPECT_EQ(pane().ItemTexts("Alpha"), Names{"http://a1.test/"});
  EXPECT_EQ(pane().ItemTexts("新闻"), (Names{"http://a1.test/", "今日新闻", "首页 Alpha"}));

  // Onto the root or below the rows an item has nowhere to go.
  {
    PressSelects(ItemPath(0, 0));
    Drag drag(tree(), drag::kItemTarget, kMoveOrCopy);
    auto [rx, ry] = At(tree(), RootPath());
    EXPECT_EQ(drag.Drop(tree(), rx, ry), 0);
    EXPECT_EQ(Shown(), "");
    auto [bx, by] = BelowRows();
    EXPECT_EQ(drag.Drop(tree(), bx, by), 0);
  }
  EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"1", "http://a1.test/"}}));
}

TEST_F(GroupDragTest, AnItemReorderedWhileASearchHidesSomeGoesWhereItWasShown) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a.test/", "x one"},
                                              {"http://b.test/", "hidden"},
                                              {"http://c.test/", "x two"}}),
            0);
  Open();
  pane().search_entry().set_text("x");
  pane().ApplySearch();
  Pump();
  ASSERT_EQ(pane().ItemTexts("G"), (Names{"x one", "x two"}));
  // "x one" after "x two": last, behind the item the search hides.
  PressSelects(ItemPath(0, 0));
  {
    Drag drag(tree(), drag::kItemTarget, kMoveOrCopy);
    auto [x, y] = At(tree(), ItemPath(0, 1), 0.9);
    EXPECT_EQ(drag.Drop(tree(), x, y), GDK_ACTION_MOVE);
  }
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"1", "http://b.test/"}, {"2", "http://c.test/"},
                                                {"0", "http://a.test/"}}));
  EXPECT_EQ(pane().ItemTexts("G"), (Names{"x two", "x one"}));
}

TEST_F(GroupDragTest, ATabOnAGroupAddsItsPageEvenBeforeItHasLoaded) {
  StoreTitled();
  Open();
  Expand(1);
  // A tab of a former session that has not loaded: it knows its page.
  session::Saved saved;
  for (auto [address, title] : {std::pair{"http://shown.test/", "Shown"},
                                std::pair{"http://later.test/", "稍后阅读"}}) {
    CTab::Snapshot tab;
    tab.address = address;
    tab.title = title;
    saved.tabs.push_back(tab);
  }
  saved.current = 0;
  strip().RestoreTabs(saved, false);
  Pump();
  ASSERT_EQ(strip().tab_count(), 3);
  ASSERT_FALSE(strip().model().tab(2)->loaded());
  PressTab(2);
  ASSERT_EQ(strip().current_tab(), 2);
  {
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    EXPECT_EQ(drag.Data(), "http://later.test/\n稍后阅读");
    // On an item: its group takes the page, the group's row shown.
    auto [x, y] = At(tree(), ItemPath(1, 0), 0.1);
    EXPECT_EQ(drag.Over(tree(), x, y), GDK_ACTION_COPY);
    EXPECT_EQ(Shown(), "0:1 into");
    // Over the tab row the tab would move there, which no group frame shows.
    auto [tx, ty] = OnTab(0);
    EXPECT_EQ(drag.Over(strip(), tx, ty), GDK_ACTION_COPY);
    EXPECT_FALSE(strip().drop_highlighted());
    drag.Leave(strip());
    EXPECT_EQ(drag.Drop(tree(), x, y), GDK_ACTION_COPY);
  }
  EXPECT_EQ(Titled("新闻"), (std::vector<groups::TitledItem>{
                                 {"0", "http://news.test/", "今日新闻", 0},
                                 {"http://later.test/", "http://later.test/", "稍后阅读", 0}}));
  EXPECT_EQ(pane().ItemTexts("新闻"), (Names{"今日新闻", "稍后阅读"}));
  // The tab stays open.
  EXPECT_EQ(strip().tab_count(), 3);
}

// A tab let go where nothing takes it, such as its own page, stays where
// it was, and the strip goes on working.
TEST_F(GroupDragTest, ATabLetGoWhereNothingTakesItStaysWhereItWas) {
  Open();
  strip().AddTab("", "http://one.test/", true);
  strip().AddTab("", "http://two.test/", true);
  PressTab(1);
  {
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    auto [x, y] = OnPage();
    EXPECT_EQ(drag.Over(strip(), x, y), 0);
    drag.Leave(strip());
    drag.Fail();
  }
  ASSERT_EQ(strip().tab_count(), 3);
  EXPECT_EQ(strip().tab_address(1), "http://one.test/");
  EXPECT_EQ(strip().current_tab(), 1);
  strip().CloseCurrentTab();
  EXPECT_EQ(strip().tab_count(), 2);
}

// A drag of a row as the pointer begins it: pressed, and moved on with the
// button held past the drag threshold. Returns the drag, null when none.
Glib::RefPtr<Gdk::DragContext> BeginRowDrag(Gtk::TreeView& tree, const Gtk::TreeModel::Path& row) {
  Glib::RefPtr<Gdk::DragContext> begun;
  sigc::connection watch = tree.signal_drag_begin().connect(
      [&](const Glib::RefPtr<Gdk::DragContext>& context) { begun = context; });
  // On the row's picture and the start of its name.
  Gdk::Rectangle cell;
  tree.get_cell_area(row, *tree.get_column(0), cell);
  double x = cell.get_x() + 10, y = cell.get_y() + cell.get_height() / 2.0;
  GdkWindow* bin = tree.get_bin_window()->gobj();
  guint32 time = NextEventTime();
  SendButton(bin, x, y, 1, GDK_BUTTON_PRESS, time);
  Pump();
  GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
  motion->motion.window = GDK_WINDOW(g_object_ref(bin));
  motion->motion.send_event = TRUE;
  motion->motion.time = time + 50;
  motion->motion.x = x + 40;
  motion->motion.y = y + 40;
  motion->motion.state = GDK_BUTTON1_MASK;
  gdk_event_set_device(motion, Pointer());
  gtk_main_do_event(motion);
  gdk_event_free(motion);
  Pump();
  watch.disconnect();
  return begun;
}

// The button let go after BeginRowDrag, where nothing takes the drag.
void LetGoOverNothing(Gtk::TreeView& tree, const Glib::RefPtr<Gdk::DragContext>& drag) {
  gtk_drag_cancel(drag->gobj());
  SendButton(tree.get_bin_window()->gobj(), 0, 0, 1, GDK_BUTTON_RELEASE, NextEventTime());
  Pump();
}

// A group or a page dragged off and let go where nothing takes it: the
// drag ends and its picture leaves the screen.
TEST_F(GroupDragTest, ARowLetGoWhereNothingTakesItLeavesNoPictureBehind) {
  StoreTitled();
  Open();
  Expand(0);
  for (const Gtk::TreeModel::Path& row : {GroupPath(0), ItemPath(0, 1)}) {
    SCOPED_TRACE(row.to_string());
    Glib::RefPtr<Gdk::DragContext> drag = BeginRowDrag(tree(), row);
    ASSERT_TRUE(drag);
    GdkWindow* picture = gdk_drag_context_get_drag_window(drag->gobj());
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gdk_window_is_visible(picture); }, 2000));
    gtk_drag_cancel(drag->gobj());
    EXPECT_TRUE(PumpUntil([&] { return !gdk_window_is_visible(picture); }, 3000));
    SendButton(tree().get_bin_window()->gobj(), 0, 0, 1, GDK_BUTTON_RELEASE, NextEventTime());
    Pump();
  }
  // Nothing moved, and nothing opened.
  EXPECT_EQ(strip().tab_count(), 1);
  EXPECT_EQ(groups::ReadGroupItems("Alpha").size(), 2u);
}

// A page with a very long title in sight makes the tree's rows far wider
// than the screen; a drag from the tree still begins, and the program goes
// on (the display cannot make a picture that wide).
TEST_F(GroupDragTest, ARowDragsWhileAVeryLongTitleIsInSight) {
  std::string title;
  for (int i = 0; i < 3000; ++i) title += "长";
  ASSERT_EQ(groups::SaveTabPagesToGroup("Alpha", {{"http://long.test/", title},
                                                  {"http://short.test/", "short"}}),
            0);
  Open();
  Expand(0);
  // The rows are laid out once the main loop has measured the long title.
  ASSERT_TRUE(PumpUntil([&] { return tree().get_bin_window()->get_width() > 32767; }, 5000))
      << tree().get_bin_window()->get_width();
  for (const Gtk::TreeModel::Path& row : {GroupPath(0), ItemPath(0, 1)}) {
    SCOPED_TRACE(row.to_string());
    Glib::RefPtr<Gdk::DragContext> drag = BeginRowDrag(tree(), row);
    ASSERT_TRUE(drag);
    // The display has answered everything asked of it so far.
    gdk_display_sync(gdk_display_get_default());
    Pump();
    LetGoOverNothing(tree(), drag);
  }
  EXPECT_EQ(groups::ReadGroupItems("Alpha").size(), 2u);
}

// A tab let go on the tab row takes the place of the tab there, or the last
// place right of the last tab; it stays current, its page goes along, and
// the session keeps the new order.
TEST_F(GroupDragTest, ATabLetGoOnTheRowMovesThere) {
  Open();
  OpenTabs({"http://one.test/", "http://two.test/", "http://three.test/"});
  auto move = [&](int from, std::pair<int, int> at) {
    strip().model().Select(from);
    PressTab(from);
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    return drag.DropHere(strip(), at.first, at.second);
  };
  CBrowserPageDlg* one = strip().page(1);
  ASSERT_TRUE(move(1, OnTab(3)));
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://two.test/", "http://three.test/", "http://one.test/"}));
  EXPECT_EQ(strip().current_tab(), 3);
  EXPECT_EQ(strip().page(3), one);
  EXPECT_EQ(strip().get_current_page(), 3);
  for (int i = 0; i < strip().tab_count(); ++i) {
    EXPECT_EQ(strip().get_tab_label(*strip().get_nth_page(i)), strip().TabLabel(i)) << i;
  }
  ASSERT_TRUE(move(1, OnTab(0)));
  EXPECT_EQ(Addresses(), (Names{"http://two.test/", "about:blank", "http://three.test/", "http://one.test/"}));
  Gdk::Rectangle last = strip().TabRect(3);
  ASSERT_TRUE(move(0, {last.get_x() + last.get_width() + 30, last.get_y() + last.get_height() / 2}));
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://three.test/", "http://one.test/", "http://two.test/"}));
  frame_->GetTabView()->session().Flush();
  std::vector<std::string> kept;
  for (const CTab::Snapshot& tab : session::ReadSaved(platform::Store()).tabs) kept.push_back(tab.address);
  EXPECT_EQ(kept, Addresses());
}

TEST_F(GroupDragTest, ATabOnTheRootBecomesAGroupNamedAsSavingTheTabsIs) {
  StoreTitled();
  Open();
  OpenTabs({"http://t1.test/"});
  DialogScript script;
  auto name = [](const std::string& typed) {
    return [typed](Gtk::Dialog& d) {
      auto& list = dynamic_cast<CGroupListDlg&>(d);
      EXPECT_EQ(list.ok_button().get_label(), "将分组项目另存为");
      Retype(list.name_edit(), typed);
      list.ok_button().clicked();
    };
  };

  // Below the rows: a new group of that one page, in the tree and the menu.
  script.Then(name("Later"));
  {
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    auto [x, y] = BelowRows();
    EXPECT_EQ(drag.Over(tree(), x, y), GDK_ACTION_COPY);
    EXPECT_EQ(Shown(), "0 into");
    drag.Drop(tree(), x, y);
  }
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(groups::ReadGroupItems("Later"), (Items{{"0", "http://t1.test/"}}));
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "新闻", "Later"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "新闻", "Later"}));

  // On the root, an existing name: asked about, then the group holds only
  // the page, and its old version can be brought back.
  script.Then(name("Alpha")).Box("确定");
  {
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    auto [x, y] = At(tree(), RootPath());
    drag.Drop(tree(), x, y);
  }
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(script.boxes().back().text, "你想要重新写入已存在的分组项目吗?              ");
  EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"0", "http://t1.test/"}}));
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "新闻", "Later"}));
  EXPECT_TRUE(pane().undo_bar().get_visible());

  // Cancelled: nothing stored.
  script.Then([](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_CANCEL); });
  {
    Drag drag(strip(), drag::kTabTarget, GDK_ACTION_COPY);
    auto [x, y] = BelowRows();
    drag.Drop(tree(), x, y);
  }
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha", "Later", "新闻"}));
  EXPECT_EQ(strip().tab_count(), 2);
}

TEST_F(GroupDragTest, AGroupOnTheTabRowOpensAsAClickDoesAndNowhereElse) {
  StoreTitled();
  SetOption(key::kClose, "0");
  Open();
  // The press that begins the drag opens nothing by itself.
  double px = 0, py = 0;
  RowPoint(tree(), GroupPath(0), &px, &py);
  SendButton(tree().get_bin_window()->gobj(), px, py, 1, GDK_BUTTON_PRESS, NextEventTime());
  Pump();
  EXPECT_EQ(Selected(), "Alpha");
  EXPECT_EQ(strip().tab_count(), 1);
  {
    Drag drag(tree(), drag::kGroupTarget, GDK_ACTION_COPY);
    EXPECT_EQ(drag.Data(), "Alpha");
    // The tree does not take groups, nor the pages above the tab row.
    auto [gx, gy] = At(tree(), GroupPath(1));
    EXPECT_EQ(drag.Over(tree(), gx, gy), 0);
    auto [px2, py2] = OnPage();
    EXPECT_EQ(drag.Over(strip(), px2, py2), 0);
    EXPECT_FALSE(strip().drop_highlighted());
    auto [x, y] = OnTab(0);
    EXPECT_EQ(drag.Over(strip(), x, y), GDK_ACTION_COPY);
    EXPECT_TRUE(strip().drop_highlighted());
    drag.Leave(strip());
    EXPECT_FALSE(strip().drop_highlighted());
    EXPECT_EQ(drag.Drop(strip(), x, y), GDK_ACTION_COPY);
  }
  // Beside the open tab, as "GENERAL\CLOSE" = "0" says.
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://a0.test/", "http://a1.test/"}));

  // With no such setting a click opens nothing, and so does the drop.
  SetOption(key::kClose, "");
  {
    PressSelects(GroupPath(1));
    Drag drag(tree(), drag::kGroupTarget, GDK_ACTION_COPY);
    auto [x, y] = OnTab(0);
    drag.Drop(strip(), x, y);
  }
  EXPECT_EQ(strip().tab_count(), 3);
}

}  // namespace
