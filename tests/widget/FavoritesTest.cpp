// The favorites menu, the add dialog and the organize dialog of the main
// window, on a Favorites folder of the test's own.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "favorites/AddFavoriteDlg.h"
#include "favorites/FavoriteFolderDlg.h"
#include "favorites/FavoriteNameDlg.h"
#include "frame/MainFrame.h"
#include "favorites/OrganizeFavoritesDlg.h"
#include "res/resource.h"
#include "tests/widget/DialogScript.h"
#include "tests/widget/WidgetTest.h"

namespace {

namespace fs = std::filesystem;
using test::DialogScript;

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Shortcut(const std::string& address) { return "[InternetShortcut]\r\nURL=" + address + "\r\n"; }

// An item's text: its label, or the text label of the picture, text and
// shortcut row that menu items with a command get.
std::string ItemText(Gtk::MenuItem& item) {
  if (auto* row = dynamic_cast<Gtk::Box*>(item.get_child())) {
    for (Gtk::Widget* child : row->get_children()) {
      auto* label = dynamic_cast<Gtk::Label*>(child);
      if (label && !label->get_style_context()->has_class("accelerator")) return label->get_label();
    }
  }
  return item.get_label();
}

// What a menu shows: item labels, a submenu as "Name[...]".
std::string Outline(Gtk::Menu& menu, size_t from = 0) {
  std::string out;
  auto children = menu.get_children();
  for (size_t i = from; i < children.size(); ++i) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(children[i]);
    if (!item) continue;
    if (!out.empty()) out += ",";
    if (dynamic_cast<Gtk::SeparatorMenuItem*>(item)) {
      out += "-";
      continue;
    }
    out += ItemText(*item);
    if (Gtk::Menu* sub = item->get_submenu()) out += "[" + Outline(*sub) + "]";
  }
  return out;
}

Gtk::MenuItem* ItemLabelled(Gtk::Menu& menu, const std::string& label) {
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (item && ItemText(*item) == label) return item;
  }
  return nullptr;
}

class FavoritesFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    old_data_home_ = old ? old : "";
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    root_ = data_.path() + "/vextramo/Favorites";
  }
  void TearDown() override {
    frame_.reset();
    setenv("XDG_DATA_HOME", old_data_home_.c_str(), 1);
  }
  // The folder of the menu's edge cases.
  void MakeFixture() {
    Write(root_ + "/Alpha.url", Shortcut("http://alpha.test/"));
    Write(root_ + "/Beta.url", Shortcut("http://beta.test/"));
    Write(root_ + "/Links/Gamma.url", Shortcut("http://gamma.test/"));
    Write(root_ + "/desktop.ini", "[.ShellClassInfo]\r\n");
    Write(root_ + "/NoFeed.url", "[InternetShortcut]\r\nURL=http://nofeed.test/");
    // A link file that cannot be read: its target is gone.
    fs::create_symlink(root_ + "/gone.url", root_ + "/Broken.url");
  }
  void Open() {
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    test::Pump(30);
  }
  Gtk::Menu& Menu() {
    Gtk::Menu* menu = frame_->menus().Popup(frame_->menu_bar(), 4);
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  // The favorites after the menu's own two items and its separator.
  std::string Favorites() { return Outline(Menu(), 3); }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }

  test::ScopedStore store_;
  test::TempDir data_;
  std::string old_data_home_;
  std::string root_;
  std::unique_ptr<CMainFrame> frame_;
};

// The favorites are added after the menu was built: the menu and a folder's
// submenu show every item the first time they open.
TEST_F(FavoritesFrameTest, TheMenuAndAFolderOpenTallEnoughForTheirItemsTheFirstTime) {
  MakeFixture();
  Open();
  ASSERT_TRUE(test::OpenMenu(Menu()));
  EXPECT_EQ(Menu().get_allocated_height(), test::NaturalHeight(Menu()));
  Gtk::MenuItem* links = ItemLabelled(Menu(), "Links");
  ASSERT_NE(links, nullptr);
  Gtk::Menu& folder = *links->get_submenu();
  ASSERT_TRUE(test::OpenMenu(folder));
  EXPECT_EQ(folder.get_allocated_height(), test::NaturalHeight(folder));
  frame_->menu_bar().deactivate();
  test::Pump(30);
}

// A name of 240 letters: the menu keeps a usual width and shows the name
// shortened, the whole name in the item's tool tip; a short name is whole.
TEST_F(FavoritesFrameTest, ALongNameIsShortenedInAMenuOfUsualWidth) {
  const std::string long_name(240, 'L');
  Write(root_ + "/" + long_name + ".url", Shortcut("http://long.test/"));
  Write(root_ + "/Short.url", Shortcut("http://short.test/"));
  Open();
  ASSERT_TRUE(test::OpenMenu(Menu()));
  EXPECT_LT(Menu().get_allocated_width(), 700);
  Gtk::MenuItem* item = ItemLabelled(Menu(), long_name);
  ASSERT_NE(item, nullptr);
  Gtk::Label* label = nullptr;
  for (Gtk::Widget* child : dynamic_cast<Gtk::Box*>(item->get_child())->get_children()) {
    if (auto* l = dynamic_cast<Gtk::Label*>(child); l && l->get_text() == long_name) label = l;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->get_layout()->is_ellipsized());
  EXPECT_EQ(item->get_tooltip_text(), long_name);
  EXPECT_FALSE(ItemLabelled(Menu(), "Short")->get_has_tooltip());
  // Chosen, it still opens its address.
  item->activate();
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://long.test/");
  frame_->menu_bar().deactivate();
  test::Pump(30);
}

TEST_F(FavoritesFrameTest, TheMenuShowsTheFolderAndItsItemsOpenTheirAddresses) {
  MakeFixture();
  Open();
  EXPECT_EQ(Outline(Menu()), "添加到收藏夹(_A),整理收藏夹(_O),-,Alpha,Beta,Links[Gamma],NoFeed");
  // desktop.ini uses an id but shows nothing; the unreadable file uses none.
  EXPECT_EQ(frame_->favorites(), (std::map<int, std::string>{{31024, "http://alpha.test/\r"},
                                                              {31025, "http://beta.test/\r"},
                                                              {31026, "[.ShellClassInfo]\r"},
                                                              {31027, "http://gamma.test/\r"},
                                                              {31028, ""}}));

  // Choosing an item opens its address in a new current tab.
  ItemLabelled(Menu(), "Alpha")->activate();
  ASSERT_EQ(strip().tab_count(), 2);
  EXPECT_EQ(strip().current_tab(), 1);
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://alpha.test/");
  Gtk::Menu* links = ItemLabelled(Menu(), "Links")->get_submenu();
  ASSERT_NE(links, nullptr);
  ItemLabelled(*links, "Gamma")->activate();
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://gamma.test/");
  // A link without line feed opens a tab without an address.
  ItemLabelled(Menu(), "NoFeed")->activate();
  ASSERT_EQ(strip().tab_count(), 4);
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "");
  // The first id is the first link met; an id given to nothing opens nothing.
  EXPECT_TRUE(frame_->OnCommand(31024));
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://alpha.test/");
  EXPECT_TRUE(frame_->OnCommand(31029));
  EXPECT_EQ(strip().tab_count(), 5);
}

TEST_F(FavoritesFrameTest, AMissingFolderIsMadeAndAnUnusableOneIsReported) {
  Open();
  EXPECT_TRUE(fs::is_directory(root_));
  EXPECT_EQ(Favorites(), "");

  // The data folder is a file: no Favorites folder can be had.
  frame_.reset();
  fs::remove_all(data_.path() + "/vextramo");
  Write(data_.path() + "/vextramo", "not a folder");
  test::BoxRecorder boxes;
  Open();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "SHGetSpecialFolderLocation :: failed");
  EXPECT_EQ(boxes.shown()[0].caption, "Morlent");
  EXPECT_EQ(Favorites(), "");
  // Adding and organizing say the same and do nothing else.
  frame_->OnCommand(res::ID_FAVORITES_ADD);
  frame_->OnCommand(res::ID_FAVORITES_ORGANIZE);
  EXPECT_EQ(boxes.shown().size(), 3u);
}

TEST_F(FavoritesFrameTest, MoreLinksThanIdsAreLeftOutAndTheUserIsToldOnce) {
  for (int i = 0; i < 10002; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/L%05d.url", i);
    Write(root_ + name, "http://x.test/" + std::to_string(i) + "\n");
  }
  test::BoxRecorder boxes;
  Open();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "收藏夹中的链接超过 10001 个，其余的链接没有列在收藏菜单中。");
  EXPECT_EQ(frame_->favorites().size(), 10001u);
  EXPECT_EQ(frame_->favorites().rbegin()->first, res::ID_FAVORITES_LAST);
  EXPECT_EQ(Menu().get_children().size(), 3u + 10001u);
  // The first group id stays the group menu's.
  frame_->OnCommand(res::ID_FAVORITES_LAST);
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://x.test/10000");
  int tabs = strip().tab_count();
  frame_->OnCommand(res::ID_GROUP_FIRST);
  EXPECT_EQ(strip().tab_count(), tabs);
}

// Fills the add dialog as a person would: checks the name it proposes,
// types a name, picks a folder, presses OK.
DialogScript::Step AddAs(const std::string& proposed, const std::string& name, const std::string& folder) {
  return [=](Gtk::Dialog& d) {
    auto* dlg = dynamic_cast<CAddFavoriteDlg*>(&d);
    ASSERT_NE(dlg, nullptr) << d.get_title();
    EXPECT_EQ(dlg->name_edit().get_text(), proposed);
    dlg->name_edit().set_text(name);
    if (!folder.empty()) {
      ASSERT_TRUE(dlg->folders().Select(folder)) << folder;
    }
    DialogScript::Press(d, "确定");
  };
}

TEST_F(FavoritesFrameTest, AnAddedFavoriteIsWrittenAndShowsAfterARestart) {
  MakeFixture();
  Open();
  strip().AddTab("", "http://news.test/a?b=1&c=2#top", true);
  {
    DialogScript user({AddAs("http:__news.test_a?b=1&c=2#top", "News", root_ + "/Links")});
    frame_->OnCommand(res::ID_FAVORITES_ADD);
    EXPECT_TRUE(user.done());
  }
  EXPECT_EQ(Read(root_ + "/Links/News.url"), "[InternetShortcut]\r\nURL=http://news.test/a?b=1&c=2#top\r\n");
  // The menu is built once: the new favorite waits for the next start.
  EXPECT_EQ(Favorites(), "Alpha,Beta,Links[Gamma],NoFeed");

  // The context tab's page, from the tab's menu, into the top folder.
  strip().AddTab("", "http://ctx.test/", true);
  const_cast<CTabStripModel&>(strip().model()).set_context(1);
  {
    DialogScript user({AddAs("http:__news.test_a?b=1&c=2#top", "Context", "")});
    frame_->OnCommand(res::ID_TAB_ADD_FAVORITE);
  }
  EXPECT_EQ(Read(root_ + "/Context.url"), Shortcut("http://news.test/a?b=1&c=2#top"));

  Open();
  EXPECT_EQ(Favorites(), "Alpha,Beta,Context,Links[Gamma,News],NoFeed");
  Gtk::Menu* links = ItemLabelled(Menu(), "Links")->get_submenu();
  ItemLabelled(*links, "News")->activate();
  EXPECT_EQ(strip().current_page()->GetLocationURL(), "http://news.test/a?b=1&c=2#top");
}

TEST_F(FavoritesFrameTest, TheAddDialogRefusesNamesThatLeaveTheFolderAndAsksBeforeReplacing) {
  MakeFixture();
  Open();
  strip().AddTab("", "http://new.test/", true);
  const std::string refused = "名称不能为空，不能是“.”或“..”，也不能包含“/”。";
  {
    DialogScript user({
        // Shown again, the dialog keeps what was typed.
        AddAs("http:__new.test_", "../Escape", ""), DialogScript::Pressing("确定"),
        AddAs("../Escape", "..", ""), DialogScript::Pressing("确定"),
        AddAs("..", "", ""), DialogScript::Pressing("确定"),
        // An existing favorite: No keeps it and the dialog stays; Yes replaces it.
        AddAs("", "Alpha", ""), DialogScript::Pressing("否(N)"),
        AddAs("Alpha", "Alpha", ""), DialogScript::Pressing("是(Y)"),
    });
    frame_->OnCommand(res::ID_FAVORITES_ADD);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(user.shown(), (std::vector<std::string>{"添加到收藏夹", refused, "添加到收藏夹", refused,
                                                      "添加到收藏夹", refused, "添加到收藏夹",
                                                      "收藏夹中已有“Alpha”。要替换它吗?", "添加到收藏夹",
                                                      "收藏夹中已有“Alpha”。要替换它吗?"}));
  }
  EXPECT_FALSE(fs::exists(data_.path() + "/vextramo/Escape.url"));
  EXPECT_EQ(Read(root_ + "/Alpha.url"), Shortcut("http://new.test/"));

  // A new folder made in the dialog receives the favorite; Cancel writes nothing.
  {
    DialogScript user({
        [&](Gtk::Dialog& d) {
          auto* dlg = dynamic_cast<CAddFavoriteDlg*>(&d);
          ASSERT_NE(dlg, nullptr);
          ASSERT_TRUE(dlg->folders().Select(root_ + "/Links"));
          dlg->new_folder_button().clicked();
          EXPECT_EQ(dlg->folders().SelectedPath(), root_ + "/Links/Reading");
          dlg->name_edit().set_text("Later");
          DialogScript::Press(d, "确定");
        },
        [](Gtk::Dialog& d) {
          auto* ask = dynamic_cast<CFavoriteNameDlg*>(&d);
          ASSERT_NE(ask, nullptr);
          EXPECT_EQ(ask->name_edit().get_text(), "新建文件夹");
          ask->name_edit().set_text("Reading");
          DialogScript::Press(d, "确定");
        },
    });
    frame_->OnCommand(res::ID_FAVORITES_ADD);
    EXPECT_TRUE(user.done());
  }
  EXPECT_EQ(Read(root_ + "/Links/Reading/Later.url"), Shortcut("http://new.test/"));
  {
    DialogScript user({DialogScript::Pressing("取消")});
    frame_->OnCommand(res::ID_FAVORITES_ADD);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "/Links/Reading"), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 6);
}

// Selects the row of `path` in the organize dialog and presses `button`.
void Choose(COrganizeFavoritesDlg& dlg, const std::string& path, const std::string& button) {
  ASSERT_TRUE(dlg.tree().Select(path)) << path;
  DialogScript::Press(dlg, button);
}

TEST_F(FavoritesFrameTest, TheOrganizeDialogChangesTheFolderOnDisk) {
  MakeFixture();
  Open();
  auto name = [](const std::string& shown, const std::string& typed) {
    return [=](Gtk::Dialog& d) {
      auto* ask = dynamic_cast<CFavoriteNameDlg*>(&d);
      ASSERT_NE(ask, nullptr) << d.get_title();
      EXPECT_EQ(ask->name_edit().get_text(), shown);
      ask->name_edit().set_text(typed);
      DialogScript::Press(d, "确定");
    };
  };
  auto folder = [](const std::string& path) {
    return [=](Gtk::Dialog& d) {
      auto* pick = dynamic_cast<CFavoriteFolderDlg*>(&d);
      ASSERT_NE(pick, nullptr) << d.get_title();
      ASSERT_TRUE(pick->tree().Select(path)) << path;
      DialogScript::Press(d, "确定");
    };
  };
  DialogScript user({
      [&](Gtk::Dialog& d) {
        auto* dlg = dynamic_cast<COrganizeFavoritesDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        // The folder itself cannot be renamed, moved or deleted.
        ASSERT_TRUE(dlg->tree().Select(root_));
        EXPECT_FALSE(platform::FindButton(d, "重命名(R)")->is_sensitive());
        EXPECT_FALSE(platform::FindButton(d, "删除(D)")->is_sensitive());
        Choose(*dlg, root_ + "/Alpha.url", "移至文件夹(M)...");
        Choose(*dlg, root_ + "/Links/Gamma.url", "重命名(R)");
        Choose(*dlg, root_, "新建文件夹(C)");
        Choose(*dlg, root_ + "/Beta.url", "删除(D)");
        Choose(*dlg, root_ + "/Links", "移至文件夹(M)...");
        Choose(*dlg, root_ + "/Links", "重命名(R)");
        Choose(*dlg, root_ + "/Work", "删除(D)");
        DialogScript::Press(d, "关闭");
      },
      folder(root_ + "/Links"),
      // A link's name is judged as typed, before its ".url" goes back on.
      name("Gamma", ".."),
      DialogScript::Pressing("确定"),
      name("..", "Delta"),
      name("新建文件夹", "Work"),
      DialogScript::Pressing("是(Y)"),
      // A folder into itself is refused.
      folder(root_ + "/Links"),
      DialogScript::Pressing("确定"),
      // A name that is taken is refused and asked again; Cancel gives up.
      name("Links", "NoFeed.url"),
      DialogScript::Pressing("确定"),
      name("NoFeed.url", "Links"),
      DialogScript::Pressing("否(N)"),
  });
  frame_->OnCommand(res::IDC_BAR_ORGANIZE_FAVORITES);
  EXPECT_TRUE(user.done());
  EXPECT_EQ(user.shown(),
            (std::vector<std::string>{"整理收藏夹", "浏览文件夹", "重命名",
                                      "名称不能为空，不能是“.”或“..”，也不能包含“/”。", "重命名", "新建文件夹", "确实要删除“Beta”吗?",
                                      "浏览文件夹", "不能将文件夹移到它自己或它的子文件夹中。", "重命名",
                                      "“NoFeed.url”已经存在。请换一个名称。", "重命名",
                                      "确实要删除文件夹“Work”及其中的全部内容吗?"}));
  EXPECT_EQ(Read(root_ + "/Links/Alpha.url"), Shortcut("http://alpha.test/"));
  EXPECT_EQ(Read(root_ + "/Links/Delta.url"), Shortcut("http://gamma.test/"));
  EXPECT_FALSE(fs::exists(root_ + "/Alpha.url"));
  EXPECT_FALSE(fs::exists(root_ + "/Links/Gamma.url"));
  EXPECT_FALSE(fs::exists(root_ + "/Beta.url"));
  EXPECT_TRUE(fs::is_directory(root_ + "/Work"));
  EXPECT_TRUE(fs::exists(root_ + "/NoFeed.url"));
  // The menu keeps what it read at start; the next start shows the changes.
  EXPECT_EQ(Favorites(), "Alpha,Beta,Links[Gamma],NoFeed");
  Open();
  EXPECT_EQ(Favorites(), "Links[Alpha,Delta],NoFeed,Work[]");
}

}  // namespace
