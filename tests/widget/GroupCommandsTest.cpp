// The frame's group commands as a person uses them: the group menu and its
// ids, saving the tabs as a group, adding a tab to a group, organizing,
// opening a group from the menu, the tool bar's export, and group files.
#include <glib/gstdio.h>

#include <fstream>
#include <optional>

#include "groups/GroupFile.h"
#include "groups/OneView.h"
#include "tests/widget/GroupTest.h"

namespace {

using namespace test;
using groups::GroupItem;
namespace key = settings::key;
using Ids = std::vector<int>;

class GroupCommandsTest : public GroupWindowTest {
 protected:
  void StoreThree() {
    Store("Alpha", {{"0", "http://a0.test/"}, {"1", "http://a1.test/"}});
    Store("beta", {{"0", "http://b0.test/"}});
    Store("Gamma", {});
  }
  static CGroupListDlg& List(Gtk::Dialog& d) { return dynamic_cast<CGroupListDlg&>(d); }
  static Names Rows(CGroupListDlg& list) {
    Names rows;
    for (const Gtk::TreeRow& row : list.rows()->children())
      rows.push_back(Glib::ustring(row[list.columns().name]));
    return rows;
  }
  // A step for the group list: checks its mode's OK caption and the name it
  // opens with, types `name` (unless null) and presses OK.
  DialogScript::Step ListOk(const char* ok_caption, const char* initial, const char* name) {
    return [=](Gtk::Dialog& d) {
      CGroupListDlg& list = List(d);
      EXPECT_EQ(list.get_title(), "分组列表");
      EXPECT_EQ(list.ok_button().get_label(), ok_caption);
      if (initial) {
        EXPECT_EQ(list.name_edit().get_text(), initial);
      }
      if (name) Retype(list.name_edit(), name);
      list.ok_button().clicked();
    };
  }
  DialogScript::Step ListCancel() {
    return [](Gtk::Dialog& d) { List(d).cancel_button().clicked(); };
  }
  bool ExportSensitive() {
    return frame_->tool_bar().Button(res::ID_GROUP_EXPORT)->get_sensitive();
  }

  TempDir dir_;
};

TEST_F(GroupCommandsTest, TheMenuListsTheGroupsFrom41025AndTheNextSaveGets41029) {
  Open();
  Gtk::Menu* menu = frame_->menus().Popup(frame_->menu_bar(), 5);
  EXPECT_EQ(MenuLabels(*menu),
            (Names{"添加到分组栏(A)", "另存为分组栏(S)", "整理分组栏 (O)", "查找分组项目(F)",
                     "最近删除(R)...", "-"}));
  frame_.reset();

  StoreThree();
  Open();
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(MenuIds(), (Ids{41025, 41026, 41027}));
  OpenTabs({"http://one.test/", "http://two.test/"});

  DialogScript script;
  script.Then(ListOk("将分组项目另存为", "", "News"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(MenuIds(), (Ids{41025, 41026, 41027, 41029}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "beta", "Gamma", "News"}));
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "beta", "Gamma", "News"}));
  EXPECT_EQ(groups::ReadGroupItems("News"),
            (Items{{"0", "about:blank"}, {"1", "http://one.test/"}, {"2", "http://two.test/"}}));
  // The list got the new name as its last row before it closed.
  EXPECT_EQ(Rows(pane().group_list_dialog()), (Names{"Alpha", "beta", "Gamma", "News"}));

  // A cancelled save stores nothing, adds nothing, and still uses up an id;
  // the button bar's button saves as the menu item does.
  script.Then(ListCancel());
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(MenuIds().size(), 4u);
  EXPECT_EQ(TreeGroups().size(), 4u);
  script.Then(ListOk("将分组项目另存为", "", "Later"));
  frame_->OnCommand(res::IDC_BAR_SAVE_GROUP);
  EXPECT_EQ(MenuIds(), (Ids{41025, 41026, 41027, 41029, 41031}));
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha", "beta", "Gamma", "Later", "News"}));
  EXPECT_EQ(script.left(), 0u);

  // A menu item opens its group with no caption of the pane's, as the close
  // setting says.
  SetOption(key::kClose, "1");
  Gtk::MenuItem* alpha = frame_->group_menu_entries().at(41025).item;
  alpha->activate();
  Pump();
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/"}));
  EXPECT_EQ(Captions(), (Names{"", ""}));
  SetOption(key::kClose, "0");
  frame_->group_menu_entries().at(41026).item->activate();
  EXPECT_EQ(Addresses(), (Names{"http://a0.test/", "http://a1.test/", "http://b0.test/"}));
  SetOption(key::kClose, "");
  alpha->activate();
  EXPECT_EQ(Addresses().size(), 3u);
  // An id that names no group (a deleted one, or never handed out) is served
  // and does nothing.
  EXPECT_TRUE(frame_->OnCommand(41028));
  EXPECT_EQ(Addresses().size(), 3u);
}

// Group items are added after the menu was built: the first opening after
// the window opened, and after a save added an item, shows every item.
TEST_F(GroupCommandsTest, TheMenuOpensTallEnoughForAllItsGroupsTheFirstTime) {
  Store("Alpha", {{"0", "http://a0.test/"}});
  Store("beta", {{"0", "http://b0.test/"}});
  Open();
  Gtk::Menu& menu = *frame_->menus().Popup(frame_->menu_bar(), 5);
  auto open_and_close = [&](const char* when) {
    ASSERT_TRUE(OpenMenu(menu)) << when;
    EXPECT_EQ(menu.get_allocated_height(), NaturalHeight(menu)) << when;
    frame_->menu_bar().deactivate();
    PumpUntil([&] { return !menu.get_mapped(); }, 3000);
  };
  open_and_close("first opening");
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "beta"}));

  DialogScript script;
  script.Then(ListOk("将分组项目另存为", "", "News"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  ASSERT_EQ(MenuGroups(), (Names{"Alpha", "beta", "News"}));
  open_and_close("after a save");
}

TEST_F(GroupCommandsTest, SavingUnderAnExistingNameAsksAndThenHoldsExactlyTheOpenTabs) {
  Store("News", {{"0", "http://old0.test/"},
                 {"1", "http://old1.test/"},
                 {"2", "http://old2.test/"},
                 {"kept?", "http://old3.test/"}});
  Open();
  OpenTabs({"http://new.test/"});
  const char* question = "你想要重新写入已存在的分组项目吗?              ";

  // Cancel in the question: the dialog stays; Cancel there ends it all.
  DialogScript script;
  script.Then([&](Gtk::Dialog& d) {
    CGroupListDlg& list = List(d);
    Retype(list.name_edit(), "News");
    list.ok_button().clicked();
    EXPECT_TRUE(list.get_visible());
    list.cancel_button().clicked();
  });
  script.Box("取消");
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].caption, "重写信息         ");
  EXPECT_EQ(script.boxes()[0].text, question);
  EXPECT_EQ(script.boxes()[0].buttons, (Names{"确定", "取消"}));
  EXPECT_EQ(groups::ReadGroupItems("News").size(), 4u);

  // OK: the group holds the open tabs and nothing else; menu and tree keep
  // their one item. The cancelled use left nothing in the field.
  script.Then(ListOk("将分组项目另存为", "", "News")).Box("确定");
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(groups::ReadGroupItems("News"),
            (Items{{"0", "about:blank"}, {"1", "http://new.test/"}}));
  EXPECT_EQ(MenuGroups(), (Names{"News"}));
  EXPECT_EQ(TreeGroups(), (Names{"News"}));
  EXPECT_EQ(MenuIds(), (Ids{41025}));
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(GroupCommandsTest, SaveAsRefusesAnEmptyNameAndANameWithABackslash) {
  Open();
  DialogScript script;
  // Empty: the warning, and the dialog waits for a name.
  script.Then([&](Gtk::Dialog& d) {
    CGroupListDlg& list = List(d);
    EXPECT_EQ(list.name_edit().get_text(), "");
    list.ok_button().clicked();
    EXPECT_TRUE(list.get_visible());
    Retype(list.name_edit(), "a\\b");
    list.ok_button().clicked();
    EXPECT_TRUE(list.get_visible());
    Retype(list.name_edit(), "First");
    list.ok_button().clicked();
  });
  script.Box("确定").Box("确定");
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].caption, "Vextramo 警告   ");
  EXPECT_EQ(script.boxes()[0].text, "请输入分组名称                .");
  EXPECT_EQ(script.boxes()[0].buttons, (Names{"确定", "取消"}));
  EXPECT_EQ(script.boxes()[1].text, "分组名称中不能含有 \\ 字符.");
  EXPECT_EQ(groups::ListGroups(), (Names{"First"}));
  EXPECT_EQ(script.left(), 0u);
}

// The name field starts empty at every use, whichever command used the
// dialog last and however it ended, so a name is stored as it was typed.
TEST_F(GroupCommandsTest, EachUseOfTheGroupListStartsWithAnEmptyNameField) {
  Open();
  OpenTabs({"http://current.test/"});
  DialogScript script;
  // Typed into the field as it opens, and Enter.
  auto type = [&](const char* ok_caption, const char* typed) {
    return [this, ok_caption, typed](Gtk::Dialog& d) {
      CGroupListDlg& list = List(d);
      EXPECT_EQ(list.ok_button().get_label(), ok_caption);
      EXPECT_EQ(list.name_edit().get_text(), "");
      TypeAtEnd(list.name_edit(), typed);
      list.ok_button().clicked();
    };
  };
  script.Then(type("将分组项目另存为", "One"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  script.Then(type("将分组项目另存为", "Two"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(groups::ListGroups(), (Names{"One", "Two"}));
  EXPECT_EQ(TreeGroups(), (Names{"One", "Two"}));
  EXPECT_EQ(MenuGroups(), (Names{"One", "Two"}));

  // A cancelled use leaves nothing for the next one.
  script.Then([&](Gtk::Dialog& d) {
    CGroupListDlg& list = List(d);
    TypeAtEnd(list.name_edit(), "Foo");
    list.cancel_button().clicked();
  });
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  script.Then(type("将分组项目另存为", "Zed"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  // A listed name typed to add the tab to is taken; one typed again to save
  // as is asked about.
  script.Then(type("添加到分组项目 ", "Two"));
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  script.Then(type("将分组项目另存为", "One")).Box("确定");
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(script.left(), 0u);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].caption, "重写信息         ");
  EXPECT_EQ(groups::ListGroups(), (Names{"One", "Two", "Zed"}));
  EXPECT_EQ(MenuGroups(), (Names{"One", "Two", "Zed"}));
  EXPECT_EQ(groups::ReadGroupItems("Two"),
            (Items{{"0", "about:blank"},
                   {"1", "http://current.test/"},
                   {"http://current.test/", "http://current.test/"}}));
}

TEST_F(GroupCommandsTest, SavingUnderANameOfOtherCaseAddsAnEntryAndJoinsTheStoredGroup) {
  Store("News", {{"0", "http://old0.test/"}, {"7", "http://old7.test/"}});
  Open();
  DialogScript script;
  script.Then(ListOk("将分组项目另存为", "", "news"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  EXPECT_EQ(TreeGroups(), (Names{"News", "news"}));
  EXPECT_EQ(MenuGroups(), (Names{"News", "news"}));
  EXPECT_EQ(groups::ListGroups(), (Names{"News"}));
  EXPECT_EQ(groups::ReadGroupItems("News"),
            (Items{{"0", "about:blank"}, {"7", "http://old7.test/"}}));
}

TEST_F(GroupCommandsTest, AddingTheCurrentTabTakesOnlyAListedName) {
  StoreThree();
  Open();
  OpenTabs({"http://current.test/page?q=1"});
  const char* warning =
      "你输入的分组名称并不在上面的列表中               \n请输入正确的分组名称 .              ";
  DialogScript script;
  script.Then([&](Gtk::Dialog& d) {
    CGroupListDlg& list = List(d);
    EXPECT_EQ(list.ok_button().get_label(), "添加到分组项目 ");
    WaitShown(list.group_list());
    EXPECT_EQ(Rows(list), (Names{"Alpha", "beta", "Gamma"}));
    // Not listed, and listed only in another letter case: warned, whichever
    // button the warning gets, and the dialog stays.
    Retype(list.name_edit(), "Delta");
    list.ok_button().clicked();
    Retype(list.name_edit(), "BETA");
    list.ok_button().clicked();
    EXPECT_TRUE(list.get_visible());
    // A click on a row puts its name into the field.
    ClickRow(list.group_list(), Gtk::TreeModel::Path("1"));
    EXPECT_EQ(list.name_edit().get_text(), "beta");
    list.ok_button().clicked();
  });
  script.Box("确定").Box("取消");
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  ASSERT_EQ(script.boxes().size(), 2u);
  for (const ShownBox& box : script.boxes()) {
    EXPECT_EQ(box.caption, "Vextramo 警告   ");
    EXPECT_EQ(box.text, warning);
    EXPECT_EQ(box.buttons, (Names{"确定", "取消"}));
  }
  EXPECT_EQ(groups::ReadGroupItems("beta"),
            (Items{{"0", "http://b0.test/"},
                   {"http://current.test/page?q=1", "http://current.test/page?q=1"}}));

  // Once more: the same page leaves one item; Cancel adds nothing.
  script.Then(ListOk("添加到分组项目 ", "", "beta"));
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  script.Then(ListCancel());
  frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
  EXPECT_EQ(groups::ReadGroupItems("beta").size(), 2u);
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(MenuIds(), (Ids{41025, 41026, 41027}));
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(GroupCommandsTest, OrganizeRunsTheEditorOnTheChosenGroup) {
  StoreThree();
  Open();
  DialogScript script;
  script.Then([&](Gtk::Dialog& d) {
    CGroupListDlg& list = List(d);
    EXPECT_EQ(list.ok_button().get_label(), "整理分组资料     ");
    Retype(list.name_edit(), "alpha");
    list.ok_button().clicked();
    EXPECT_TRUE(list.get_visible());
    WaitShown(list.group_list());
    ClickRow(list.group_list(), Gtk::TreeModel::Path("0"));
    list.ok_button().clicked();
  });
  script.Box("确定");
  script.Then([&](Gtk::Dialog& d) {
    auto& editor = dynamic_cast<CGroupEditorDlg&>(d);
    EXPECT_EQ(editor.group, "Alpha");
    EXPECT_EQ(editor.rows()->children().size(), 2u);
    // While the editor runs, no pane is the active view.
    EXPECT_EQ(frame_->active_view(), nullptr);
    editor.exit_button().clicked();
  });
  frame_->OnCommand(res::ID_GROUP_ORGANIZE);
  EXPECT_EQ(script.left(), 0u);
  // Afterwards the tree is the active view.
  EXPECT_EQ(frame_->active_view(), &pane());
  EXPECT_TRUE(ExportSensitive());
}

TEST_F(GroupCommandsTest, ToolBarExportWorksOnlyWhileTheTreeIsTheActiveView) {
  StoreThree();
  Open();
  EXPECT_FALSE(ExportSensitive());
  DialogScript script;  // nothing happens while it is disabled
  frame_->OnCommand(res::ID_GROUP_EXPORT);

  ClickRow(tree(), GroupPath(0));
  EXPECT_EQ(frame_->active_view(), &pane());
  EXPECT_TRUE(ExportSensitive());
  // The export runs on the selected group.
  script.Then([&](Gtk::Dialog& d) {
    auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->get_current_name(), "Alpha");
    chooser->response(Gtk::RESPONSE_CANCEL);
  });
  platform::FindWidget<Gtk::Button>(*frame_->tool_bar().Button(res::ID_GROUP_EXPORT))->clicked();
  Pump();
  EXPECT_EQ(script.left(), 0u);

  // A click into the tab view makes it the active view.
  Gtk::Widget& page = strip().current_page()->browser().control()->widget();
  WaitShown(page);
  GdkWindow* window = EventWindowOf(page);
  ASSERT_NE(window, nullptr);
  SendButton(window, 5, 5, 1, GDK_BUTTON_PRESS, NextEventTime());
  SendButton(window, 5, 5, 1, GDK_BUTTON_RELEASE, NextEventTime(30));
  Pump();
  EXPECT_EQ(frame_->active_view(), frame_->GetTabView());
  EXPECT_FALSE(ExportSensitive());
  frame_->OnCommand(res::ID_GROUP_EXPORT);

  // Hiding the pane while it is active hands activation to the tab view.
  ClickRow(tree(), GroupPath(0));
  EXPECT_TRUE(ExportSensitive());
  frame_->OnCommand(res::ID_VIEW_GROUP_PANE);
  EXPECT_FALSE(ExportSensitive());
  frame_->OnCommand(res::ID_VIEW_GROUP_PANE);

  // With the root selected there is no group to export.
  ClickRow(tree(), RootPath());
  EXPECT_TRUE(ExportSensitive());
  frame_->OnCommand(res::ID_GROUP_EXPORT);
  EXPECT_EQ(script.shown(), 1u);
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha", "beta", "Gamma"}));
}

TEST_F(GroupCommandsTest, TheMenuStopsAtItsLastIdAndSaysSoOnceWhileTheTreeListsEveryGroup) {
  {
    platform::Registry::Transaction tx(platform::Store());
    for (int i = 0; i < 501; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "g%03d", i);
      ASSERT_EQ(groups::WriteGroupItem(name, "0", "http://g.test/"), 0);
    }
    tx.Commit();
  }
  DialogScript script;
  script.Box();
  Open();
  Pump(20);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].caption, "Vextramo 警告   ");
  EXPECT_EQ(MenuIds().size(), 500u);
  EXPECT_EQ(MenuIds().back(), 41524);
  EXPECT_EQ(MenuGroups().back(), "g499");
  EXPECT_EQ(TreeGroups().size(), 501u);

  // A new group: in the tree and the store, not in the menu; no second word.
  script.Then(ListOk("将分组项目另存为", "", "zz"));
  frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
  Pump(20);
  EXPECT_EQ(TreeGroups().back(), "zz");
  EXPECT_EQ(MenuIds().size(), 500u);
  EXPECT_TRUE(groups::GroupExists("zz"));
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(script.boxes().size(), 1u);
}

// Group files through the real file dialogs.
class GroupFileTest : public GroupCommandsTest {
 protected:
  std::string Path(const std::string& name) { return dir_.path() + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The save dialog: checks what it offers, types a name in the test's
  // folder and saves.
  DialogScript::Step SaveAs(const std::string& offered, const std::string& typed) {
    return [this, offered, typed](Gtk::Dialog& d) {
      auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d);
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->get_action(), Gtk::FILE_CHOOSER_ACTION_SAVE);
      EXPECT_EQ(chooser->get_current_name(), offered);
      ASSERT_TRUE(chooser->get_filter());
      EXPECT_EQ(chooser->get_filter()->get_name(), "TabGroup Files (*.tbg)");
      // To the folder first, then the name, as a person goes about it (the
      // name field completes what it holds when a folder has loaded).
      chooser->set_current_folder(dir_.path());
      PumpUntil([&] { return chooser->get_current_folder() == dir_.path(); }, 3000);
      Pump(100);
      chooser->set_current_name(typed);
      PumpUntil([&] { return chooser->get_filename() == Path(typed); }, 3000);
      Gtk::Button* save = platform::FindButton(*chooser, "保存");
      ASSERT_NE(save, nullptr);
      save->clicked();
    };
  }
  // The open dialog: picks a file of the test's folder and opens it.
  DialogScript::Step OpenFile(const std::string& name) {
    return [this, name](Gtk::Dialog& d) {
      auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d);
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->get_action(), Gtk::FILE_CHOOSER_ACTION_OPEN);
      ASSERT_TRUE(chooser->get_filter());
      EXPECT_EQ(chooser->get_filter()->get_name(), "分组数据文件   (*.tbg)");
      chooser->set_filename(Path(name));
      PumpUntil([&] { return chooser->get_filename() == Path(name); }, 3000);
      EXPECT_EQ(chooser->get_filename(), Path(name));
      Gtk::Button* open = platform::FindButton(*chooser, "打开");
      ASSERT_NE(open, nullptr);
      open->clicked();
    };
  }
  // Types a path into the dialog's location field, as Ctrl+L and typing do.
  static void TypeLocation(Gtk::FileChooserDialog& chooser, const std::string& path) {
    auto* widget = platform::FindWidget<Gtk::FileChooserWidget>(chooser);
    ASSERT_NE(widget, nullptr);
    g_signal_emit_by_name(widget->gobj(), "location-popup", path.c_str());
    Pump(50);
  }
  void ExportFromTree(int group_index, DialogScript&) {
    ClickRow(tree(), GroupPath(group_index), 3);
    ChooseMenuItem(pane().context_menu(0), "输出(E)...");
  }
  void ImportFromTree() {
    ClickRow(tree(), RootPath(), 3);
    ChooseMenuItem(pane().context_menu(1), "载入(I)...");
  }
};

TEST_F(GroupFileTest, ExportWritesTheChosenNameWithTbgAppendedAndAsksBeforeReplacingIt) {
  Store("新闻", {{"0", "http://news.test/a?x=1&y=2"}, {"首页", "http://主页.test/"}});
  Open();
  DialogScript script;
  script.Then(SaveAs("新闻", "News"));
  ExportFromTree(0, script);
  const std::string news = ReadFile("News.tbg");
  ASSERT_FALSE(news.empty());
  // The header names the file as typed; the items follow.
  EXPECT_EQ(news, groups::EncodeGroupFile("News", groups::ReadGroupItems("新闻")));

  // Typed with the extension: the file gets it twice, the header once.
  script.Then(SaveAs("新闻", "Other.tbg"));
  ExportFromTree(0, script);
  EXPECT_EQ(ReadFile("Other.tbg.tbg"),
            groups::EncodeGroupFile("Other.tbg", groups::ReadGroupItems("新闻")));

  // News.tbg exists: asked; No goes back to the dialog, Yes replaces it.
  WriteFile("News.tbg", "old");
  script.Then(SaveAs("新闻", "News")).Box("否(N)").Then([](Gtk::Dialog& d) {
    d.response(Gtk::RESPONSE_CANCEL);
  });
  ExportFromTree(0, script);
  ASSERT_GE(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes().back().text, "News.tbg 已存在。\n要替换它吗?");
  EXPECT_EQ(ReadFile("News.tbg"), "old");
  script.Then(SaveAs("新闻", "News")).Box("是(Y)");
  ExportFromTree(0, script);
  EXPECT_EQ(ReadFile("News.tbg"), news);

  // A file that cannot be made (a folder of that name): the user is told.
  ASSERT_EQ(g_mkdir(Path("Dir.tbg").c_str(), 0700), 0);
  script.Then(SaveAs("新闻", "Dir")).Box("是(Y)").Box();
  ExportFromTree(0, script);
  EXPECT_EQ(script.boxes().back().buttons, (Names{"确定"}));
  EXPECT_NE(script.boxes().back().text.find("无法创建文件"), std::string::npos);
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(GroupFileTest, ImportAddsToAGroupOfTheFileNameAndANameOfOtherCaseCountsAsNew) {
  Store("news", {{"0", "http://old0.test/"}, {"keep", "http://keep.test/"}});
  Store("Alpha", {{"0", "http://a0.test/"}});
  Open();
  WriteFile("News.tbg", groups::EncodeGroupFile("whatever", {{"0", "http://n0.test/"},
                                                             {"网页", "http://n1.test/?a=b"}}));
  WriteFile("Alpha.tbg", groups::EncodeGroupFile("Alpha", {{"9", "http://a9.test/"}}));
  WriteFile("新组.tbg", groups::EncodeGroupFile("新组", {}));
  const std::vector<int> before = MenuIds();
  DialogScript script;

  // Into an existing group: items join it; tree and menu stay.
  script.Then(OpenFile("Alpha.tbg")).Then(PreviewPressing("全部添加"));
  ImportFromTree();
  EXPECT_EQ(groups::ReadGroupItems("Alpha"),
            (Items{{"0", "http://a0.test/"}, {"9", "http://a9.test/"}}));
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "news"}));
  EXPECT_EQ(MenuIds(), before);

  // News.tbg while "news" exists: a second entry in the tree and the menu,
  // the items in the one stored group.
  script.Then(OpenFile("News.tbg")).Then(PreviewPressing("全部添加"));
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "news", "News"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "news", "News"}));
  EXPECT_EQ(MenuIds().back(), frame_->group_id_counter());
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha", "news"}));
  EXPECT_EQ(groups::ReadGroupItems("news"), (Items{{"0", "http://old0.test/"},
                                                   {"keep", "http://keep.test/"},
                                                   {"0 (2)", "http://n0.test/"},
                                                   {"网页", "http://n1.test/?a=b"}}));

  // A file of the header alone: a new, empty group.
  script.Then(OpenFile("新组.tbg")).Then(PreviewPressing("全部添加"));
  ImportFromTree();
  EXPECT_EQ(TreeGroups().back(), "新组");
  EXPECT_EQ(MenuGroups().back(), "新组");
  EXPECT_TRUE(groups::GroupExists("新组"));
  EXPECT_TRUE(groups::ReadGroupItems("新组").empty());
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(script.boxes().size(), 0u);
}

// Out to a file, into another machine's store, out again and into a third:
// every name and address comes back as it was, and the second file is the
// first byte for byte.
TEST_F(GroupFileTest, ExportAndImportTwiceKeepsEveryNameAndAddressWhole) {
  const std::string long_address =
      "http://example.test/search?q=" + std::string(300, 'x') + "&lang=中文";
  const Items items = {{"0", long_address}, {"名字", "http://地图.test/路线"}};
  Store("旅行", items);
  auto export_group = [&] {
    // Each machine writes the file afresh.
    std::remove(Path("旅行.tbg").c_str());
    Open();
    DialogScript script;
    script.Then(SaveAs("旅行", "旅行"));
    ExportFromTree(0, script);
    EXPECT_EQ(script.left(), 0u);
    frame_.reset();
    return ReadFile("旅行.tbg");
  };
  auto import_group = [&] {
    Open();
    ASSERT_TRUE(TreeGroups().empty());
    DialogScript script;
    script.Then(OpenFile("旅行.tbg")).Then(PreviewPressing("全部添加"));
    ImportFromTree();
    EXPECT_EQ(TreeGroups(), (Names{"旅行"}));
    EXPECT_EQ(MenuGroups(), (Names{"旅行"}));
    EXPECT_EQ(groups::ReadGroupItems("旅行"), items);
    SetOption(key::kClose, "1");
    ClickRow(tree(), GroupPath(0));
    EXPECT_EQ(Addresses(), (Names{long_address, "http://地图.test/路线"}));
    frame_.reset();
  };
  const std::string first = export_group();
  EXPECT_NE(first.find(":0 == URL"), std::string::npos);
  // Another machine, a store of its own; then out from there to a third.
  ScopedStore second;
  import_group();
  EXPECT_EQ(export_group(), first);
  ScopedStore third;
  import_group();
}

// A group name may hold characters a file name cannot: the name offered is
// made of it as a page's Save As makes one, and the file is written there.
TEST_F(GroupFileTest, TheOfferedFileNameHasNoFolderSeparator) {
  Store("Work/a \"q\" 新闻", {{"0", "http://w.test/"}});
  Open();
  DialogScript script;
  script.Then(SaveAs("Work_a _q_ 新闻", "Work_a _q_ 新闻"));
  ExportFromTree(0, script);
  EXPECT_EQ(ReadFile("Work_a _q_ 新闻.tbg"),
            groups::EncodeGroupFile("Work_a _q_ 新闻", {{"0", "http://w.test/"}}));
  // The bookmark file of the group is offered the same way.
  script.Then([](Gtk::Dialog& d) {
    auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
    EXPECT_EQ(chooser.get_current_name(), "Work_a _q_ 新闻.html");
    chooser.response(Gtk::RESPONSE_CANCEL);
  });
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "输出为书签文件(B)...");
  EXPECT_EQ(script.left(), 0u);
  EXPECT_TRUE(script.boxes().empty());
}

TEST_F(GroupFileTest, ImportTellsOfSkippedLinesAndRefusesAFileNameTooShortForAGroupName) {
  Open();
  std::string bytes = groups::EncodeGroupFile(
      "Mixed",
      {{"0", "http://m0.test/"}, {"js", "javascript:alert(1)"}, {"d", "data:text/html,x"}});
  bytes += "\r\nnot an item\r\n";
  bytes += groups::EncodeGroupFile("x", {{"1", "http://m1.test/"}})
               .substr(groups::EncodeGroupFile("x", {}).size());
  WriteFile("Mixed.tbg", bytes);
  DialogScript script;
  script.Then(OpenFile("Mixed.tbg")).Then([](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    const auto& c = preview.skipped_columns();
    ASSERT_EQ(preview.skipped_rows()->children().size(), 1u);
    Gtk::TreeRow row = preview.skipped_rows()->children()[0];
    EXPECT_EQ(Glib::ustring(row[c.entry]), "4 行");
    EXPECT_EQ(Glib::ustring(row[c.reason]), "不是分组项目或是脚本地址 (javascript:, data:)");
    PreviewPressing("全部添加")(d);
  });
  ImportFromTree();
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(groups::ReadGroupItems("Mixed"),
            (Items{{"0", "http://m0.test/"}, {"1", "http://m1.test/"}}));

  // "News": four characters, no name left; refused with a word, nothing
  // added. The name is typed, as the list shows only ".tbg" files.
  WriteFile("News", groups::EncodeGroupFile("News", {{"0", "http://s.test/"}}));
  script.Then([&](Gtk::Dialog& d) {
    auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
    TypeLocation(chooser, Path("News"));
    platform::FindButton(chooser, "打开")->clicked();
  });
  script.Box();
  ImportFromTree();
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].caption, "Vextramo 警告   ");
  EXPECT_NE(script.boxes()[0].text.find("太短"), std::string::npos);
  EXPECT_EQ(TreeGroups(), (Names{"Mixed"}));
  EXPECT_EQ(groups::ListGroups(), (Names{"Mixed"}));
  EXPECT_EQ(script.left(), 0u);
}

// An import that takes a while shows its progress, and 取消 leaves the store,
// the tree and the menu as they were. Here the store is busy with another
// program's change, so the import waits for it and the dialog comes.
TEST_F(GroupFileTest, AnImportThatTakesAWhileShowsProgressAndACancelChangesNothing) {
  Store("Alpha", {{"0", "http://a0.test/"}});
  Open();
  Items items;
  for (int i = 0; i < 2000; ++i)
    items.push_back({std::to_string(i), "http://big.test/" + std::to_string(i)});
  WriteFile("Big.tbg", groups::EncodeGroupFile("Big", items));
  // The window's session is written first: a write of it due while the
  // store is busy would hold the window's thread past the import's wait.
  frame_->GetTabView()->session().Flush();
  std::unique_ptr<platform::Registry> other = platform::Store().Reopen();
  std::optional<platform::Registry::Transaction> busy(std::in_place, *other);
  ASSERT_TRUE(busy->ok());

  DialogScript script;
  script.Then(OpenFile("Big.tbg"))
      .Then(PreviewPressing("全部添加"))
      .Progress("正在把 Big.tbg 写入分组 Big ...", [&](Gtk::Dialog& d) {
    auto& progress = dynamic_cast<CImportProgressDlg&>(d);
    EXPECT_EQ(progress.get_title(), "载入分组数据");
    progress.cancel_button().clicked();
    EXPECT_EQ(progress.text_label().get_text(), "正在取消...");
    EXPECT_FALSE(progress.cancel_button().get_sensitive());
    busy.reset();  // the other program is done
  });
  ImportFromTree();
  EXPECT_EQ(script.left(), 0u);
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(TreeGroups(), (Names{"Alpha"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha"}));
  EXPECT_EQ(groups::ListGroups(), (Names{"Alpha"}));

  // Once the store is free, the same import goes through.
  script.Then(OpenFile("Big.tbg")).Then(PreviewPressing("全部添加"));
  ImportFromTree();
  EXPECT_EQ(script.left(), 0u);
  EXPECT_EQ(TreeGroups(), (Names{"Alpha", "Big"}));
  EXPECT_EQ(MenuGroups(), (Names{"Alpha", "Big"}));
  EXPECT_EQ(groups::ReadGroupItems("Big").size(), items.size());
}

}  // namespace
