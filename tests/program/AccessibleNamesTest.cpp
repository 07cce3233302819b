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
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tabs/core/Session.h"
#include "tests/program/ControlWalker.h"
#include "tests/program/Desktop.h"
#include "tests/web/TestServer.h"

namespace {

using test::Accessible;
using test::ControlWalker;
using test::Desktop;

constexpr const char* kGroup = "News";
// The user's own data (a favorite, a page title) is not the program's text.
constexpr const char* kExample = "Example";
constexpr const char* kUnreachable = "http://127.0.0.1:1/";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// The names at or below `root`, list and table cells included, that have
// Chinese in them. For lists whose data the test wrote in ASCII, so that
// whatever Chinese shows in their cells is the program's own text.
std::vector<std::string> ChineseAnywhere(const Accessible& root) {
  std::vector<std::string> found;
  root.Find([&](const Accessible& a) {
    if (a.showing() && ControlWalker::HasChinese(a.name()))
      found.push_back(a.role_name() + " \"" + a.name() + "\"");
    return false;
  });
  return found;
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
  // With no language the program shows its source texts. Looking them up
  // anyway could answer a translation the C library kept from a test run
  // under another language.
  const char* language = std::getenv("LANGUAGE");
  if (!language || !*language) return text;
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
    // An address that answers nothing, for the link check.
    ASSERT_EQ(store->SetValue(key, "1", kUnreachable), platform::reg::kSuccess);
    std::string favorites = platform::DataDir() + "/Favorites";
    std::filesystem::create_directories(favorites);
    std::ofstream(favorites + "/" + kExample + ".url")
        << "[InternetShortcut]\r\nURL=http://127.0.0.1:1/\r\n";
    // A page of its own on disk: the page commands (find, properties) need
    // a document.
    std::string file = desktop_.home() + "/page.html";
    std::ofstream(file) << "<!DOCTYPE html><meta charset=\"utf-8\"><title>" << kExample
                        << "</title><p>示例页面</p>";
    page_ = "file://" + file;
    // A bookmark file to import, among the recently used files, where the
    // file chooser shows it first. The toolkit reads that list when the
    // program starts.
    const std::string bookmarks = desktop_.home() + "/bookmarks.html";
    std::ofstream(bookmarks)
        << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<TITLE>Bookmarks</TITLE><H1>Bookmarks</H1>\n"
           "<DL><p><DT><H3>Reading</H3>\n<DL><p>\n"
           "<DT><A HREF=\"http://127.0.0.1:1/a\">A</A>\n"
           "<DT><A HREF=\"http://127.0.0.1:1/b\">B</A>\n"
           "</DL><p>\n</DL><p>\n";
    Recent(bookmarks);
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
  // Shows page `index` of the notebook in `window`, through its tab list's
  // Selection interface, as a screen reader does.
  bool ShowPage(const Accessible& window, int index) {
    return window.Find(ATSPI_ROLE_PAGE_TAB_LIST).SelectChild(index);
  }
  int PageCount(const Accessible& window) {
    int count = 0;
    for (const Accessible& tab : window.Find(ATSPI_ROLE_PAGE_TAB_LIST).children())
      count += tab.role() == ATSPI_ROLE_PAGE_TAB;
    return count;
  }
  // The tab strip's page has loaded: its caption is the page's title.
  bool PageLoaded() {
    return Desktop::WaitUntil([&] {
      std::vector<std::string> captions = desktop_.TabCaptions();
      return captions.size() == 1 && captions[0].find(kExample) != std::string::npos;
    });
  }
  // The group tree's menu, opened on the row named `row` (the seeded group
  // or the root, "Tab Groups"), and its item named `item`.
  Accessible GroupMenuItem(const std::string& item, const std::string& row = kGroup) {
    Accessible tree = desktop_.Window().Find(
        [](const Accessible& a) { return a.role() == ATSPI_ROLE_TREE_TABLE; });
    EXPECT_TRUE(tree);
    // The group's row shows once the root is opened.
    Accessible group;
    auto find_group = [&] {
      group = tree.Find([&](const Accessible& a) {
        return a.role() == ATSPI_ROLE_TABLE_CELL && a.name() == row && a.showing();
      });
      return bool(group);
    };
    if (!find_group()) {
      Accessible root = tree.Find([](const Accessible& a) {
        return a.role() == ATSPI_ROLE_TABLE_CELL && a.name() == "Tab Groups";
      });
      EXPECT_TRUE(root.DoAction("expand or contract") || root.DoAction("activate"));
      Desktop::WaitUntil(find_group);
    }
    EXPECT_TRUE(group) << tree.Outline();
    if (!group) return {};
    // A click that comes while the tree still moves its rows can miss the
    // row: it is given again until the menu shows.
    Accessible found;
    gint64 next_click = 0;
    Desktop::WaitUntil([&] {
      found = desktop_.App().Find([&](const Accessible& a) {
        return a.role() == ATSPI_ROLE_MENU_ITEM && a.name() == item && a.showing();
      });
      if (!found && g_get_monotonic_time() >= next_click) {
        Desktop::Click(group, 3);
        next_click = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
      }
      return bool(found);
    });
    EXPECT_TRUE(found) << desktop_.App().Outline(3);
    return found;
  }
  // Puts a file into the toolkit's list of recently used files, where its
  // file chooser first looks, so that a test can choose it there.
  static void Recent(const std::string& path) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data);
    // Older entries than a month the chooser leaves out.
    GDateTime* now = g_date_time_new_now_utc();
    gchar* stamp = g_date_time_format(now, "%Y-%m-%dT%H:%M:%SZ");
    const std::string when = stamp;
    g_free(stamp);
    g_date_time_unref(now);
    std::ofstream(std::string(data) + "/recently-used.xbel")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "<bookmark href=\"file://"
        << path << "\" added=\"" << when << "\" modified=\"" << when << "\" visited=\"" << when
        << "\"><info><metadata owner=\"http://freedesktop.org\">"
           "<mime:mime-type type=\"text/html\"/><bookmark:applications>"
           "<bookmark:application name=\"test\" exec=\"&apos;test %u&apos;\" "
           "modified=\""
        << when
        << "\" count=\"1\"/>"
           "</bookmark:applications></metadata></info></bookmark>\n</xbel>\n";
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

  // In English no name of `window` is Chinese; for the toolkit's own
  // dialogs, whose controls are the toolkit's to name.
  void ExpectEnglish(const Accessible& window, const std::string& what) {
    if (!window || !English()) return;
    std::vector<std::string> chinese = ControlWalker::ChineseNames(window);
    EXPECT_TRUE(chinese.empty()) << what << ": names still in Chinese:\n" << Lines(chinese);
  }
  // In English no name of `window` is Chinese, the cells of its lists
  // included.
  void ExpectEnglishCells(const Accessible& window, const std::string& what) {
    if (!window || !English()) return;
    std::vector<std::string> chinese = ChineseAnywhere(window);
    EXPECT_TRUE(chinese.empty()) << what << ": texts still in Chinese:\n" << Lines(chinese);
  }

  Desktop desktop_;
  std::string page_;
  test::Program* program_ = nullptr;
};

TEST_P(AccessibleNamesTest, EveryControlOfTheMainWindowHasAName) {
  // A page that opens a window unasked, which is blocked, and the bar says
  // so.
  std::string popup = desktop_.home() + "/popup.html";
  std::ofstream(popup) << "<!DOCTYPE html><title>" << kExample
                       << "</title><p>Popup</p><script>window.open('about:blank')</script>";
  Accessible open = Open(Menus({"文件(&F)", "打开(&O)"}), Shown("打开"));
  ASSERT_TRUE(open);
  ASSERT_TRUE(Type(open, Shown("打开URL"), "file://" + popup));
  Close(open, Label("确定"));
  // The page opens in a tab of its own, which is current.
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    std::vector<std::string> captions = desktop_.TabCaptions();
    return captions.size() == 2 && captions[1].find(kExample) != std::string::npos &&
           desktop_.SelectedTab() == 1;
  })) << desktop_.Outline();
  // The find bar is made when it is first asked for, on a page.
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"编辑(&E)", "查找当前页面(&F)...\tCtrl+F"})));
  auto showing = [&](AtspiRole role, const std::string& name) {
    return Desktop::WaitUntil([&] {
      return bool(desktop_.Window().Find([&](const Accessible& a) {
        return a.role() == role && a.name() == name && a.showing();
      }));
    });
  };
  EXPECT_TRUE(showing(ATSPI_ROLE_PUSH_BUTTON, Shown("下一个")));
  // The page's window, opened unasked, is blocked, and the bar says so.
  EXPECT_TRUE(showing(ATSPI_ROLE_PUSH_BUTTON, Shown("允许此网站的弹出窗口"))) << desktop_.Outline();
  // The zoom level shows in the status bar.
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"查看(&V)", "缩放(&Z)", "放大(&I)\tCtrl++"})));
  std::string zoom = Shown("缩放 %1");
  zoom = zoom.substr(0, zoom.find("%1"));
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return bool(desktop_.Window().Find([&](const Accessible& a) {
      return a.role() == ATSPI_ROLE_LABEL && a.name().rfind(zoom, 0) == 0 && a.name() != zoom;
    }));
  })) << desktop_.Outline();
  // The group pane's search, shown by its command.
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"分组(&T)", "查找分组项目(&F)"})));
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop_.GroupTreeShowing(); }));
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
    // The toolkit's own dialog (a file chooser), which names its own
    // controls: only the program's texts in it are looked at.
    bool toolkit = false;
  };
  auto nested = [this](const std::string& button, const std::string& title,
                       const std::string& close, bool toolkit = false) {
    return [=, this](const Accessible& window) {
      ASSERT_TRUE(Press(window, button));
      Accessible inner = WaitTopLevel(title, window);
      ASSERT_TRUE(inner) << "no window \"" << title << "\" after " << button << "\n"
                         << desktop_.App().Outline(1);
      if (toolkit) {
        ExpectEnglish(inner, title);
      } else {
        ExpectNamed(inner, title);
      }
      Close(inner, close);
    };
  };
  const std::string cancel = Label("取消");
  const Case cases[] = {
      {Menus({"文件(&F)", "打开(&O)"}), Shown("打开"), cancel,
       nested(Label("浏览"), Shown("打开"), cancel, true)},
      {Menus({"文件(&F)", "另存为(&A)..."}), Shown("另存为"), Label("取消(_C)"), {}, true},
      {Menus({"文件(&F)", "属性(&P)"}), Shown("属性"), Label("确定"), {}},
      {Menus({"收藏(&F)", "添加到收藏夹(&A)"}), Shown("添加到收藏夹"), cancel,
       nested(Label("新建文件夹(_W)..."), Shown("新建文件夹"), cancel)},
      {Menus({"收藏(&F)", "整理收藏夹(&O)"}), Shown("整理收藏夹"), Label("关闭"),
       [&, this](const Accessible& window) {
         ASSERT_TRUE(ChooseRow(window, kExample));
         nested(Label("重命名(_R)"), Shown("重命名"), cancel)(window);
         nested(Label("移至文件夹(_M)..."), Shown("浏览文件夹"), cancel)(window);
       }},
      {Menus({"分组(&T)", "添加到分组栏(&A)"}), Shown("分组列表"), cancel, {}},
      {Menus({"分组(&T)", "另存为分组栏(&S)"}), Shown("分组列表"), cancel, {}},
      {Menus({"分组(&T)", "整理分组栏 (&O)"}), Shown("分组列表"), "",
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
         // The link check: its results in the list and the line below it.
         ASSERT_TRUE(Press(editor, Label("检查链接")));
         const std::string done = Shown("检查完毕: 正常 %1, 已移动 %2, 已失效 %3, 无法访问 %4");
         const std::string done_start = done.substr(0, done.find("%1"));
         EXPECT_TRUE(Desktop::WaitUntil([&] {
           return bool(editor.Find([&](const Accessible& a) {
             return a.role() == ATSPI_ROLE_LABEL && a.name().rfind(done_start, 0) == 0;
           }));
         })) << editor.Outline();
         ExpectNamed(editor, "分组栏, links checked");
         ExpectEnglishCells(editor, "分组栏, links checked");
         Close(editor, Label("退出"));
       }},
      {Menus({"工具(&T)", "Internet 选项(&I)"}), Shown("Internet 选项"), cancel, {}},
      {Menus({"工具(&T)", "&Vextramo 选项"}), Shown("Vextramo 选项"), Label("退出"),
       [&, this](const Accessible& window) {
         // The first page was walked with the dialog; the others once shown.
         const int pages = PageCount(window);
         EXPECT_EQ(pages, 5) << window.Outline();
         for (int i = 1; i < pages; ++i) {
           ASSERT_TRUE(ShowPage(window, i));
           Accessible tab;
           ASSERT_TRUE(Desktop::WaitUntil([&] {
             int n = 0;
             for (const Accessible& t : window.Find(ATSPI_ROLE_PAGE_TAB_LIST).children()) {
               if (t.role() == ATSPI_ROLE_PAGE_TAB && n++ == i && t.selected()) tab = t;
             }
             return bool(tab);
           }));
           ExpectNamed(window, "options page " + tab.name());
         }
       }},
      {Menus({"帮助(&H)", "关于 Vextramo (&A)"}), "", Label("确定"), {}},
      // A fresh home has no other browser: the box that says so.
      {Menus({"工具(&T)", "从其他浏览器导入"}), Shown("Vextramo 警告   "), Label("确定"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu.back());
    Accessible window = Open(c.menu, c.title);
    if (!window) continue;
    if (c.toolkit) {
      ExpectEnglish(window, c.menu.back());
    } else {
      ExpectNamed(window, c.menu.back());
    }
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
  ASSERT_TRUE(PageLoaded()) << desktop_.Outline();
  std::string title = Shown("源文件 - %1");
  title.replace(title.find("%1"), 2, page_);
  Accessible source = Open(Menus({"查看(&V)", "查看源文件(&V)"}), title);
  ASSERT_TRUE(source);
  ExpectNamed(source, title);
}

TEST_P(AccessibleNamesTest, TheGroupTreesRenameDialogHasNamesForItsControls) {
  const std::string rename_item = Menu("重命名(&R)...");
  Accessible rename = GroupMenuItem(rename_item);
  ASSERT_TRUE(rename);
  ExpectItemsNamed(PopupOf(rename_item), "the group's menu");
  ASSERT_TRUE(rename.DoAction());
  Accessible dialog = WaitTopLevel(Shown("重命名分组"));
  ASSERT_TRUE(dialog) << desktop_.App().Outline(1);
  ExpectNamed(dialog, "重命名分组");
  Close(dialog, Label("取消"));
}

// A deleted group is offered back in a bar above the tree, and is kept in
// the list of recently deleted groups.
TEST_P(AccessibleNamesTest, TheUndoBarAndTheRecentlyDeletedGroupsHaveNames) {
  Accessible remove = GroupMenuItem(Menu("删除(&D)... "));
  ASSERT_TRUE(remove);
  ASSERT_TRUE(remove.DoAction());
  std::string told = Shown("已删除分组: %1");
  told.replace(told.find("%1"), 2, kGroup);
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return bool(desktop_.Window().Find([&](const Accessible& a) {
      return a.role() == ATSPI_ROLE_LABEL && a.name() == told && a.showing();
    }));
  })) << desktop_.Outline();
  ExpectNamed(desktop_.Window(), "main window, undo bar shown");
  Accessible dialog = Open(Menus({"分组(&T)", "最近删除(&R)..."}), Shown("最近删除"));
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    return bool(dialog.Find([](const Accessible& a) { return a.name() == kGroup; }));
  })) << dialog.Outline();
  ExpectNamed(dialog, "最近删除");
  ExpectEnglishCells(dialog, "最近删除");
  Close(dialog, Label("关闭"));
}

// An import goes through the file chooser, the preview and, when writing
// takes a while, the progress dialog.
TEST_P(AccessibleNamesTest, TheImportDialogsHaveNames) {
  // The group file's chooser, with its own filter.
  Accessible chooser = Open(Menus({"工具(&T)", "载入分组数据"}), Shown("打开"));
  ExpectEnglish(chooser, "载入分组数据");
  Close(chooser, Label("取消"));

  chooser = Open(Menus({"工具(&T)", "载入书签文件"}), Shown("打开"));
  ASSERT_TRUE(chooser);
  ExpectEnglish(chooser, "载入书签文件");
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    return bool(chooser.Find([](const Accessible& a) { return a.name() == "bookmarks.html"; }));
  })) << chooser.Outline();
  ASSERT_TRUE(ChooseRow(chooser, "bookmarks.html"));
  ASSERT_TRUE(Press(chooser, Label("打开")));
  Accessible preview = WaitTopLevel(Shown("导入预览"), chooser);
  ASSERT_TRUE(preview) << desktop_.App().Outline(1);
  ExpectNamed(preview, "导入预览");
  ExpectEnglishCells(preview, "导入预览");

  // Another program holds the store: the write waits for it, and the
  // progress dialog shows meanwhile. The session is written first, its tab
  // loaded and titled, so that no write of it is due to hold the window's
  // thread meanwhile.
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    auto store = platform::Registry::Open(platform::StoreFile());
    session::Saved saved = store ? session::ReadSaved(*store) : session::Saved{};
    return saved.tabs.size() == 1 && saved.tabs[0].address == page_ &&
           saved.tabs[0].title == kExample;
  }));
  auto other = platform::Registry::Open(platform::StoreFile());
  ASSERT_TRUE(other);
  std::optional<platform::Registry::Transaction> busy(std::in_place, *other);
  ASSERT_TRUE(busy->ok());
  ASSERT_TRUE(Press(preview, Label("全部添加")));
  Accessible progress = WaitTopLevel(Shown("载入分组数据"), preview);
  EXPECT_TRUE(progress) << desktop_.App().Outline(1);
  ExpectNamed(progress, "载入分组数据");
  busy.reset();
  EXPECT_TRUE(Desktop::WaitUntil([&] { return !desktop_.TopLevel(); }))
      << desktop_.App().Outline(2);
}

// The other browsers' bookmarks, each folder a group to be.
TEST_P(AccessibleNamesTest, TheBrowserImportDialogHasNames) {
  const std::string profile = desktop_.config_home() + "/chromium/Default";
  std::filesystem::create_directories(profile);
  std::ofstream(profile + "/Bookmarks") << R"({"version": 1, "roots": {
           "bookmark_bar": {"type": "folder", "name": "Bookmarks bar", "children": [
             {"type": "url", "name": "A", "url": "http://127.0.0.1:1/a"}]},
           "other": {"type": "folder", "name": "Other bookmarks", "children": [
             {"type": "url", "name": "B", "url": "http://127.0.0.1:1/b"}]},
           "synced": {"type": "folder", "name": "Mobile bookmarks", "children": []}}})";
  Accessible dialog = Open(Menus({"工具(&T)", "从其他浏览器导入"}), Shown("从其他浏览器导入"));
  ASSERT_TRUE(dialog);
  ExpectNamed(dialog, "从其他浏览器导入");
  ExpectEnglishCells(dialog, "从其他浏览器导入");
  // Each folder says how many items it holds, in a form that fits the number.
  if (English()) {
    EXPECT_TRUE(dialog.Find([](const Accessible& a) {
      return a.name().size() > 9 && a.name().compare(a.name().size() - 9, 9, " (1 item)") == 0;
    })) << dialog.Outline(20);
  }
  Close(dialog, Label("取消"));
}

// A file the engine cannot show is saved where the user says, and the
// downloads window follows it.
TEST_P(AccessibleNamesTest, TheDownloadDialogsHaveNames) {
  const std::string file = desktop_.home() + "/data.bin";
  std::ofstream(file) << std::string(4096, '\x01');
  Accessible open = Open(Menus({"文件(&F)", "打开(&O)"}), Shown("打开"));
  ASSERT_TRUE(open);
  ASSERT_TRUE(Type(open, Shown("打开URL"), "file://" + file));
  ASSERT_TRUE(Press(open, Label("确定")));
  Accessible chooser = WaitTopLevel(Shown("保存文件"), open);
  ASSERT_TRUE(chooser) << desktop_.App().Outline(1);
  ExpectEnglish(chooser, "保存文件");
  ASSERT_TRUE(Press(chooser, Label("保存(_S)")));
  Accessible downloads = WaitTopLevel(Shown("下载"), chooser);
  ASSERT_TRUE(downloads) << desktop_.App().Outline(1);
  std::string finished = Shown("完成 (%1)");
  finished = finished.substr(0, finished.find("%1"));
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return bool(downloads.Find([&](const Accessible& a) {
      return a.role() == ATSPI_ROLE_LABEL && a.name().rfind(finished, 0) == 0;
    }));
  })) << downloads.Outline();
  ExpectNamed(downloads, "下载");
}

// Started again after it was killed, the program offers the tabs back in a
// bar above them.
TEST_P(AccessibleNamesTest, TheSessionRestoreBarHasNames) {
  ASSERT_TRUE(PageLoaded()) << desktop_.Outline();
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    auto store = platform::Registry::Open(platform::StoreFile());
    session::Saved saved = store ? session::ReadSaved(*store) : session::Saved{};
    return saved.tabs.size() == 1 && saved.tabs[0].address == page_;
  }));
  ASSERT_EQ(kill(program_->pid, SIGKILL), 0);
  ASSERT_TRUE(desktop_.WaitEnded(*program_));
  test::Program& again = desktop_.Start({});
  ASSERT_TRUE(desktop_.WaitForWindow(again)) << desktop_.Outline();
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    Accessible restore = desktop_.Window().Find(ATSPI_ROLE_PUSH_BUTTON, Shown("恢复标签页"));
    return restore && restore.showing();
  })) << desktop_.Outline();
  ExpectNamed(desktop_.Window(), "main window, restore bar shown");
}

// The group tree's exports ask for a file in the toolkit's chooser, with
// the program's own title, buttons and file types.
TEST_P(AccessibleNamesTest, TheGroupTreesFileChoosersSpeakTheLanguage) {
  struct Case {
    const char* row;  // the row the menu is opened on
    const char* item;
    const char* title;
  };
  const Case cases[] = {
      {kGroup, "输出(&E)...", "另存为"},
      {kGroup, "输出为书签文件(&B)...", "另存为"},
      // The root's menu, which adds groups.
      {"Tab Groups", "载入(&I)...", "打开"},
      {"Tab Groups", "载入书签文件(&B)...", "打开"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Accessible command = GroupMenuItem(Menu(c.item), c.row);
    ASSERT_TRUE(command);
    ExpectItemsNamed(PopupOf(Menu(c.item)), std::string("the menu of ") + c.row);
    ASSERT_TRUE(command.DoAction());
    Accessible chooser = WaitTopLevel(Shown(c.title));
    ASSERT_TRUE(chooser) << desktop_.App().Outline(1);
    ExpectEnglish(chooser, c.item);
    Close(chooser, Label("取消"));
  }
}

// What the address bar suggests while the user types: the pages visited.
TEST_P(AccessibleNamesTest, TheAddressSuggestionsHaveNames) {
  ASSERT_TRUE(PageLoaded()) << desktop_.Outline();
  ASSERT_TRUE(Type(desktop_.Window(), Shown("地址"), "page"));
  Accessible list;
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    for (Accessible& top : desktop_.App().children()) {
      if (top.get() == desktop_.Window().get() || !top.showing()) continue;
      list = top.Find(
          [&](const Accessible& a) { return a.name() == Shown("地址建议") && a.showing(); });
      if (list) return true;
    }
    return false;
  })) << desktop_.App().Outline(4);
  ExpectNamed(list, "地址建议");
  ExpectEnglishCells(list, "地址建议");
}

// With no mail program installed, mailing a page says so in a box.
TEST_P(AccessibleNamesTest, TheBoxThatSaysThereIsNoMailProgramHasNames) {
  // Started again, with nothing on its PATH.
  ASSERT_EQ(kill(program_->pid, SIGKILL), 0);
  ASSERT_TRUE(desktop_.WaitEnded(*program_));
  const std::string empty = desktop_.home() + "/bin";
  std::filesystem::create_directories(empty);
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  setenv("PATH", empty.c_str(), 1);
  test::Program& again = desktop_.Start({page_});
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(desktop_.WaitForWindow(again)) << desktop_.Outline();
  ASSERT_TRUE(PageLoaded()) << desktop_.Outline();
  ASSERT_TRUE(desktop_.PressMenuItem(Menus({"文件(&F)", "发送到(&S)", "邮寄当前网页(&P)..."})));
  // The caption of boxes that name none of their own.
  Accessible box = WaitTopLevel("Morlent");
  ASSERT_TRUE(box) << desktop_.App().Outline(1);
  EXPECT_TRUE(box.Find([&](const Accessible& a) {
    return a.name() == Shown("无法加载邮件系统支持。");
  })) << box.Outline();
  ExpectNamed(box, "no mail program");
  Close(box, Label("确定"));
}

// A tab whose page is still on its way is captioned as loading.
TEST_P(AccessibleNamesTest, ALoadingTabIsCaptionedInTheLanguage) {
  webtest::TestServer server;  // it answers this page never
  Accessible open = Open(Menus({"文件(&F)", "打开(&O)"}), Shown("打开"));
  ASSERT_TRUE(open);
  ASSERT_TRUE(Type(open, Shown("打开URL"), server.Url("/slow")));
  Close(open, Label("确定"));
  const std::string loading = Shown("    正在载入...");
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    std::vector<std::string> captions = desktop_.TabCaptions();
    return captions.size() == 2 && captions[1] == loading;
  })) << desktop_.Outline();
  ExpectNamed(desktop_.Window(), "main window, a tab loading");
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
