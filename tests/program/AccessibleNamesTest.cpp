// What a screen reader reads: every control of the main window and of every
// dialog the program shows has a name, and message boxes are named by their
// caption. The dialogs are opened as a user of assistive technology opens
// them, through the controls' actions, and walked while they are open. Each
// walk is made in the interface's source language and in English; in
// English no name of a window, a menu or a dialog may be left in Chinese.
#include <glib/gi18n.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/program/ControlWalker.h"
#include "tests/program/Desktop.h"

namespace {

using test::Accessible;
using test::ControlWalker;
using test::Desktop;

constexpr const char* kGroup = "News";
// The user's own data (a favorite, a page title) is not the program's text.
constexpr const char* kExample = "Example";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// A text of the program as it shows under the test's language: looked up in
// the catalogues the build made, as the program looks it up.
std::string Shown(const char* text) {
  static const bool bound = [] {
    bindtextdomain(GETTEXT_PACKAGE, VEXTRAMO_BUILD_LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    return true;
  }();
  (void)bound;
  // The Desktop has set the language in the environment; the C library
  // reads it under a locale other than "C".
  std::setlocale(LC_MESSAGES, "C.UTF-8");
  return g_dgettext(GETTEXT_PACKAGE, text);
}
// The name of a menu item of the resource text `text` ("编辑(&E)"): its
// caption without the shortcut part and the mnemonic mark.
std::string Menu(const char* text) {
  std::string shown = Shown(text);
  shown = shown.substr(0, shown.find('\t'));
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (shown[i] != '&') {
      out += shown[i];
    }
  }
  return out;
}
// The name of a control labelled `text` in a dialog file ("新建文件夹(_W)..."):
// the label without its mnemonic mark.
std::string Label(const char* text) {
  std::string shown = Shown(text), out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '_' && i + 1 < shown.size() && shown[i + 1] == '_') {
      out += '_';
      ++i;
    } else if (shown[i] != '_') {
      out += shown[i];
    }
  }
  return out;
}
std::vector<std::string> Menus(std::initializer_list<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(Menu(t));
  return out;
}

// The parameter: the language the program is started in ("" for none, the
// interface's source language).
class AccessibleNamesTest : public ::testing::TestWithParam<const char*> {
 protected:
  AccessibleNamesTest() : desktop_(GetParam()) {}

  bool English() const { return std::string(GetParam()) == "en"; }

  void SetUp() override {
    ASSERT_TRUE(desktop_.ok()) << desktop_.error();
    Seed();
    program_ = &desktop_.Start({page_});
    ASSERT_TRUE(desktop_.WaitForWindow(*program_)) << desktop_.Outline();
  }

  // A store as a fresh start makes it, holding one group, and one favorite,
  // so that the dialogs that work on them have something to show.
  void Seed() {
    auto store = platform::Registry::Open(platform::StoreFile(), nullptr, settings::SeedDefaults);
    ASSERT_TRUE(store);
    platform::Key key;
    ASSERT_EQ(store->CreateKey(platform::Hive::LocalMachine,
                               platform::KeyPath("SOFTWARE\\VEXTRAMO\\TAB GROUPS") / kGroup, &key),
              platform::reg::kSuccess);
    ASSERT_EQ(store->SetValue(key, "0", "about:blank"), platform::reg::kSuccess);
    std::string favorites = platform::DataDir() + "/Favorites";
    std::filesystem::create_directories(favorites);
    std::ofstream(favorites + "/" + kExample + ".url")
        << "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n";
    // A page of its own on disk: the page commands (find, properties) need
    // a document.
    std::string file = desktop_.home() + "/page.html";
    std::ofstream(file)
        << "<!DOCTYPE html><meta charset=\"utf-8\"><title>" << kExample << "</title><p>示例页面</p>";
    page_ = "file://" + file;
  }

  // Waits for a window of the program other than the main one and than
  // `opener`, the window it is opened from.
  Accessible WaitTopLevel(const std::string& name, const Accessible& opener = {}) {
    Accessible found;
    Desktop::WaitUntil([&] {
      for (Accessible& top : desktop_.App().children()) {
        if (top.get() == opener.get() || top.get() == desktop_.Window().get()) continue;
        if (top.showing() && top.name() == name) found = top;
      }
      return bool(found);
    });
    return found;
  }
  Accessible Open(const std::vector<std::string>& menu_path, const std::string& name) {
    EXPECT_TRUE(desktop_.PressMenuItem(menu_path)) << menu_path.back();
    Accessible window = WaitTopLevel(name);
    EXPECT_TRUE(window) << "no window \"" << name << "\" after " << menu_path.back() << "\n"
                        << desktop_.App().Outline(1);
    return window;
  }
  // Presses a button of an open window; the window it opens, if any, is
  // waited for by the caller.
  bool Press(const Accessible& window, const std::string& button) {
    Accessible found = window.Find(ATSPI_ROLE_PUSH_BUTTON, button);
    EXPECT_TRUE(found) << "no button \"" << button << "\"\n" << window.Outline();
    return found && found.DoAction();
  }
  void Close(const Accessible& window, const std::string& button) {
    if (!window || !Press(window, button)) return;
    EXPECT_TRUE(Desktop::WaitUntil([&] { return !window.showing(); }))
        << "still open after " << button;
  }
  // Chooses the row of a list that shows `text` (in any column), through
  // the list's table interface, as a screen reader does.
  bool ChooseRow(const Accessible& window, const std::string& text) {
    auto shows = [&](const Accessible& cell) {
      if (cell.name() == text) return true;
      for (const Accessible& part : cell.children()) {
        if (part.name() == text) return true;
      }
      return false;
    };
    int row = -1;
    Accessible list = window.Find([&](const Accessible& a) {
      AtspiRole role = a.role();
      if (role != ATSPI_ROLE_TABLE && role != ATSPI_ROLE_TREE_TABLE) return false;
      int cell = 0, headers = 0;
      for (const Accessible& child : a.children()) {
        if (child.role() == ATSPI_ROLE_TABLE_COLUMN_HEADER) {
          ++headers;
          continue;
        }
        if (shows(child)) {
          row = cell / std::max(1, headers);
          return true;
        }
        ++cell;
      }
      return false;
    });
    EXPECT_TRUE(list) << "no row \"" << text << "\"\n" << window.Outline();
    if (!list) return false;
    AtspiTable* table = atspi_accessible_get_table_iface(list.get());
    if (!table) return false;
    GError* err = nullptr;
    bool done = atspi_table_add_row_selection(table, row, &err);
    g_clear_error(&err);
    g_object_unref(table);
    return done;
  }
  // Puts `text` into the field named `field`, as a screen reader's user
  // types it.
  bool Type(const Accessible& window, const std::string& field, const std::string& text) {
    Accessible entry = window.Find(ATSPI_ROLE_TEXT, field);
    EXPECT_TRUE(entry) << "no field \"" << field << "\"\n" << window.Outline();
    AtspiEditableText* editable =
        entry ? atspi_accessible_get_editable_text_iface(entry.get()) : nullptr;
    if (!editable) return false;
    GError* err = nullptr;
    bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), &err);
    g_clear_error(&err);
    g_object_unref(editable);
    return done;
  }
  // The open popup menu that holds an item named `item`.
  Accessible PopupOf(const std::string& item) {
    for (Accessible& top : desktop_.App().children()) {
      if (top.get() == desktop_.Window().get()) continue;
      Accessible menu = top.Find([&](const Accessible& a) {
        if (a.role() != ATSPI_ROLE_MENU) return false;
        for (const Accessible& child : a.children()) {
          if (child.name() == item && child.showing()) return true;
        }
        return false;
      });
      if (menu) return menu;
    }
    return {};
  }
  // A popup menu's items (the popup itself, like any context menu, has no
  // name of its own).
  void ExpectItemsNamed(const Accessible& menu, const std::string& what) {
    ASSERT_TRUE(menu) << what << "\n" << desktop_.App().Outline(3);
    for (const Accessible& item : menu.children()) ExpectNamed(item, what);
  }
  // Every control of `window` has a name; in English none is Chinese.
  void ExpectNamed(const Accessible& window, const std::string& what) {
    if (!window) return;
    std::vector<std::string> unnamed = ControlWalker::UnnamedControls(window);
    EXPECT_TRUE(unnamed.empty()) << what << ": controls without a name:\n" << Lines(unnamed);
    if (English()) {
      std::vector<std::string> chinese = ControlWalker::ChineseNames(window);
      EXPECT_TRUE(chinese.empty()) << what << ": names still in Chinese:\n" << Lines(chinese);
    }
  }

  Desktop desktop_;
  std::string page_;
  test::Program* program_ = nullptr;
};

TEST_P(AccessibleNamesTest, EveryControlOfTheMainWindowHasAName) {
  // The find bar is made when it is first asked for, on a page.
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    std::vector<std::string> captions = desktop_.TabCaptions();
    return captions.size() == 1 && captions[0].find(kExample) != std::string::npos;
  })) << desktop_.Outline();
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"编辑(&E)", "查找当前页面(&F)...\tCtrl+F"})));
  auto showing = [&](AtspiRole role, const std::string& name) {
    return Desktop::WaitUntil([&] {
      return bool(desktop_.Window().Find([&](const Accessible& a) {
        return a.role() == role && a.name() == name && a.showing();
      }));
    });
  };
  EXPECT_TRUE(showing(ATSPI_ROLE_PUSH_BUTTON, Shown("下一个")));
  ExpectNamed(desktop_.Window(), "main window, address bar shown");
  // The walk goes into the menus: their items are there, closed or not.
  EXPECT_TRUE(desktop_.Window().Find(ATSPI_ROLE_MENU_ITEM, Menu("关于 Vextramo (&A)")))
      << desktop_.Outline();
  // The tab strip's menu, opened on the tab.
  Accessible tab = desktop_.Window().Find(ATSPI_ROLE_PAGE_TAB);
  ASSERT_TRUE(Desktop::Click(tab, 3));
  const std::string refresh_all = Menu("全部刷新(&R)\tShift+F5");
  ASSERT_TRUE(Desktop::WaitUntil([&] { return bool(PopupOf(refresh_all)); }))
      << desktop_.App().Outline(3);
  ExpectItemsNamed(PopupOf(refresh_all), "the tab menu");
  // Closed by one of its items that changes nothing the test looks at.
  ASSERT_TRUE(PopupOf(refresh_all).Find(ATSPI_ROLE_MENU_ITEM, Menu("刷新(&R)\tF5")).DoAction());
  ASSERT_TRUE(Desktop::WaitUntil([&] { return !PopupOf(refresh_all); }));
  // With the address bar hidden the button bar shows its own address entry.
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"查看(&V)", "地址栏(&A)"})));
  EXPECT_TRUE(showing(ATSPI_ROLE_LABEL, Shown("地址")));
  ExpectNamed(desktop_.Window(), "main window, address bar hidden");
}

TEST_P(AccessibleNamesTest, EveryControlOfEveryDialogHasAName) {
  struct Case {
    std::vector<std::string> menu;
    std::string title;
    std::string close;
    // Acts in the open dialog: opens the dialogs it leads to and walks them.
    std::function<void(const Accessible&)> inside;
  };
  auto nested = [this](const std::string& button, const std::string& title,
                       const std::string& close) {
    return [=, this](const Accessible& window) {
      ASSERT_TRUE(Press(window, button));
      Accessible inner = WaitTopLevel(title, window);
      ASSERT_TRUE(inner) << "no window \"" << title << "\" after " << button << "\n"
                         << desktop_.App().Outline(1);
      ExpectNamed(inner, title);
      Close(inner, close);
    };
  };
  const std::string cancel = Label("取消");
  const Case cases[] = {
      {Menus({"文件(&F)", "打开(&O)"}), Shown("打开"), cancel, {}},
      {Menus({"文件(&F)", "属性(&P)"}), Shown("属性"), Label("确定"), {}},
      {Menus({"收藏(&F)", "添加到收藏夹(&A)"}),
       Shown("添加到收藏夹"),
       cancel,
       nested(Label("新建文件夹(_W)..."), Shown("新建文件夹"), cancel)},
      {Menus({"收藏(&F)", "整理收藏夹(&O)"}),
       Shown("整理收藏夹"),
       Label("关闭"),
       [&, this](const Accessible& window) {
         ASSERT_TRUE(ChooseRow(window, kExample));
         nested(Label("重命名(_R)"), Shown("重命名"), cancel)(window);
         nested(Label("移至文件夹(_M)..."), Shown("浏览文件夹"), cancel)(window);
       }},
      {Menus({"分组(&T)", "添加到分组栏(&A)"}), Shown("分组列表"), cancel, {}},
      {Menus({"分组(&T)", "另存为分组栏(&S)"}), Shown("分组列表"), cancel, {}},
      {Menus({"分组(&T)", "整理分组栏 (&O)"}),
       Shown("分组列表"),
       "",
       [&, this](const Accessible& window) {
         ASSERT_TRUE(Type(window, Shown("分组名称"), kGroup));
         Accessible ok = window.Find([&](const Accessible& a) {
           return a.role() == ATSPI_ROLE_PUSH_BUTTON && a.name() != cancel;
         });
         ASSERT_TRUE(ok.DoAction());
         Accessible editor = WaitTopLevel(Shown("分组栏"));
         ASSERT_TRUE(editor) << desktop_.App().Outline(1);
         ExpectNamed(editor, "分组栏");
         nested(Label("插入"), "", cancel)(editor);
         ASSERT_TRUE(ChooseRow(editor, "0"));
         nested(Label("更新"), "", cancel)(editor);
         Close(editor, Label("退出"));
       }},
      {Menus({"工具(&T)", "Internet 选项(&I)"}), Shown("Internet 选项"), cancel, {}},
      {Menus({"工具(&T)", "&Vextramo 选项"}), Shown("Vextramo 选项"), Label("退出"), {}},
      {Menus({"帮助(&H)", "关于 Vextramo (&A)"}), "", Label("确定"), {}},
      // A fresh home has no other browser: the box that says so.
      {Menus({"工具(&T)", "从其他浏览器导入"}), Shown("Vextramo 警告   "), Label("确定"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu.back());
    Accessible window = Open(c.menu, c.title);
    if (!window) continue;
    ExpectNamed(window, c.menu.back());
    if (c.inside) c.inside(window);
    if (!c.close.empty()) Close(window, c.close);
    ASSERT_FALSE(desktop_.TopLevel()) << "a window stayed open:\n" << desktop_.App().Outline(2);
  }
}

// The windows that stay open beside the main window, closed by their own
// window frame.
TEST_P(AccessibleNamesTest, TheHistoryAndSourceWindowsHaveNamesForTheirControls) {
  Accessible history = Open(Menus({"转到(&G)", "历史记录(&H)"}), Shown("历史记录"));
  ASSERT_TRUE(history);
  ExpectNamed(history, "历史记录");
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    std::vector<std::string> captions = desktop_.TabCaptions();
    return captions.size() == 1 && captions[0].find(kExample) != std::string::npos;
  })) << desktop_.Outline();
  std::string title = Shown("源文件 - %1");
  title.replace(title.find("%1"), 2, page_);
  Accessible source = Open(Menus({"查看(&V)", "查看源文件(&V)"}), title);
  ASSERT_TRUE(source);
  ExpectNamed(source, title);
}

TEST_P(AccessibleNamesTest, TheGroupTreesRenameDialogHasNamesForItsControls) {
  Accessible tree =
      desktop_.Window().Find([](const Accessible& a) { return a.role() == ATSPI_ROLE_TREE_TABLE; });
  ASSERT_TRUE(tree);
  // The group's row shows once the root is opened.
  Accessible root = tree.Find([](const Accessible& a) {
    return a.role() == ATSPI_ROLE_TABLE_CELL && a.name() == "Tab Groups";
  });
  ASSERT_TRUE(root.DoAction("expand or contract") || root.DoAction("activate"));
  Accessible group;
  Desktop::WaitUntil([&] {
    group = tree.Find([](const Accessible& a) {
      return a.role() == ATSPI_ROLE_TABLE_CELL && a.name() == kGroup && a.showing();
    });
    return bool(group);
  });
  ASSERT_TRUE(group) << tree.Outline();
  ASSERT_TRUE(Desktop::Click(group, 3));
  Accessible rename;
  const std::string rename_item = Menu("重命名(&R)...");
  Desktop::WaitUntil([&] {
    rename = desktop_.App().Find([&](const Accessible& a) {
      return a.role() == ATSPI_ROLE_MENU_ITEM && a.name() == rename_item && a.showing();
    });
    return bool(rename);
  });
  ASSERT_TRUE(rename) << desktop_.App().Outline(3);
  ExpectItemsNamed(PopupOf(rename_item), "the group's menu");
  ASSERT_TRUE(rename.DoAction());
  Accessible dialog = WaitTopLevel(Shown("重命名分组"));
  ASSERT_TRUE(dialog) << desktop_.App().Outline(1);
  ExpectNamed(dialog, "重命名分组");
  Close(dialog, Label("取消"));
}

TEST_P(AccessibleNamesTest, AMessageBoxIsNamedByItsCaption) {
  Accessible box =
      Open(Menus({"文件(&F)", "全部关闭(&C)", "全部关闭(&C)\t Shift+Ctrl+W"}), "Confirmation");
  ASSERT_TRUE(box);
  EXPECT_EQ(box.role(), ATSPI_ROLE_ALERT);
  ExpectNamed(box, "Confirmation");
  Close(box, Label("取消"));
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNamesTest, ::testing::Values("", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "source");
                         });

}  // namespace
