// The group tree pane, used with the mouse: what it lists, what a click
// opens, its context menus, delete, rename and the group editor.
#include "chrome/UiBuilder.h"
#include "groups/OneView.h"
#include "tests/widget/GroupTest.h"

namespace {

using namespace test;
using groups::GroupItem;
namespace key = settings::key;

class GroupTreeTest : public GroupWindowTest {
 protected:
  // Three groups in the store's order (names sort without regard to case).
  void StoreThree() {
    Store("Alpha", {{"0", "http://a0.test/"}, {"1", "http://a1.test/"}});
    Store("beta", {{"0", "http://b0.test/"}});
    Store("Gamma", {});
  }
  bool SamePixbuf(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
    return a && b && a->gobj() == b->gobj();
  }
};

TEST_F(GroupTreeTest, ListsTheRootAloneOrTheStoredGroupsInStoreOrderWithTheirPictures) {
  Open();
  // No groups: the root alone, with icon 139, closed.
  ASSERT_EQ(pane().model()->children().size(), 1u);
  Gtk::TreeRow root = *pane().root();
  EXPECT_EQ(Glib::ustring(root[pane().columns().name]), "Tab Groups");
  EXPECT_TRUE(SamePixbuf(root[pane().columns().image], pane().images()[3]));
  EXPECT_TRUE(TreeGroups().empty());
  EXPECT_FALSE(tree().row_expanded(RootPath()));

  // The four pictures: 16 x 16, in the order 142, 141, 140, 139, and
  // pictures of their own.
  ASSERT_EQ(pane().images().size(), 4u);
  for (const auto& image : pane().images()) {
    EXPECT_EQ(image->get_width(), 16);
    EXPECT_EQ(image->get_height(), 16);
  }
  auto raw = [](const Glib::RefPtr<Gdk::Pixbuf>& p) {
    return std::string(reinterpret_cast<const char*>(p->get_pixels()),
                       p->get_rowstride() * p->get_height());
  };
  EXPECT_NE(raw(pane().images()[0]), raw(pane().images()[3]));
  // On a screen of scale 2 the tree draws them again at 32 x 32.
  for (const auto& image : pane().images()) {
    Glib::RefPtr<Gdk::Pixbuf> sharp = CUiBuilder::ScaledImage(image, 2);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->get_width(), 32);
    EXPECT_EQ(sharp->get_height(), 32);
  }

  frame_.reset();
  StoreThree();
  Open();
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "beta", "Gamma"}));
  for (const Gtk::TreeRow& row : pane().root()->children()) {
    EXPECT_TRUE(SamePixbuf(row[pane().columns().image], pane().images()[0]));
  }
  EXPECT_FALSE(tree().row_expanded(RootPath()));
  // A double click on the root opens it, another closes it.
  DoubleClickRow(tree(), RootPath());
  EXPECT_TRUE(tree().row_expanded(RootPath()));
  DoubleClickRow(tree(), RootPath());
  EXPECT_FALSE(tree().row_expanded(RootPath()));
}

// Names that are not UTF-8 come only from a store damaged or edited outside
// the program; each row still shows its own name, the bad byte replaced.
TEST_F(GroupTreeTest, ANameThatIsNotUtf8ShowsAsItselfAndNotAsTheRowAbove) {
  Store("Alpha", {{"0", "http://a0.test/"}});
  Store("Bad\xffName", {{"Item\xfe", "http://b.test/\xfd"}});
  Open();
  Expand(1);
  auto shown = [&](const Gtk::TreeModel::Path& path,
                   const Gtk::TreeModelColumn<Glib::ustring>& column) {
    Glib::ustring text = (*pane().model()->get_iter(path))[column];
    EXPECT_TRUE(text.validate()) << path.to_string();
    return text.raw();
  };
  EXPECT_EQ(shown(GroupPath(1), pane().columns().markup), "Bad\uFFFDName");
  EXPECT_EQ(shown(ItemPath(1, 0), pane().columns().markup), "Item\uFFFD");
  EXPECT_EQ(shown(ItemPath(1, 0), pane().columns().tip), "Item\uFFFD\nhttp://b.test/\uFFFD");
  // The row still stands for the stored group: opening it opens its page.
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "Bad\xffName"}));
}

TEST_F(GroupTreeTest, PicturesLoadedAheadAreTheOnesLoadedInPlace) {
  const std::string missing = "/org/vextramo/icons/no-such-picture.svg";
  const std::vector<std::string> paths = {
      "/org/vextramo/icons/group-142.svg", "/org/vextramo/icons/group-141.svg",
      "/org/vextramo/icons/group-140.svg", "/org/vextramo/icons/group-139.svg", missing};
  CUiBuilder::LoadImagesAhead(paths);
  Open();
  ASSERT_EQ(pane().images().size(), 4u);
  auto raw = [](const Glib::RefPtr<Gdk::Pixbuf>& p) {
    return std::string(reinterpret_cast<const char*>(p->get_pixels()),
                       p->get_rowstride() * p->get_height());
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(paths[i]);
    Glib::RefPtr<Gdk::Pixbuf> in_place = CUiBuilder::LoadImage(paths[i]);
    EXPECT_NE(in_place->gobj(), pane().images()[i]->gobj());
    EXPECT_EQ(raw(pane().images()[i]), raw(in_place));
    // It knows where it came from, to be drawn again for a sharper screen.
    EXPECT_EQ(CUiBuilder::ScaledImage(pane().images()[i], 2)->get_width(), 32);
  }
  // A picture that cannot be loaded fails where it is asked for, as ever.
  EXPECT_THROW(CUiBuilder::LoadImage(missing), std::runtime_error);
}

TEST_F(GroupTreeTest, AClickOnAGroupOpensItAsTheCloseSettingSays) {
  StoreThree();
  Open();
  OpenTabs({"http://t1.test/", "http://t2.test/", "http://t3.test/", "http://t4.test/"});
  ASSERT_EQ(strip().tab_count(), 5);

  // "1": the open tabs give way to the group's pages, the last one current,
  // each with the pane's caption.
  SetOption(key::kClose, "1");
  ClickRow(tree(), GroupPath(0));
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/"}));
  EXPECT_EQ(strip().current_tab(), 1);
  EXPECT_EQ(Captions(), (Names{"Tess", "Tess"}));

  // "0": the pages join the tabs, each click again, right of the current tab.
  SetOption(key::kClose, "0");
  ClickRow(tree(), GroupPath(1));
  ClickRow(tree(), GroupPath(1));
  EXPECT_EQ(Addresses(),
            (Names{"http://a0.test/", "http://a1.test/", "http://b0.test/", "http://b0.test/"}));
  EXPECT_EQ(strip().current_tab(), 3);

  // A group without items opens no tab; with "1" the start tab is left.
  SetOption(key::kClose, "1");
  ClickRow(tree(), GroupPath(2));
  EXPECT_EQ(Addresses(), (Names{"about:blank"}));
}

TEST_F(GroupTreeTest, NothingOpensWithoutACloseSettingOnTheRootBelowTheItemsOrByKeyboard) {
  StoreThree();
  Open();
  OpenTabs({"http://t1.test/"});
  const Names before = Addresses();

  SetOption(key::kClose, "");
  ClickRow(tree(), GroupPath(0));
  EXPECT_EQ(Selected(), "Alpha");
  EXPECT_EQ(Addresses(), before) << "no setting";
  SetOption(key::kClose, "7");
  ClickRow(tree(), GroupPath(0));
  EXPECT_EQ(Addresses(), before) << "a setting of another value";

  SetOption(key::kClose, "0");
  ClickRow(tree(), RootPath());
  EXPECT_EQ(Selected(), "Tab Groups");
  EXPECT_EQ(Addresses(), before) << "the root";

  // Below the last item: nothing is hit, though a group is selected.
  ClickRow(tree(), GroupPath(1));
  ASSERT_EQ(Addresses().size(), before.size() + 1);
  Gdk::Rectangle last;
  tree().get_cell_area(GroupPath(2), *tree().get_column(0), last);
  ClickAt(tree(), last.get_x() + 10, last.get_y() + last.get_height() * 3);
  EXPECT_EQ(Addresses().size(), before.size() + 1) << "empty space";

  // Moving the selection with the keyboard opens nothing.
  tree().grab_focus();
  tree().set_cursor(GroupPath(1));
  SendKey(*frame_, GDK_KEY_Down);
  SendKey(*frame_, GDK_KEY_Up);
  EXPECT_EQ(Addresses().size(), before.size() + 1) << "keyboard";

  // A double click opens the group once.
  DoubleClickRow(tree(), GroupPath(1));
  EXPECT_EQ(Addresses().size(), before.size() + 2) << "double click";
}

TEST_F(GroupTreeTest, TheRightButtonOffersTheGroupsFunctionsOrTheRootsImport) {
  StoreThree();
  Open();
  ClickRow(tree(), GroupPath(0));
  ASSERT_EQ(Selected(), "Alpha");

  // On a group: it becomes the selected one and popup 0 shows.
  ClickRow(tree(), GroupPath(2), 3);
  EXPECT_EQ(Selected(), "Gamma");
  Gtk::Menu& functions = pane().context_menu(0);
  EXPECT_TRUE(functions.get_visible());
  EXPECT_EQ(MenuLabels(functions),
            (Names{"整理(O)... ", "-", "删除(D)... ", "-", "重命名(R)...", "-", "输出(E)...",
                   "输出为书签文件(B)...", "-", "删除重复项目(U)"}));
  functions.popdown();
  Pump();

  // On the root: popup 1, and the selection stays.
  ClickRow(tree(), RootPath(), 3);
  Gtk::Menu& add_group = pane().context_menu(1);
  EXPECT_TRUE(add_group.get_visible());
  EXPECT_FALSE(functions.get_visible());
  EXPECT_EQ(MenuLabels(add_group), (Names{"载入(I)...", "载入书签文件(B)..."}));
  EXPECT_EQ(Selected(), "Gamma");
  add_group.popdown();
  Pump();

  // On empty space: no menu.
  Gdk::Rectangle last;
  tree().get_cell_area(GroupPath(2), *tree().get_column(0), last);
  ClickAt(tree(), last.get_x() + 10, last.get_y() + last.get_height() * 3, 3);
  EXPECT_FALSE(functions.get_visible());
  EXPECT_FALSE(add_group.get_visible());
  EXPECT_EQ(Selected(), "Gamma");
}

TEST_F(GroupTreeTest, DeleteRemovesTheItemTheMenuItemAndTheStoredGroupWithoutAQuestion) {
  StoreThree();
  Open();
  DialogScript script;  // no dialog at all
  ClickRow(tree(), GroupPath(1), 3);
  ChooseMenuItem(pane().context_menu(0), "删除(D)... ");
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "Gamma"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "Gamma"}));
  EXPECT_EQ(MenuIds(), (std::vector<int>{41025, 41027}));
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha", "Gamma"}));
  EXPECT_EQ(script.shown(), 0u);
}

struct RenameCase {
  const char* what;
  std::vector<std::string> typed;  // one entry per showing of the dialog; OK after each
  bool cancel_last;                // the last showing ends with Cancel
  size_t boxes;                    // messages in between
  Names tree_after, menu_after, store_after;
  Items alpha_items_after;  // what the store holds under the new (or old) name
};

TEST_F(GroupTreeTest, RenameAsksAgainForAnEmptyNameAndMovesTheItems) {
  const Items alpha = {{"0", "http://a0.test/"}, {"1", "http://a1.test/"}};
  const RenameCase cases[] = {
      {"new name",
       {"Delta"},
       false,
       0,
       {"Delta", "beta", "Gamma"},
       {"Delta", "beta", "Gamma"},
       {"beta", "Delta", "Gamma"},
       alpha},
      {"cancelled",
       {"Delta"},
       true,
       0,
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       alpha},
      {"empty, then a name",
       {"", "Delta"},
       false,
       1,
       {"Delta", "beta", "Gamma"},
       {"Delta", "beta", "Gamma"},
       {"beta", "Delta", "Gamma"},
       alpha},
      {"empty twice, then cancelled",
       {"", "", "x"},
       true,
       2,
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       alpha},
      {"the same name",
       {"Alpha"},
       false,
       0,
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       alpha},
      {"another case",
       {"ALPHA"},
       false,
       0,
       {"ALPHA", "beta", "Gamma"},
       {"ALPHA", "beta", "Gamma"},
       {"ALPHA", "beta", "Gamma"},
       alpha},
      {"a backslash, then a name",
       {"a\\b", "Delta"},
       false,
       1,
       {"Delta", "beta", "Gamma"},
       {"Delta", "beta", "Gamma"},
       {"beta", "Delta", "Gamma"},
       alpha},
      // Onto another group: refused, the dialog comes again.
      {"another group's name, then a new one",
       {"beta", "Delta"},
       false,
       1,
       {"Delta", "beta", "Gamma"},
       {"Delta", "beta", "Gamma"},
       {"beta", "Delta", "Gamma"},
       alpha},
      {"another group's name in other letters, then cancelled",
       {"GAMMA", "x"},
       true,
       1,
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       {"Alpha", "beta", "Gamma"},
       alpha},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedStore fresh;
    StoreThree();
    Open();
    DialogScript script;
    for (size_t i = 0; i < c.typed.size(); ++i) {
      bool last = i + 1 == c.typed.size();
      script.Then([&, i, last](Gtk::Dialog& d) {
        auto& dialog = dynamic_cast<CRenameGroupDlg&>(d);
        EXPECT_EQ(dialog.get_title(), "重命名分组");
        // The first showing offers the old name; later ones what was typed.
        EXPECT_EQ(dialog.name_edit().get_text(), i == 0 ? "Alpha" : c.typed[i - 1]);
        Retype(dialog.name_edit(), c.typed[i]);
        (last && c.cancel_last ? dialog.cancel_button() : dialog.ok_button()).clicked();
      });
      if (!last) script.Box();
    }
    ClickRow(tree(), GroupPath(0), 3);
    ChooseMenuItem(pane().context_menu(0), "重命名(R)...");
    EXPECT_EQ(script.left(), 0u);
    ASSERT_EQ(script.boxes().size(), c.boxes);
    // Each box tells what was wrong with the name typed before it.
    for (size_t i = 0; i < script.boxes().size(); ++i) {
      const ShownBox& box = script.boxes()[i];
      const std::string& typed = c.typed[i];
      EXPECT_EQ(box.caption, "Vextramo 重命名选项   ");
      if (typed.empty()) {
        EXPECT_EQ(box.text, "请输入有效的名称         ");
        EXPECT_EQ(box.buttons, (Names{"确定", "取消"}));
      } else if (typed.find('\\') != std::string::npos) {
        EXPECT_EQ(box.text, "分组名称中不能含有 \\ 字符.");
      } else {
        EXPECT_EQ(box.text, "已有名为“" + typed + "”的分组。请换一个名称。");
        EXPECT_EQ(box.buttons, Names{"确定"});
      }
    }
    EXPECT_EQ(TreeGroups(), c.tree_after);
    EXPECT_EQ(MenuGroups(), c.menu_after);
    EXPECT_EQ(MenuIds(), (std::vector<int>{41025, 41026, 41027}));
    EXPECT_EQ(groups::ListGroups(), c.store_after);
    EXPECT_EQ(groups::ReadGroupItems(c.tree_after[0]), c.alpha_items_after);
    frame_.reset();
  }
}

// Two groups with items of the same names ("0" to "4"): renaming one to
// the other's name would merge them and lose items. Refused; a change of
// its own letter case still goes through.
TEST_F(GroupTreeTest, RenamingOntoAnotherGroupsNameLosesNothing) {
  Items chinese = {{"0", "http://127.0.0.1:8765/中文.html?q=中文"}};
  for (int i = 1; i < 5; ++i) chinese.push_back({std::to_string(i), "http://c.test/" + std::to_string(i)});
  Items rt2;
  for (int i = 0; i < 7; ++i) rt2.push_back({std::to_string(i), "http://rt2.test/" + std::to_string(i)});
  Store("中文组", chinese);
  Store("rt2", rt2);
  Open();
  ASSERT_EQ(TreeGroups(), (Names{"rt2", "中文组"}));
  DialogScript script;
  script.Then([](Gtk::Dialog& d) {
    auto& dialog = dynamic_cast<CRenameGroupDlg&>(d);
    Retype(dialog.name_edit(), "中文组");
    dialog.ok_button().clicked();
  });
  script.Box();
  script.Then([](Gtk::Dialog& d) {
    auto& dialog = dynamic_cast<CRenameGroupDlg&>(d);
    EXPECT_EQ(dialog.name_edit().get_text(), "中文组");
    Retype(dialog.name_edit(), "RT2");
    dialog.ok_button().clicked();
  });
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "重命名(R)...");
  EXPECT_EQ(script.left(), 0u);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, "已有名为“中文组”的分组。请换一个名称。");
  EXPECT_EQ(groups::ListGroups(), (Names{"RT2", "中文组"}));
  EXPECT_EQ(groups::ReadGroupItems("中文组"), chinese);
  EXPECT_EQ(groups::ReadGroupItems("RT2"), rt2);
  EXPECT_EQ(TreeGroups(), (Names{"RT2", "中文组"}));
  EXPECT_EQ(MenuGroups(), (Names{"RT2", "中文组"}));
  EXPECT_TRUE(groups::ListDeletedGroups().empty());
}

// The group menu once it has been on screen: its items carry their pictures
// and shortcut parts, and a rename or delete in the tree still reaches them.
TEST_F(GroupTreeTest, RenameAndDeleteChangeTheGroupMenuAfterItHasBeenOpened) {
  StoreThree();
  Open();
  Gtk::Menu& menu = *frame_->menus().Popup(frame_->menu_bar(), 5);
  auto open_and_close = [&] {
    ASSERT_TRUE(OpenMenu(menu));
    frame_->menu_bar().deactivate();
    PumpUntil([&] { return !menu.get_mapped(); }, 3000);
  };
  open_and_close();
  {
    DialogScript script;
    script.Then([](Gtk::Dialog& d) {
      auto& dialog = dynamic_cast<CRenameGroupDlg&>(d);
      Retype(dialog.name_edit(), "Delta");
      dialog.ok_button().clicked();
    });
    ClickRow(tree(), GroupPath(0), 3);
    ChooseMenuItem(pane().context_menu(0), "重命名(R)...");
  }
  EXPECT_EQ(MenuGroups(), (Names{"Delta", "beta", "Gamma"}));
  open_and_close();
  EXPECT_EQ(MenuGroups(), (Names{"Delta", "beta", "Gamma"}));
  // Choosing the renamed item opens the group under its new name.
  SetOption(key::kClose, "1");
  ASSERT_NE(MenuItemLabelled(menu, "Delta"), nullptr);
  MenuItemLabelled(menu, "Delta")->activate();
  Pump();
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/"}));

  ClickRow(tree(), GroupPath(1), 3);
  ChooseMenuItem(pane().context_menu(0), "删除(D)... ");
  EXPECT_EQ(MenuGroups(), (Names{"Delta", "Gamma"}));
  open_and_close();
  EXPECT_EQ(MenuGroups(), (Names{"Delta", "Gamma"}));
}

// The group editor, reached from the tree: a step acts on the editor and
// the item dialogs it opens.
class GroupEditorTest : public GroupTreeTest {
 protected:
  static CGroupEditorDlg& Editor(Gtk::Dialog& d) { return dynamic_cast<CGroupEditorDlg&>(d); }
  static Items Rows(CGroupEditorDlg& editor) { return EditorRows(editor); }
  // Organizes Alpha from its context menu; `act` works in the editor.
  void Organize(const std::function<void(CGroupEditorDlg&, DialogScript&)>& act) {
    DialogScript script;
    script.Then([&](Gtk::Dialog& d) {
      CGroupEditorDlg& editor = Editor(d);
      WaitShown(editor.item_list());
      act(editor, script);
      editor.exit_button().clicked();
    });
    ClickRow(tree(), GroupPath(0), 3);
    ChooseMenuItem(pane().context_menu(0), "整理(O)... ");
    EXPECT_EQ(script.left(), 0u);
  }
};

TEST_F(GroupEditorTest, ShowsTheItemsInOrderWithItsColumnsAndNoSelection) {
  Store("Alpha",
        {{"", "http://unnamed.test/"}, {"首页", "http://a0.test/"}, {"1", "http://a1.test/"}});
  Open();
  Organize([&](CGroupEditorDlg& editor, DialogScript&) {
    EXPECT_EQ(editor.get_title(), "分组栏");
    EXPECT_EQ(editor.group, "Alpha");
    EXPECT_EQ(Rows(editor), (Items{{"首页", "http://a0.test/"}, {"1", "http://a1.test/"}}));
    ASSERT_EQ(editor.item_list().get_n_columns(), 4u);
    EXPECT_EQ(editor.item_list().get_column(0)->get_title(), "网站名称   ");
    EXPECT_EQ(editor.item_list().get_column(1)->get_title(), "链接    ");
    // The link check's column shows once a check has run.
    EXPECT_EQ(editor.item_list().get_column(2)->get_title(), "检查结果");
    EXPECT_FALSE(editor.item_list().get_column(2)->get_visible());
    EXPECT_EQ(editor.item_list().get_column(3)->get_title(), "锁定  ");
    // Widths of 21, 42 and 22 "X"s.
    int w21 = editor.item_list().get_column(0)->get_fixed_width();
    int w42 = editor.item_list().get_column(1)->get_fixed_width();
    EXPECT_GT(w21, 21 * 4);
    EXPECT_NEAR(w42, 2 * w21, 2);
    EXPECT_FALSE(editor.item_list().get_selection()->get_selected());
  });
}

TEST_F(GroupEditorTest, InsertWritesTheItemAndAnEmptyAddressBringsTheDialogAgain) {
  StoreThree();
  Open();
  Organize([&](CGroupEditorDlg& editor, DialogScript& script) {
    // A name and an address: a row at the end, and the item stored.
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      EXPECT_EQ(insert.get_title(), "");
      EXPECT_EQ(insert.page_edit().get_text(), "");
      EXPECT_EQ(insert.address_edit().get_text(), "");
      Retype(insert.page_edit(), "新闻");
      Retype(insert.address_edit(), "http://news.test/");
      insert.ok_button().clicked();
    });
    editor.insert_button().clicked();
    EXPECT_EQ(
        Rows(editor),
        (Items{{"0", "http://a0.test/"}, {"1", "http://a1.test/"}, {"新闻", "http://news.test/"}}));

    // No address: stored as it is, the dialog comes again with the name
    // still in it, and no row is added whatever is pressed.
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      EXPECT_EQ(insert.page_edit().get_text(), "") << "cleared for each Insert";
      Retype(insert.page_edit(), "empty");
      insert.ok_button().clicked();
    });
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      EXPECT_EQ(insert.page_edit().get_text(), "empty");
      insert.cancel_button().clicked();
    });
    editor.insert_button().clicked();
    EXPECT_EQ(Rows(editor).size(), 3u);

    // Cancel stores nothing; the next Insert fills the list anew first.
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      Retype(insert.page_edit(), "no");
      Retype(insert.address_edit(), "http://no.test/");
      insert.cancel_button().clicked();
    });
    editor.insert_button().clicked();
    EXPECT_EQ(Rows(editor), (Items{{"0", "http://a0.test/"},
                                   {"1", "http://a1.test/"},
                                   {"新闻", "http://news.test/"},
                                   {"empty", ""}}));
  });
  EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"0", "http://a0.test/"},
                                                    {"1", "http://a1.test/"},
                                                    {"新闻", "http://news.test/"},
                                                    {"empty", ""}}));
}

// A name or address pasted with a line break could not be written to a
// group file and read back; the fields keep its first line.
TEST_F(GroupEditorTest, APastedLineBreakKeepsOnlyTheFirstLine) {
  StoreThree();
  Open();
  auto paste = [](Gtk::Entry& entry, const std::string& text) {
    Gtk::Clipboard::get()->set_text(text);
    entry.grab_focus();
    entry.set_text("");
    entry.paste_clipboard();
    ASSERT_TRUE(PumpUntil([&] { return entry.get_text_length() > 0; }, 2000));
  };
  Organize([&](CGroupEditorDlg& editor, DialogScript& script) {
    script.Then([&](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      paste(insert.page_edit(), "Daily\nNews");
      paste(insert.address_edit(), "http://daily.test/\r\nhttp://other.test/");
      insert.ok_button().clicked();
    });
    editor.insert_button().clicked();
  });
  EXPECT_EQ(groups::ReadGroupItems("Alpha"),
            (Items{{"0", "http://a0.test/"}, {"1", "http://a1.test/"}, {"Daily", "http://daily.test/"}}));
}

TEST_F(GroupEditorTest, UpdateAndDeleteActOnTheSelectedRowAndNothingWithoutOne) {
  Store("Alpha", {{"0", "http://a0.test/"}, {"1", "http://a1.test/"}, {"2", "http://a2.test/"}});
  Open();
  Organize([&](CGroupEditorDlg& editor, DialogScript& script) {
    // Nothing selected: neither button opens a dialog or changes anything.
    editor.update_button().clicked();
    editor.delete_button().clicked();
    EXPECT_EQ(Rows(editor).size(), 3u);

    // A pointer resting on a row selects it, and leaving the list keeps it.
    double x = 0, y = 0;
    RowPoint(editor.item_list(), Gtk::TreeModel::Path("2"), &x, &y);
    // (Again if the display moved the pointer out meanwhile: other windows
    // may come and go on it.)
    for (int tries = 0; tries < 5 && !editor.item_list().get_selection()->get_selected(); ++tries) {
      SendMotion(editor.item_list().get_bin_window()->gobj(), x, y, NextEventTime());
      Pump(600);
    }
    Gtk::TreeIter hovered = editor.item_list().get_selection()->get_selected();
    ASSERT_TRUE(hovered);
    EXPECT_EQ(editor.rows()->get_path(hovered).to_string(), "2");
    editor.item_list().get_selection()->unselect_all();

    // Update the name and the address of the row clicked.
    ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
    script.Then([](Gtk::Dialog& d) {
      auto& update = dynamic_cast<CUpdateItemDlg&>(d);
      EXPECT_EQ(update.page_edit().get_text(), "1");
      EXPECT_EQ(update.address_edit().get_text(), "http://a1.test/");
      Retype(update.page_edit(), "One");
      Retype(update.address_edit(), "http://one.test/");
      update.ok_button().clicked();
    });
    editor.update_button().clicked();
    EXPECT_EQ(
        Rows(editor),
        (Items{{"0", "http://a0.test/"}, {"One", "http://one.test/"}, {"2", "http://a2.test/"}}));

    // Cancel changes nothing.
    const Items stored = {{"0", "http://a0.test/"}, {"2", "http://a2.test/"}, {"One", "http://one.test/"}};
    EXPECT_EQ(groups::ReadGroupItems("Alpha"), stored);
    ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
    script.Then([](Gtk::Dialog& d) {
      auto& update = dynamic_cast<CUpdateItemDlg&>(d);
      Retype(update.address_edit(), "http://changed.test/");
      update.cancel_button().clicked();
    });
    editor.update_button().clicked();
    EXPECT_EQ(groups::ReadGroupItems("Alpha"), stored);

    // Delete, at once.
    ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
    editor.delete_button().clicked();
    EXPECT_EQ(Rows(editor), (Items{{"0", "http://a0.test/"}, {"2", "http://a2.test/"}}));
  });
  EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"0", "http://a0.test/"}, {"2", "http://a2.test/"}}));
  // The tree and the menu are untouched by editing.
  EXPECT_EQ(TreeGroups(), (Names{"Alpha"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha"}));
}

// Insert or Update under the name of another item (the store compares
// names without regard to case) would replace that item's address: the
// user is told, the dialog comes back with what was typed, and the list
// and the store stay as they were. An item's own name in other letters is
// no clash.
TEST_F(GroupEditorTest, AnotherItemsNameIsRefusedAndTheListKeepsToTheStore) {
  Store("Alpha", {{"dupA", "http://a.test/"}, {"b", "http://b.test/"}});
  Open();
  std::vector<ShownBox> boxes;
  Organize([&](CGroupEditorDlg& editor, DialogScript& script) {
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      Retype(insert.page_edit(), "dupa");
      Retype(insert.address_edit(), "http://other.test/");
      insert.ok_button().clicked();
    });
    script.Box();
    script.Then([](Gtk::Dialog& d) {
      auto& insert = dynamic_cast<CInsertItemDlg&>(d);
      EXPECT_EQ(insert.page_edit().get_text(), "dupa");
      EXPECT_EQ(insert.address_edit().get_text(), "http://other.test/");
      Retype(insert.page_edit(), "dupa 2");
      insert.ok_button().clicked();
    });
    editor.insert_button().clicked();
    const Items inserted = {
        {"dupA", "http://a.test/"}, {"b", "http://b.test/"}, {"dupa 2", "http://other.test/"}};
    EXPECT_EQ(groups::ReadGroupItems("Alpha"), inserted);
    EXPECT_EQ(Rows(editor), inserted);

    ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
    script.Then([](Gtk::Dialog& d) {
      auto& update = dynamic_cast<CUpdateItemDlg&>(d);
      Retype(update.page_edit(), "DUPA");
      update.ok_button().clicked();
    });
    script.Box();
    script.Then([](Gtk::Dialog& d) {
      auto& update = dynamic_cast<CUpdateItemDlg&>(d);
      EXPECT_EQ(update.page_edit().get_text(), "DUPA");
      update.cancel_button().clicked();
    });
    editor.update_button().clicked();
    EXPECT_EQ(groups::ReadGroupItems("Alpha"), inserted);
    EXPECT_EQ(Rows(editor), inserted);

    // Its own name in capitals and a new address: no question.
    ClickRow(editor.item_list(), Gtk::TreeModel::Path("0"));
    script.Then([](Gtk::Dialog& d) {
      auto& update = dynamic_cast<CUpdateItemDlg&>(d);
      Retype(update.page_edit(), "DUPA");
      Retype(update.address_edit(), "http://a2.test/");
      update.ok_button().clicked();
    });
    editor.update_button().clicked();
    EXPECT_EQ(groups::ReadGroupItems("Alpha"), (Items{{"b", "http://b.test/"},
                                                      {"dupa 2", "http://other.test/"},
                                                      {"DUPA", "http://a2.test/"}}));
    boxes = script.boxes();
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "分组“Alpha”中已有名为“dupa”的项目。请换一个名称。");
  EXPECT_EQ(boxes[1].text, "分组“Alpha”中已有名为“DUPA”的项目。请换一个名称。");
  EXPECT_EQ(boxes[0].caption, "Vextramo 警告   ");
}

}  // namespace
