// Every change a person makes through the window, on a store that cannot
// take it (a full disk, a read-only settings file): the person is told what
// was not saved and why, the store holds what it held, and the window shows
// what the store holds.
#include <fstream>
#include <map>

#include "groups/GroupFile.h"
#include "groups/OneView.h"
#include "platform/MessageBox.h"
#include "settings/OptionsDlg.h"
#include "tabs/DragTargets.h"
#include "tests/unit/StoreCondition.h"
#include "tests/widget/DragTest.h"
#include "tests/widget/GroupTest.h"

namespace {

using namespace test;
namespace key = settings::key;

// What a person can see of the groups and settings, and what the store holds.
struct Seen {
  // Tree and menu are kept apart, so a failed change that slips into just one of them still makes
  // two Seen values differ.
  Names tree, menu;
  std::map<std::string, Items> groups;
  // Keyed by the option key; the value joins the stored name and its data with a slash, as Now()
  // builds it.
  std::map<std::string, std::string> options;
  int tabs = 0;
  bool address_bar = false, go_button = false;
  // The defaulted comparison covers each member, so a new field is compared as soon as Now() fills
  // it; PrintTo needs it as well, or a mismatch prints two texts that look alike.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by the argument's namespace and uses it to print both sides when EXPECT_EQ
// on two Seen values fails.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "tree " << ::testing::PrintToString(s.tree) << ", menu "
      << ::testing::PrintToString(s.menu) << ", groups " << ::testing::PrintToString(s.groups)
      << ", options " << ::testing::PrintToString(s.options) << ", " << s.tabs
      << " tabs, address bar " << s.address_bar << ", go button " << s.go_button;
}

class StoreFailureTest : public GroupWindowTest {
 protected:
  // Reads the window and the store together. The test calls it once before the store is made to
  // fail and once after the action, and the two results must be equal.
  Seen Now() {
    Seen s;
    s.tree = TreeGroups();
    s.menu = MenuGroups();
    // The names come from the store and not from the tree, so a group added or lost there changes
    // the map's keys even when the window shows nothing of it.
    for (const std::string& g : groups::ListGroups()) s.groups[g] = groups::ReadGroupItems(g);
    for (const char* k : {key::kVisible, key::kClose, key::kLimit, key::kBrowserTabs, key::kStartup,
                          key::kShowButton, key::kOpenUrl, key::kConfirmCloseAll,
                          key::kConfirmShutdown, key::kViewAddressBar}) {
      settings::Option o = settings::ReadOptionData(k);
      s.options[k] = o.name + "/" + o.data;
    }
    s.tabs = strip().tab_count();
    s.address_bar = frame_->address_bar_shown();
    s.go_button = frame_->address_bar().go_button().get_visible();
    return s;
  }
  void RightClickGroup(int index, const std::string& item) {
    ClickRow(tree(), GroupPath(index), 3);
    ChooseMenuItem(pane().context_menu(0), item);
  }
  // Returns a step that runs later, when the dialog is up, so the name is captured by value. The
  // reference cast throws if a different dialog appears.
  static DialogScript::Step TypeInList(const std::string& name) {
    return [name](Gtk::Dialog& d) {
      auto& list = dynamic_cast<CGroupListDlg&>(d);
      Retype(list.name_edit(), name);
      list.ok_button().clicked();
    };
  }
  static Items Rows(CGroupEditorDlg& editor) { return EditorRows(editor); }
  // A drag of `target` from `source`, dropped on the tree's row `path`
  // (below the rows when it is empty).
  void DropOnTree(Gtk::Widget& source, const char* target, const Gtk::TreeModel::Path& path) {
    Drag drag(source, target, GdkDragAction(GDK_ACTION_MOVE | GDK_ACTION_COPY));
    // Starts six pixels above the tree's lower edge, so a tree 300 high gives y = 294; this counts
    // as below the rows only while they leave that strip free. A non-empty path replaces the point
    // with one in its row.
    int x = 20, y = tree().get_allocated_height() - 6;
    if (!path.empty()) RowDragPoint(tree(), path, &x, &y);
    EXPECT_NE(drag.Drop(tree(), x, y), 0);
  }
  // Organizes the first group; `act` works in the editor, whose rows must
  // be what they were when it is done.
  void InEditor(DialogScript& script, const std::function<void(CGroupEditorDlg&)>& act) {
    // The step holds its own copy of act. While it runs, act may add further steps to the same
    // script, and these answer the dialogs that the editor opens in turn.
    script.Then([act](Gtk::Dialog& d) {
      auto& editor = dynamic_cast<CGroupEditorDlg&>(d);
      // The rows are read for comparison only once the list is on screen.
      WaitShown(editor.item_list());
      const Items before = Rows(editor);
      act(editor);
      EXPECT_EQ(Rows(editor), before);
      editor.exit_button().clicked();
    });
    // Comes after the step is queued, because this click opens the editor that the step has to
    // answer.
    RightClickGroup(0, "整理(O)... ");
  }
  // The item dialog comes back with what was typed, and is cancelled.
  static DialogScript::Step KeptThenCancel(const std::string& page, const std::string& address) {
    return [page, address](Gtk::Dialog& d) {
      auto& item = dynamic_cast<CItemDlg&>(d);
      EXPECT_EQ(item.page_edit().get_text(), page);
      EXPECT_EQ(item.address_edit().get_text(), address);
      item.cancel_button().clicked();
    };
  }

  TempDir files_;
};

// One change a person can make: act queues the answers to the coming dialogs and then triggers the
// change. The last box it queues is the failure message.
struct FailureCase {
  const char* what;
  // Only the first line of the message; the test appends the reason, which depends on the store's
  // condition.
  const char* told;  // what the person is told was not saved
  std::function<void(DialogScript&)> act;
};

TEST_F(StoreFailureTest, EveryChangeTellsWhatWasNotSavedAndWhyAndChangesNothing) {
  const std::string file = files_.path() + "/Imported.tbg";
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before any case opens it.
  std::ofstream(file, std::ios::binary)
      << groups::EncodeGroupFile("Imported", {{"0", "http://i0.test/"}, {"1", "http://i1.test/"}});

  const FailureCase cases[] = {
      {"save the tabs as a new group", "打开的标签没有保存为分组“Later”。",
       [&](DialogScript& script) {
         script.Then(TypeInList("Later")).Box();
         frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
       }},
      {"save the tabs over a group", "打开的标签没有保存为分组“News”。",
       [&](DialogScript& script) {
         // News already exists, so a question comes first and is answered with 确定; the second box
         // is the failure message.
         script.Then(TypeInList("News")).Box("确定").Box();
         frame_->OnCommand(res::ID_GROUP_SAVE_TABS);
       }},
      {"add the current tab to a group", "当前标签没有添加到分组“News”。",
       [&](DialogScript& script) {
         script.Then(TypeInList("News")).Box();
         frame_->OnCommand(res::ID_GROUP_ADD_CURRENT);
       }},
      {"drop a tab on a group", "当前标签没有添加到分组“News”。",
       [&](DialogScript& script) {
         script.Box();
         DropOnTree(strip(), drag::kTabTarget, GroupPath(0));
       }},
      {"drop a tab on the root", "当前标签没有保存为分组“Later”。",
       [&](DialogScript& script) {
         // An empty path drops below the rows, where no group is named, so the list dialog asks
         // for one before the save is tried.
         script.Then(TypeInList("Later")).Box();
         DropOnTree(strip(), drag::kTabTarget, Gtk::TreeModel::Path());
       }},
      {"drag an item to another group", "项目“0”没有移到分组“Other”。",
       [&](DialogScript& script) {
         // The item's row can be dragged only when its group is open, and pumping lets the tree
         // lay it out.
         tree().expand_row(GroupPath(0), false);
         Pump();
         Gtk::TreeModel::Path item = GroupPath(0);
         // Turns the path of the first group into that of its first child, the item named "0".
         item.push_back(0);
         // The drag names only the tree as its source, not a row, so the item to move is selected
         // first.
         tree().get_selection()->select(item);
         script.Box();
         DropOnTree(tree(), drag::kItemTarget, GroupPath(1));
       }},
      {"import a group file", "文件“Imported.tbg”没有载入分组“Imported”。",
       [&](DialogScript& script) {
         script
             .Then([&](Gtk::Dialog& d) {
               auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
               chooser.set_filename(file);
               // GTK's chooser takes up a set file name asynchronously; pressing the open button
               // before it reports the name could act on no file.
               PumpUntil([&] { return chooser.get_filename() == file; }, 3000);
               platform::FindButton(chooser, "打开")->clicked();
             })
             .Then(PreviewPressing("全部添加"))
             .Box();
         frame_->OnCommand(res::ID_GROUP_IMPORT);
       }},
      {"rename a group", "分组“News”没有改名为“Renamed”。",
       [&](DialogScript& script) {
         script
             .Then([](Gtk::Dialog& d) {
               auto& rename = dynamic_cast<CRenameGroupDlg&>(d);
               Retype(rename.name_edit(), "Renamed");
               rename.ok_button().clicked();
             })
             .Box();
         RightClickGroup(0, "重命名(R)...");
       }},
      {"delete a group", "分组“News”没有删除。",
       [&](DialogScript& script) {
         script.Box();
         RightClickGroup(0, "删除(D)... ");
       }},
      {"insert an item in the editor", "项目“新闻”没有插入分组“News”。",
       [&](DialogScript& script) {
         InEditor(script, [&](CGroupEditorDlg& editor) {
           // Three steps for one click: fill in and confirm the dialog, dismiss the failure
           // message, then find the dialog back with all 3017 characters of the address and cancel
           // it.
           script
               .Then([](Gtk::Dialog& d) {
                 auto& insert = dynamic_cast<CInsertItemDlg&>(d);
                 Retype(insert.page_edit(), "新闻");
                 Retype(insert.address_edit(), "http://news.test/" + std::string(3000, 'n'));
                 insert.ok_button().clicked();
               })
               .Box()
               .Then(KeptThenCancel("新闻", "http://news.test/" + std::string(3000, 'n')));
           editor.insert_button().clicked();
         });
       }},
      {"update an item in the editor", "分组“News”的项目“1”没有更新。",
       [&](DialogScript& script) {
         InEditor(script, [&](CGroupEditorDlg& editor) {
           // Picks the second row, the item named "1", which the update then works on.
           ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
           script
               .Then([](Gtk::Dialog& d) {
                 auto& update = dynamic_cast<CUpdateItemDlg&>(d);
                 Retype(update.page_edit(), "One");
                 Retype(update.address_edit(), "http://one.test/" + std::string(3000, 'o'));
                 update.ok_button().clicked();
               })
               .Box()
               .Then(KeptThenCancel("One", "http://one.test/" + std::string(3000, 'o')));
           editor.update_button().clicked();
         });
       }},
      {"delete an item in the editor", "项目“1”没有从分组“News”中删除。",
       [&](DialogScript& script) {
         InEditor(script, [&](CGroupEditorDlg& editor) {
           ClickRow(editor.item_list(), Gtk::TreeModel::Path("1"));
           script.Box();
           editor.delete_button().clicked();
         });
       }},
      {"apply the options", "选项没有保存, 设置保持原样。",
       [&](DialogScript& script) {
         script.Then([&](Gtk::Dialog& d) {
           auto& options = dynamic_cast<COptionsDlg&>(d);
           for (const char* label : {"打开分组栏后将关闭其它标签设置", "显示[转到]按钮"}) {
             platform::FindWidget<Gtk::CheckButton>(options, [&](Gtk::CheckButton& b) {
               return b.get_label() == label;
             })->clicked();
           }
           // The failure box comes up inside this call, while the dialog's step is still running;
           // the box step queued after it answers that.
           options.apply_button().clicked();
           // Still open with the person's choices, to apply again or leave.
           EXPECT_TRUE(options.is_visible());
           options.exit_button().clicked();
         });
         script.Box();
         frame_->OnCommand(res::ID_TOOLS_OPTIONS);
       }},
      {"hide the address bar", "地址栏的显示设置没有保存, 地址栏保持原样。",
       [&](DialogScript& script) {
         script.Box();
         frame_->OnCommand(res::ID_VIEW_ADDRESS_BAR);
       }},
  };
  // Runs the 14 cases under both conditions, 28 runs in all, each with a store and window of its
  // own.
  for (StoreCondition condition : {StoreCondition::kFull, StoreCondition::kReadOnly}) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(ConditionName(condition)) + ": " + c.what);
      // Declared in the loop body, so it outlives the frame, which is reset at the end of each
      // run.
      ScopedStore fresh;
      // News goes in before Other; the cases count on News being row 0 of the tree and Other row
      // 1.
      Store("News", {{"0", "http://a.test/"}, {"1", "http://b.test/"}});
      Store("Other", {{"x", "http://x.test/"}});
      Open();
      OpenTabs({"http://t1.test/", "http://t2.test/"});
      const Seen before = Now();
      // Must follow the setup and the first snapshot, since storing the groups needs a store that
      // still accepts writes.
      MakeStore(condition);
      DialogScript script;
      c.act(script);
      // Nothing may be left in the script: an unused step means that an expected dialog or box
      // never came.
      EXPECT_EQ(script.left(), 0u);
      ASSERT_FALSE(script.boxes().empty());
      // The last box is the one to check, because saving over a group shows its question first.
      const ShownBox& told = script.boxes().back();
      EXPECT_EQ(told.caption, platform::kFailureCaption);
      // For the deleted group on a full disk this gives 分组“News”没有删除。, a line break, then 原因：磁盘已满。
      EXPECT_EQ(told.text,
                std::string(c.told) + "\n原因：" +
                    (condition == StoreCondition::kFull ? "磁盘已满" : "设置文件是只读的") + "。");
      EXPECT_EQ(told.buttons, (Names{"确定"}));
      // Taken while the store still refuses writes, so it compares what the window shows right
      // after the failure.
      EXPECT_EQ(Now(), before);
      frame_.reset();
    }
  }
}

}  // namespace
