// Menus with pictures, check marks and live shortcut names: the rules as
// tables, then menus built and opened as the frame's are, read back from
// their items and their pixels.
#include "chrome/CoolMenuManager.h"

#include <set>

#include "frame/MainFrame.h"
#include "frame/MenuBuilder.h"
#include "res/resource.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/PointerTest.h"

namespace {

using Menu = std::vector<res::MenuItem>;
using Table = CCoolMenuManager::AcceleratorTable;

// The text of an item's shortcut label, "" when it shows none.
std::string ShownKeys(Gtk::MenuItem* item) {
  auto* row = dynamic_cast<Gtk::Box*>(item->get_child());
  if (!row) return "?";
  for (Gtk::Widget* child : row->get_children()) {
    auto* label = dynamic_cast<Gtk::Label*>(child);
    if (label && label->get_style_context()->has_class("accelerator")) {
      return label->get_visible() ? std::string(label->get_text()) : std::string();
    }
  }
  return "?";
}

TEST(CoolMenuManagerTest, ShortcutTextComesFromTheAcceleratorTable) {
  const std::string x = CCoolMenuManager::KeyName(GDK_KEY_x);
  const std::string del = CCoolMenuManager::KeyName(GDK_KEY_Delete);
  ASSERT_EQ(x, "X");
  ASSERT_FALSE(del.empty());
  const Table table = {
      {GDK_KEY_Delete, GDK_SHIFT_MASK, 1},  // two for command 1: Shift+Delete first
      {GDK_KEY_F5, 0, 2},
      {GDK_KEY_x, GDK_CONTROL_MASK, 1},
      {GDK_KEY_BackSpace, GDK_MOD1_MASK, 3},
      {GDK_KEY_F6, GDK_MOD1_MASK | GDK_CONTROL_MASK | GDK_SHIFT_MASK, 4},
      {GDK_KEY_F2, 0, 5},
      {GDK_KEY_F3, GDK_SHIFT_MASK, 5},  // two for command 5 the other way round
  };
  struct Case {
    const char* text;
    int id;
    const char* shown;
    bool appended;
  };
  const Case cases[] = {
      {"停止(&S)\tEsc", 9, "停止(&S)", false},  // no accelerator: the resource's part goes
      {"刷新(&R)", 9, "刷新(&R)", false},
      {"刷新(&R)", 2, "刷新(&R)\tF5", true},          // one, no tab in the resource
      {"刷新(&R)\tCtrl+R", 2, "刷新(&R)\tF5", true},  // one, the resource's part replaced
      {"剪切(&T)\tCtrl+X", 1, "剪切(&T)\tCtrl+X, Shift+", true},
      {"后退", 5, "后退\tShift+F3, F2", true},
      {"撤消", 3, "撤消\tAlt+", true},
      {"全部", 4, "全部\tAlt+Ctrl+Shift+F6", true},
      // A tab before everything else is kept; the names follow it.
      {"\tEsc", 2, "\tEsc\tF5", true},
      {"\tEsc", 9, "\tEsc", false},
  };
  CCoolMenuManager manager;
  std::string untouched = "停止(&S)\tEsc";
  // Before any table the text is cut all the same, and nothing is appended.
  EXPECT_FALSE(manager.AppendAcceleratorText(untouched, 2));
  manager.LoadAccelerators(&table);
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(manager.AppendAcceleratorText(text, c.id), c.appended) << c.text;
    std::string want = c.shown;
    if (c.id == 1) want += del;
    if (c.id == 3) want += CCoolMenuManager::KeyName(GDK_KEY_BackSpace);
    EXPECT_EQ(text, want) << c.text;
  }
  // A table loaded again replaces the old one.
  const Table other = {{GDK_KEY_F9, 0, 2}};
  manager.LoadAccelerators(&other);
  std::string text = "刷新(&R)\tF5";
  EXPECT_TRUE(manager.AppendAcceleratorText(text, 2));
  EXPECT_EQ(text, "刷新(&R)\tF9");
  text = "剪切(&T)\tCtrl+X";
  EXPECT_FALSE(manager.AppendAcceleratorText(text, 1));
}

TEST(CoolMenuManagerTest, MnemonicKeysRunOneMatchAndStepThroughSeveral) {
  using Item = CCoolMenuManager::MenuCharItem;
  using MC = CCoolMenuManager::MenuChar;
  const std::vector<Item> menu = {
      {true, "全部刷新(&R)\tShift+F5", false},
      {true, "刷新(&R)", false},
      {false, "", false},  // a separator
      {true, "全部停止(&S)", false},
      {true, "查看源文件(&V)", false},
      {false, "&Foreign", false},  // an item the manager did not make
      {true, "&Quorvin 其他产品(&G)", false},
      {true, "打开(&O)", false},
      {true, "重新(&R)", false},
  };
  auto with_highlight = [&](int h) {
    std::vector<Item> items = menu;
    if (h >= 0) items[h].highlighted = true;
    return items;
  };
  struct Case {
    int highlighted;
    gunichar ch;
    MC::Action action;
    int position;
  };
  const Case cases[] = {
      {-1, 'x', MC::kNone, -1},
      {-1, 'f', MC::kNone, -1},  // only a foreign item has it
      {-1, 'v', MC::kExecute, 4},
      {-1, 'V', MC::kExecute, 4},  // letter case does not count
      {3, 'o', MC::kExecute, 7},
      {-1, 'q', MC::kExecute, 6},  // the first "&" counts
      {-1, 'g', MC::kNone, -1},
      {-1, 'r', MC::kSelect, 0},  // several, nothing highlighted: the first
      {0, 'r', MC::kSelect, 1},   // the next after the highlighted one
      {1, 'R', MC::kSelect, 8},
      {4, 'r', MC::kSelect, 8},
      {8, 'r', MC::kSelect, 0},  // none after it: back to the first
  };
  for (const Case& c : cases) {
    MC got = CCoolMenuManager::ResolveMenuChar(with_highlight(c.highlighted), c.ch);
    EXPECT_EQ(got.action, c.action) << char(c.ch) << " at " << c.highlighted;
    if (c.action != MC::kNone) {
      EXPECT_EQ(got.position, c.position) << char(c.ch) << " at " << c.highlighted;
    }
  }
}

TEST(CoolMenuManagerTest, ToolBar165GivesFiftyFivePicturesAndRefusesAnotherSize) {
  CCoolMenuManager manager;
  EXPECT_FALSE(manager.AddToolbarImages(4711));
  ASSERT_TRUE(manager.AddToolbarImages(res::IDR_MENU_IMAGES));
  EXPECT_EQ(manager.image_count(), 55);
  EXPECT_EQ(manager.box_width(), 20);
  const res::ToolBarResource* bar = res::FindToolBar(res::IDR_MENU_IMAGES);
  ASSERT_NE(bar, nullptr);
  std::set<int> seen;
  for (int id : bar->ids) {
    if (id == 0) continue;
    EXPECT_TRUE(seen.insert(manager.ImageIndex(id)).second) << id << " shares a picture";
    Glib::RefPtr<Gdk::Pixbuf> image = manager.Image(manager.ImageIndex(id));
    ASSERT_TRUE(image) << id;
    EXPECT_EQ(image->get_width(), 16);
    EXPECT_EQ(image->get_height(), 16);
    // One family: the theme's symbolic icons, drawn in the text's colour.
    EXPECT_TRUE(manager.IsSymbolic(manager.ImageIndex(id))) << id << " " << res::MenuImageIcon(id);
  }
  // Every tool bar command has its picture in the menus too.
  for (int id : res::MainToolBar()) {
    if (id) {
      EXPECT_GE(manager.ImageIndex(id), 0) << id;
    }
  }
  EXPECT_EQ(manager.ImageIndex(res::ID_VIEW_TOOLBAR), -1);

  const res::ToolBarResource bigger = {24, 24, {res::ID_VIEW_TOOLBAR}};
  EXPECT_FALSE(manager.AddToolbarImages(bigger));
  EXPECT_EQ(manager.image_count(), 55);
  EXPECT_EQ(manager.ImageIndex(res::ID_VIEW_TOOLBAR), -1);
  // A second bar of the same size adds; a command keeps its first picture.
  const res::ToolBarResource more = {16, 16, {res::ID_GO_BACK, 0, res::ID_VIEW_TOOLBAR}};
  int back = manager.ImageIndex(res::ID_GO_BACK);
  EXPECT_TRUE(manager.AddToolbarImages(more));
  EXPECT_EQ(manager.image_count(), 57);
  EXPECT_EQ(manager.ImageIndex(res::ID_GO_BACK), back);
  EXPECT_EQ(manager.ImageIndex(res::ID_VIEW_TOOLBAR), 56);
}

// A menu built and opened in a window of its own, as the frame's are.
class CoolMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.set_default_size(400, 300);
    window_.move(0, 0);
    window_.show_all();
    manager_.AttachToFrame(window_, [this] { return &table_; });
    manager_.AddToolbarImages(res::IDR_MENU_IMAGES);
    builder_.SetMenuManager(&manager_);
    test::Pump(30);
  }
  void TearDown() override {
    menu_.popdown();
    test::Pump(10);
  }
  void Open(const Menu& items) {
    builder_.Fill(menu_, items);
    menu_.attach_to_widget(window_);
    menu_.popup_at_widget(&window_, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return menu_.get_mapped(); }, 3000));
    test::Pump(60);
  }
  Gtk::Window& MenuWindow() { return *dynamic_cast<Gtk::Window*>(menu_.get_toplevel()); }
  Glib::RefPtr<Gdk::Pixbuf> Shot() { return test::Render(MenuWindow()); }
  // The picture box of an item, in the menu window's coordinates.
  Gdk::Rectangle Box(int id) {
    Gtk::MenuItem* item = builder_.Item(id);
    auto* row = dynamic_cast<Gtk::Box*>(item->get_child());
    Gtk::Widget* face = row->get_children().front();
    int x = 0, y = 0;
    face->translate_coordinates(MenuWindow(), 0, 0, x, y);
    int bh = manager_.box_height();
    return Gdk::Rectangle(x, y + ((face->get_allocated_height() - bh) >> 1), manager_.box_width(),
                          bh);
  }
  static std::set<unsigned> Colours(const Glib::RefPtr<Gdk::Pixbuf>& shot,
                                    const Gdk::Rectangle& r) {
    std::set<unsigned> out;
    for (int y = r.get_y(); y < r.get_y() + r.get_height(); ++y) {
      for (int x = r.get_x(); x < r.get_x() + r.get_width(); ++x) {
        const guint8* p =
            shot->get_pixels() + y * shot->get_rowstride() + x * shot->get_n_channels();
        out.insert(p[0] << 16 | p[1] << 8 | p[2]);
      }
    }
    return out;
  }
  static unsigned PixelAt(const Glib::RefPtr<Gdk::Pixbuf>& shot, int x, int y) {
    const guint8* p = shot->get_pixels() + y * shot->get_rowstride() + x * shot->get_n_channels();
    return p[0] << 16 | p[1] << 8 | p[2];
  }

  std::vector<int> commands_;
  Table table_ = {{GDK_KEY_F5, 0, res::ID_VIEW_REFRESH},
                  {GDK_KEY_F5, GDK_CONTROL_MASK, res::ID_VIEW_REFRESH}};
  Gtk::Window window_;
  CCoolMenuManager manager_;
  CMenuBuilder builder_{[this](int id) { commands_.push_back(id); }, [](const std::string&) {}};
  Gtk::Menu menu_;
};

TEST_F(CoolMenuTest, ItemsShowPicturesCheckMarksAndEmbossedDisabledPictures) {
  Menu items = {
      {"刷新(&R)\tF5", res::ID_VIEW_REFRESH, {}},
      {"工具栏(&T)", res::ID_VIEW_TOOLBAR, {}, true},
      {"状态栏(&S)", res::ID_VIEW_STATUS_BAR, {}, true},
      {"后退(&B)", res::ID_GO_BACK, {}},
      {"甲", 9001, {}, false, true},
      {"乙", 9002, {}, false, true},
  };
  builder_.Fill(menu_, items);
  builder_.SetChecked(res::ID_VIEW_TOOLBAR, true);
  builder_.SetChecked(9002, true);
  builder_.Item(res::ID_GO_BACK)->set_sensitive(false);
  menu_.attach_to_widget(window_);
  menu_.popup_at_widget(&window_, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return menu_.get_mapped(); }, 3000));
  auto shot = Shot();

  // The shortcut names of the live table, the later entry first.
  EXPECT_EQ(ShownKeys(builder_.Item(res::ID_VIEW_REFRESH)), "Ctrl+F5, F5");
  // A picture: many colours in the box.
  EXPECT_GT(Colours(shot, Box(res::ID_VIEW_REFRESH)).size(), 6u);
  // A checked item with no picture: the sunken box's shadow at its top left,
  // light at its bottom right; unchecked, the box stays empty.
  Gdk::Rectangle checked = Box(res::ID_VIEW_TOOLBAR);
  int mx = checked.get_x() + ((checked.get_width() - 13) >> 1) - 1;
  int my = checked.get_y() + ((checked.get_height() - 13) >> 1) - 1;
  EXPECT_EQ(PixelAt(shot, mx, my), 0x808080u);
  EXPECT_EQ(PixelAt(shot, mx + 14, my + 14), 0xFFFFFFu);
  EXPECT_EQ(Colours(shot, Box(res::ID_VIEW_STATUS_BAR)).size(), 1u);
  // The chosen radio item shows its dot in the box, the other nothing.
  EXPECT_GT(Colours(shot, Box(9002)).size(), 3u);
  EXPECT_EQ(Colours(shot, Box(9001)).size(), 1u);
  // Disabled, the picture is embossed: only the light copy and the shadow
  // copy over the menu's background.
  std::set<unsigned> disabled = Colours(shot, Box(res::ID_GO_BACK));
  std::set<unsigned> background = Colours(shot, Box(res::ID_VIEW_STATUS_BAR));
  for (unsigned c : disabled) {
    EXPECT_TRUE(c == 0xFFFFFFu || c == 0x808080u || background.count(c)) << std::hex << c;
  }
  EXPECT_TRUE(disabled.count(0x808080u));
  EXPECT_TRUE(disabled.count(0xFFFFFFu));
}

TEST_F(CoolMenuTest, ATableChangedWhileTheMenuWasClosedShowsWhenItOpens) {
  Open({{"刷新(&R)\tF5", res::ID_VIEW_REFRESH, {}}, {"停止(&S)\tEsc", res::ID_VIEW_STOP, {}}});
  EXPECT_EQ(ShownKeys(builder_.Item(res::ID_VIEW_STOP)), "");
  menu_.popdown();
  test::Pump(20);
  table_.push_back({GDK_KEY_Escape, 0, res::ID_VIEW_STOP});
  menu_.popup_at_widget(&window_, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return menu_.get_mapped(); }, 3000));
  EXPECT_EQ(ShownKeys(builder_.Item(res::ID_VIEW_STOP)), CCoolMenuManager::KeyName(GDK_KEY_Escape));
  EXPECT_EQ(ShownKeys(builder_.Item(res::ID_VIEW_REFRESH)), "Ctrl+F5, F5");
}

TEST_F(CoolMenuTest, AMnemonicKeyInAnOpenMenuRunsOrSelects) {
  Open({
      {"全部刷新(&R)", res::ID_VIEW_REFRESH_ALL, {}},
      {"刷新(&R)", res::ID_VIEW_REFRESH, {}},
      {"查看源文件(&V)", res::ID_VIEW_SOURCE, {}},
      {"重新(&R)", res::ID_GO_HOME, {}},
  });
  GtkMenuShell* shell = GTK_MENU_SHELL(menu_.gobj());
  auto selected = [&] { return Glib::wrap(gtk_menu_shell_get_selected_item(shell)); };
  test::SendKey(MenuWindow(), GDK_KEY_r);
  EXPECT_EQ(selected(), builder_.Item(res::ID_VIEW_REFRESH_ALL));
  // From wherever the highlight stands, the next match after it.
  gtk_menu_shell_select_item(shell, GTK_WIDGET(builder_.Item(res::ID_VIEW_SOURCE)->gobj()));
  test::SendKey(MenuWindow(), GDK_KEY_R);
  EXPECT_EQ(selected(), builder_.Item(res::ID_GO_HOME));
  test::SendKey(MenuWindow(), GDK_KEY_r);
  EXPECT_EQ(selected(), builder_.Item(res::ID_VIEW_REFRESH_ALL));
  test::SendKey(MenuWindow(), GDK_KEY_r);
  EXPECT_EQ(selected(), builder_.Item(res::ID_VIEW_REFRESH));
  EXPECT_TRUE(commands_.empty());
  test::SendKey(MenuWindow(), GDK_KEY_v);
  test::Pump(20);
  EXPECT_EQ(commands_, std::vector<int>{res::ID_VIEW_SOURCE});
  EXPECT_FALSE(menu_.get_mapped());
}

// The frame's own menus and its tab menu.
class FrameMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = std::make_unique<CMainFrame>();
    frame_->move(0, 0);
    frame_->show();
    strip().AddTab("", "http://one.test/", true);
    strip().AddTab("", "http://two.test/", true);
    ASSERT_TRUE(test::PumpUntil([&] { return strip().TabRect(2).get_width() > 0; }));
  }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  Gtk::MenuItem* TabMenuItem(const std::string& label) {
    std::function<Gtk::MenuItem*(Gtk::Menu&)> find = [&](Gtk::Menu& menu) -> Gtk::MenuItem* {
      for (Gtk::Widget* child : menu.get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(child);
        if (!item) continue;
        CCoolMenuManager::MenuItemTag* tag = CCoolMenuManager::Tag(*item);
        if (tag && tag->text.substr(0, tag->text.find('\t')) == label) return item;
        if (item->get_submenu()) {
          if (Gtk::MenuItem* found = find(*item->get_submenu())) return found;
        }
      }
      return nullptr;
    };
    return find(frame_->tab_menu());
  }

  test::ScopedStore store_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(FrameMenuTest, MenusShowTheShortcutsTheFrameBinds) {
  struct Case {
    int id;
    std::string keys;
  };
  const Case cases[] = {
      {res::ID_EDIT_CUT, "Ctrl+X, Shift+" + CCoolMenuManager::KeyName(GDK_KEY_Delete)},
      {res::ID_EDIT_COPY, "Ctrl+C, Ctrl+" + CCoolMenuManager::KeyName(GDK_KEY_Insert)},
      {res::ID_FILE_PRINT, "Ctrl+P"},
      {res::ID_GO_HOME, "Ctrl+H"},
      {res::ID_VIEW_GROUP_PANE, "F4"},
      {res::ID_GO_NEXT_TAB, "Ctrl+" + CCoolMenuManager::KeyName(GDK_KEY_Tab) + ", F3"},
      {res::ID_VIEW_STOP, CCoolMenuManager::KeyName(GDK_KEY_Escape)},
      {res::ID_VIEW_REFRESH, "F5, Ctrl+R"},
      {res::ID_EDIT_SELECT_ALL, "Ctrl+A"},
      {res::ID_FILE_CLOSE_ALL, "Ctrl+Shift+W"},
      // A second spelling of a key is not shown (Ctrl+F4 beside Ctrl+W).
      {res::ID_FILE_CLOSE_TAB, "Ctrl+W"},
      // A label in the resources that no key stands behind: Ctrl+H goes
      // home in the current tab.
      {res::ID_FILE_NEW_HOME, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownKeys(frame_->menus().Item(c.id)), c.keys) << c.id;
  EXPECT_GE(CCoolMenuManager::Tag(*frame_->menus().Item(res::ID_GO_BACK))->image, 0);
  EXPECT_EQ(CCoolMenuManager::Tag(*frame_->menus().Item(res::ID_VIEW_TOOLBAR))->image, -1);
  // The tab menu as well.
  // The tab menu shows the keys of the same command on the current tab.
  EXPECT_EQ(ShownKeys(TabMenuItem("停止(&S)")), CCoolMenuManager::KeyName(GDK_KEY_Escape));
  EXPECT_EQ(ShownKeys(TabMenuItem("刷新(&R)")), "F5, Ctrl+R");
  EXPECT_EQ(ShownKeys(TabMenuItem("全部刷新(&R)")), "Shift+F5");
  EXPECT_GE(CCoolMenuManager::Tag(*TabMenuItem("关闭(&C)"))->image, 0);
}

TEST_F(FrameMenuTest, TheTabMenuActsOnTheTabItWasOpenedOn) {
  ASSERT_NE(TabMenuItem("关闭(&C)"), nullptr);
  ASSERT_NE(TabMenuItem("添加到收藏夹(&A)"), nullptr);
  ASSERT_NE(TabMenuItem("关闭除了当前以外的所有窗口(&A)"), nullptr);
  Gdk::Rectangle first = strip().TabRect(0);
  Gdk::Rectangle last = strip().TabRect(2);
  auto choose = [&](const std::string& label) {
    Gtk::MenuItem* item = TabMenuItem(label);
    auto* shell = dynamic_cast<Gtk::MenuShell*>(item->get_parent());
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(shell->gobj()), GTK_WIDGET(item->gobj()), TRUE);
    test::Pump(30);
  };

  // Right of the last tab: the menu opens, and closing names no tab.
  test::RightClick(strip(), last.get_x() + last.get_width() + 30, last.get_y() + 4);
  EXPECT_TRUE(frame_->tab_menu().get_mapped());
  EXPECT_EQ(strip().context_index(), 3);
  choose("关闭(&C)");
  EXPECT_FALSE(frame_->tab_menu().get_mapped());
  EXPECT_EQ(strip().tab_count(), 3);

  // On the first tab: its page goes, the current tab does not change.
  test::RightClick(strip(), first.get_x() + 25, first.get_y() + first.get_height() / 2);
  EXPECT_EQ(strip().context_index(), 0);
  EXPECT_EQ(strip().current_tab(), 2);
  choose("关闭(&C)");
  ASSERT_EQ(strip().tab_count(), 2);
  EXPECT_EQ(frame_->GetTabView()->tab_address(0), "http://one.test/");
}

}  // namespace
