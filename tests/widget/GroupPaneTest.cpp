// The pane beyond the group names: items under an expanded group, the
// search above the tree, and bringing a deleted group back, as a person
// uses them.
#include "groups/GroupSearch.h"
#include "groups/OneView.h"
#include "groups/RecentlyDeletedDlg.h"
#include "tests/widget/GroupTest.h"

namespace {

using namespace test;
namespace key = settings::key;

class GroupPaneTest : public GroupWindowTest {
 protected:
  std::string Markup(const Gtk::TreeModel::Path& path) {
    return Glib::ustring((*pane().model()->get_iter(path))[pane().columns().markup]);
  }
  void Search(const std::string& text) {
    pane().search_entry().set_text(text);
    pane().ApplySearch();
    Pump();
  }
};

TEST_F(GroupPaneTest, AnExpandedGroupListsItsItemsAndAClickOpensOne) {
  StoreTitled();
  Open();
  EXPECT_TRUE(pane().ItemTexts("Alpha").empty());  // nothing read before it is expanded
  Expand(0);
  EXPECT_EQ(pane().ItemTexts("Alpha"), (Names{"首页 Alpha", "http://a1.test/"}));
  Gtk::TreeIter first = pane().model()->get_iter(ItemPath(0, 0));
  EXPECT_EQ(Glib::ustring((*first)[pane().columns().tip]), "首页 Alpha\nhttp://a0.test/");

  SetOption(key::kClose, "1");
  ClickRow(tree(), ItemPath(0, 1));
  // A new current tab beside the start tab: the open tabs stay.
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://a1.test/"}));
  EXPECT_EQ(strip().current_tab(), 1);
  // The group's own row still opens the whole group.
  ClickRow(tree(), GroupPath(0));
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/"}));
}

// The triangle of the group just opened shows and hides its pages and
// opens none of them again.
TEST_F(GroupPaneTest, TheTriangleOfTheSelectedGroupOnlyShowsOrHidesItsItems) {
  StoreTitled();
  SetOption(key::kClose, "0");
  Open();
  ClickRow(tree(), GroupPath(0));
  ASSERT_EQ(Selected(), "Alpha");
  const Names opened = Addresses();
  ASSERT_EQ(opened, (Names{"about:blank", "http://a0.test/", "http://a1.test/"}));
  // The triangle sits just before the row's picture.
  Gdk::Rectangle cell;
  tree().get_cell_area(GroupPath(0), *tree().get_column(0), cell);
  double x = cell.get_x() - 8, y = cell.get_y() + cell.get_height() / 2.0;
  ClickAt(tree(), x, y);
  EXPECT_TRUE(tree().row_expanded(GroupPath(0)));
  EXPECT_EQ(pane().ItemTexts("Alpha"), (Names{"首页 Alpha", "http://a1.test/"}));
  EXPECT_EQ(Addresses(), opened);
  ClickAt(tree(), x, y);
  EXPECT_FALSE(tree().row_expanded(GroupPath(0)));
  EXPECT_EQ(Addresses(), opened);
  EXPECT_EQ(Selected(), "Alpha");
}

TEST_F(GroupPaneTest, EnterOpensTheSelectedGroupOrItemAndTheArrowsOpenNothing) {
  StoreTitled();
  Open();
  SetOption(key::kClose, "1");
  Expand(0);
  Pump();
  tree().grab_focus();
  auto press = [&](guint key) {
    SendKey(*frame_, key);
    Pump();
  };
  // The keyboard walks from the group to its items: nothing opens.
  tree().set_cursor(GroupPath(0));
  Pump();
  auto selected = [&] { return pane().model()->get_path(tree().get_selection()->get_selected()); };
  press(GDK_KEY_Down);
  ASSERT_EQ(selected(), ItemPath(0, 0));
  press(GDK_KEY_Down);
  ASSERT_EQ(selected(), ItemPath(0, 1));
  EXPECT_EQ(Addresses(), (Names{"about:blank"}));
  press(GDK_KEY_Return);
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://a1.test/"}));
  // Enter on the group's own row opens the whole group. (The new tab's
  // page took the keys; the user comes back to the tree.)
  tree().grab_focus();
  press(GDK_KEY_Up);
  press(GDK_KEY_Up);
  ASSERT_EQ(selected(), GroupPath(0));
  press(GDK_KEY_KP_Enter);
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/"}));
}

TEST_F(GroupPaneTest, TheItemsFollowChangesFromTheMenuTheRenameAndTheUndo) {
  StoreTitled();
  Open();
  Expand(0);
  OpenTabs({"http://added.test/"});
  DialogScript script;
  script.Then([](Gtk::Dialog& d) {
    auto& list = dynamic_cast<CGroupListDlg&>(d);
    Retype(list.name_edit(), "Alpha");
    list.ok_button().clicked();
  });
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  EXPECT_EQ(pane().ItemTexts("Alpha"),
            (Names{"首页 Alpha", "http://a1.test/", "http://added.test/"}));

  // Replaced by the open tabs: the items are the tabs, and undo is offered.
  script.Then([](Gtk::Dialog& d) {
    auto& list = dynamic_cast<CGroupListDlg&>(d);
    Retype(list.name_edit(), "Alpha");
    list.ok_button().clicked();
  });
  script.Box("确定");
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(pane().ItemTexts("Alpha"), (Names{"about:blank", "http://added.test/"}));
  EXPECT_TRUE(pane().undo_bar().get_visible());
  // The old version comes back under a name the user gives, as "Alpha" is
  // taken by the tabs: told so first.
  script.Box();
  script.Then([](Gtk::Dialog& d) {
    auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
    Retype(rename.name_edit(), "Alpha old");
    rename.ok_button().clicked();
  });
  pane().undo_button().clicked();
  Pump();
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "新闻", "Alpha old"}));
  EXPECT_EQ(groups::ReadGroupItems("Alpha old"),
            (Items{{"0", "http://a0.test/"}, {"1", "http://a1.test/"},
                   {"http://added.test/", "http://added.test/"}}));

  // A rename keeps the expanded items.
  ClickRow(tree(), GroupPath(0), 3);
  script.Then([](Gtk::Dialog& d) {
    auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
    Retype(rename.name_edit(), "Beta");
    rename.ok_button().clicked();
  });
  ChooseMenuItem(pane().context_menu(0), "重命名(R)...");
  EXPECT_EQ(pane().ItemTexts("Beta"), (Names{"about:blank", "http://added.test/"}));
}

TEST_F(GroupPaneTest, ADeletedGroupComesBackWithTheUndoBarUnderItsNameOrAnother) {
  StoreTitled();
  Open();
  DialogScript script;
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "删除(D)... ");
  EXPECT_EQ(TreeGroups(), Names{"新闻"});
  ASSERT_TRUE(pane().undo_bar().get_visible());
  pane().undo_button().clicked();
  Pump();
  EXPECT_FALSE(pane().undo_bar().get_visible());
  EXPECT_EQ(TreeGroups(), (Names{"新闻", "Alpha"}));
  EXPECT_EQ(MenuGroups(), (Names{"新闻", "Alpha"}));
  EXPECT_EQ(groups::ReadTitledItems("Alpha")[0].title, "首页 Alpha");

  // Deleted again, then a group of that name made: the restore asks for
  // another name.
  ClickRow(tree(), GroupPath(1), 3);
  ChooseMenuItem(pane().context_menu(0), "删除(D)... ");
  ASSERT_EQ(groups::WriteGroupItem("alpha", "x", "http://x.test/"), 0);
  script.Then([](Gtk::Dialog& d) {
    auto& list = dynamic_cast<CRecentlyDeletedDlg&>(d);
    ASSERT_EQ(list.rows()->children().size(), 1u);
    list.restore_button().clicked();
    EXPECT_EQ(list.rows()->children().size(), 0u);
    list.close_button().clicked();
  });
  // Told why, asked for a name, and told again when the name given is
  // taken too (letter case aside).
  script.Box();
  script.Then([](Gtk::Dialog& d) {
    auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
    EXPECT_EQ(rename.name_edit().get_text(), "Alpha");
    Retype(rename.name_edit(), "ALPHA");
    rename.ok_button().clicked();
  });
  script.Box();
  script.Then([](Gtk::Dialog& d) {
    auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
    EXPECT_EQ(rename.name_edit().get_text(), "ALPHA");
    Retype(rename.name_edit(), "Alpha 2");
    rename.ok_button().clicked();
  });
  frame_->OnCommand(res::ID_GROUP_RECENTLY_DELETED);
  EXPECT_EQ(script.left(), 0u);
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].text, "已有名为“Alpha”的分组。请换一个名称。");
  EXPECT_EQ(script.boxes()[1].text, "已有名为“ALPHA”的分组。请换一个名称。");
  EXPECT_EQ(groups::ListGroups(), (Names{"alpha", "Alpha 2", "新闻"}));
  EXPECT_EQ(groups::ReadGroupItems("Alpha 2"),
            (Items{{"0", "http://a0.test/"}, {"1", "http://a1.test/"}}));
}

TEST_F(GroupPaneTest, TheSearchFiltersTheTreeBoldsTheMatchesOpensTheFirstAndClears) {
  StoreTitled();
  Open();
  frame_->OnCommand(res::ID_GROUP_FIND);
  EXPECT_TRUE(pane().search_entry().has_focus());
  Search("新闻");
  EXPECT_EQ(TreeGroups(), Names{"新闻"});
  EXPECT_EQ(pane().ItemTexts("新闻"), Names{"今日新闻"});
  EXPECT_EQ(Markup(GroupPath(0)), "<b>新闻</b>");
  EXPECT_EQ(Markup(ItemPath(0, 0)), "今日<b>新闻</b>");

  Search("ALPHA a0");
  EXPECT_EQ(TreeGroups(), Names{"Alpha"});
  EXPECT_EQ(pane().ItemTexts("Alpha"), Names{"首页 Alpha"});
  EXPECT_EQ(Markup(ItemPath(0, 0)), "首页 <b>Alpha</b>");
  Search("nothing here");
  EXPECT_TRUE(TreeGroups().empty());

  Search("a1.test");
  pane().search_entry().activate();
  Pump();
  EXPECT_EQ(Addresses(), (Names{"about:blank", "http://a1.test/"}));

  // Esc: every group is back, none bold.
  GdkEvent* esc = gdk_event_new(GDK_KEY_PRESS);
  esc->key.window = GDK_WINDOW(g_object_ref(pane().search_entry().get_window()->gobj()));
  esc->key.keyval = GDK_KEY_Escape;
  gdk_event_set_device(esc, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  pane().search_entry().event(esc);
  gdk_event_free(esc);
  Pump();
  EXPECT_EQ(pane().search_entry().get_text(), "");
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "新闻"}));
  EXPECT_EQ(Markup(GroupPath(0)), "Alpha");
}

// A group made while a search is shown shows as the search finds it: saved
// from the tabs or imported, it is there with its matching items when it
// matches, and not at all when it does not.
TEST_F(GroupPaneTest, AGroupMadeUnderASearchShowsAsTheSearchFindsIt) {
  StoreTitled();
  Open();
  OpenTabs({"http://added.test/"});
  auto save_as = [&](const std::string& name) {
    DialogScript script;
    script.Then([name](Gtk::Dialog& d) {
      auto& list = dynamic_cast<CGroupListDlg&>(d);
      Retype(list.name_edit(), name);
      list.ok_button().clicked();
    });
    frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
    Pump();
    EXPECT_EQ(script.left(), 0u);
  };
  Search("added");
  save_as("Fresh");
  EXPECT_EQ(TreeGroups(), Names{"Fresh"});
  EXPECT_EQ(pane().ItemTexts("Fresh"), Names{"http://added.test/"});
  Search("新闻");
  save_as("Other");
  EXPECT_EQ(TreeGroups(), Names{"新闻"});
  // Without the search every group is there, in the store's order.
  Search("");
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "Fresh", "Other", "新闻"}));
}

TEST_F(GroupPaneTest, RepeatedItemsGoFromTheTreesMenuAndComeBackWithUndo) {
  Store("G", {{"0", "http://Dup.test/"}, {"1", "http://dup.test/#top"}, {"2", "http://other.test/"}});
  Open();
  Expand(0);
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "删除重复项目(U)");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"0", "http://Dup.test/"}, {"2", "http://other.test/"}}));
  EXPECT_EQ(pane().ItemTexts("G"), (Names{"http://Dup.test/", "http://other.test/"}));
  ASSERT_TRUE(pane().undo_bar().get_visible());
  DialogScript script;
  script.Box();  // "G" is taken by the group itself
  script.Then([](Gtk::Dialog& d) {
    auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
    rename.cancel_button().clicked();
  });
  pane().undo_button().clicked();
  Pump();
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(groups::ListGroups(), Names{"G"});
}

}  // namespace
