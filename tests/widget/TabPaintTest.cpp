// The tab strip as it is drawn: the busy lamps, the frame around the selected
// tab's lamp, the hover colour, and the right button's context menu, read
// back from the strip's pixels after the pointer's events.
#include "tabs/BrowserTabCtrl.h"

#include <chrono>

#include "tests/fakes/FakeMemoryMonitor.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/PointerTest.h"

namespace {

using test::FakeWebControl;

FakeWebControl* Fake(CBrowserPageDlg* page) {
  return dynamic_cast<FakeWebControl*>(page->browser().control());
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

class TabPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBrowserTabCtrl::SetCommandLineAddress("");
    window_.set_default_size(700, 300);
    window_.move(0, 0);
    window_.add(strip_);
    window_.show_all();
    strip_.ResetTabs();
    strip_.AddTab("", "http://one.test/", true);
    strip_.AddTab("", "http://two.test/", true);  // tab 2 is current
    for (int i = 0; i < 3; ++i) Fake(strip_.page(i))->FireTitle("Tab " + std::to_string(i));
    ASSERT_TRUE(test::PumpUntil([&] { return strip_.TabRect(2).get_width() > 0; }));
  }

  // What the strip draws now.
  Glib::RefPtr<Gdk::Pixbuf> Shot() { return test::Render(strip_); }
  // The strip's point (x, y) in a shot.
  static Rgb Pixel(const Glib::RefPtr<Gdk::Pixbuf>& shot, int x, int y) {
    const guint8* p = shot->get_pixels() + y * shot->get_rowstride() + x * shot->get_n_channels();
    return {p[0], p[1], p[2]};
  }
  Rgb LampPixel(const Glib::RefPtr<Gdk::Pixbuf>& shot, int tab) {
    Gdk::Rectangle r = strip_.TabRect(tab);
    const auto lamp = strip_.TabLabel(tab)->LampRect();
    return Pixel(shot, r.get_x() + (lamp.left + lamp.right) / 2,
                 r.get_y() + (lamp.top + lamp.bottom) / 2);
  }
  // Pixels of pure blue text in a tab's rectangle.
  int BluePixels(const Glib::RefPtr<Gdk::Pixbuf>& shot, int tab) {
    Gdk::Rectangle r = strip_.TabRect(tab);
    int n = 0;
    for (int y = r.get_y(); y < r.get_y() + r.get_height(); ++y) {
      for (int x = r.get_x(); x < r.get_x() + r.get_width(); ++x) {
        Rgb c = Pixel(shot, x, y);
        if (c.b > 180 && c.r < 90 && c.g < 90) ++n;
      }
    }
    return n;
  }
  // The pointer's way into, over and out of the tab row, at the middle of a tab.
  void Enter(int tab) { test::Cross(strip_, Middle(tab).get_x(), Middle(tab).get_y(), true); }
  void MoveOnto(int tab) { test::Move(strip_, Middle(tab).get_x(), Middle(tab).get_y()); }
  void Leave(int tab, GdkCrossingMode mode = GDK_CROSSING_NORMAL) {
    test::Cross(strip_, Middle(tab).get_x(), Middle(tab).get_y(), false, mode);
  }
  Gdk::Point Middle(int tab) {
    Gdk::Rectangle r = strip_.TabRect(tab);
    return Gdk::Point(r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2);
  }

  test::ScopedStore store_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
};

TEST_F(TabPaintTest, LampsShowWhichPagesLoadAndTheSelectedLampIsFramed) {
  // Two pages start loading, as the engine tells.
  for (int tab : {0, 2}) {
    Fake(strip_.page(tab))->busy = true;
    Fake(strip_.page(tab))->FireProgress(1, 10);
  }
  strip_.queue_draw();
  auto shot = Shot();
  EXPECT_EQ(LampPixel(shot, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(LampPixel(shot, 1), (Rgb{0, 200, 10}));
  EXPECT_EQ(LampPixel(shot, 2), (Rgb{255, 0, 0}));

  // The frame: shadow along the top and left, light along the bottom and
  // right, on the selected tab only.
  for (int tab = 0; tab < 3; ++tab) {
    Gdk::Rectangle r = strip_.TabRect(tab);
    const auto f = strip_.TabLabel(tab)->LampFrameRect();
    Rgb top_left = Pixel(shot, r.get_x() + f.left, r.get_y() + f.top);
    Rgb bottom_right = Pixel(shot, r.get_x() + f.right - 1, r.get_y() + f.bottom - 1);
    if (tab == strip_.current_tab()) {
      EXPECT_EQ(top_left, (Rgb{128, 128, 128})) << tab;
      EXPECT_EQ(bottom_right, (Rgb{255, 255, 255})) << tab;
    } else {
      EXPECT_NE(top_left, (Rgb{128, 128, 128})) << tab;
      EXPECT_NE(bottom_right, (Rgb{255, 255, 255})) << tab;
    }
  }

  // A page that has finished loading has its tab drawn again, green, by the
  // next busy report at the latest, with nothing else asking for a redraw.
  test::PumpUntil([&] { return strip_.TabLabel(0)->drawn_busy(); }, 2000);
  ASSERT_TRUE(strip_.TabLabel(0)->drawn_busy()) << "the window has drawn the red lamp";
  Fake(strip_.page(0))->busy = false;
  EXPECT_TRUE(test::PumpUntil([&] { return !strip_.TabLabel(0)->drawn_busy(); }, 3000));
  EXPECT_TRUE(strip_.TabLabel(2)->drawn_busy());
  EXPECT_EQ(LampPixel(Shot(), 0), (Rgb{0, 200, 10}));
}

TEST_F(TabPaintTest, ATabNotLoadedYetHasAGreyLampUntilItIsShown) {
  strip_.AddTab("", "http://later.test/", false);  // tab 3, in the background
  ASSERT_TRUE(test::PumpUntil([&] { return strip_.TabRect(3).get_width() > 0; }));
  EXPECT_EQ(strip_.caption(3), "    http://later.test/");
  EXPECT_EQ(LampPixel(Shot(), 3), (Rgb{160, 160, 160}));
  strip_.model().Select(3);
  EXPECT_EQ(LampPixel(Shot(), 3), (Rgb{0, 200, 10}));
}

TEST_F(TabPaintTest, UnderMemoryPressureLongHiddenTabsTurnGreyAndLoadAgainWhenShown) {
  using namespace std::chrono_literals;
  auto now = std::chrono::steady_clock::now();
  strip_.model().SetClock([&] { return now; });
  auto monitor = test::MakeFakeMemoryMonitor();
  // Off unless chosen: nothing listens, and a warning changes nothing.
  strip_.WatchMemory(monitor.get());
  EXPECT_FALSE(strip_.watching_memory());
  now += 2h;
  test::WarnOfMemory(monitor.get(), 255);
  for (int i = 0; i < 3; ++i) EXPECT_NE(strip_.page(i), nullptr) << "tab " << i;

  const char* key = settings::key::kUnloadHidden;
  settings::WriteOption(key, settings::OldNames(key), "1", "1");
  strip_.WatchMemory(monitor.get());
  ASSERT_TRUE(strip_.watching_memory());
  // Tab 0 is shown for a moment; tab 1 has been hidden for two hours.
  strip_.SelectNextTab();
  strip_.SelectPreviousTab();
  ASSERT_EQ(strip_.current_tab(), 2);
  now += 29min;
  size_t live = FakeWebControl::Live().size();
  test::WarnOfMemory(monitor.get(), 50);
  EXPECT_EQ(strip_.page(1), nullptr) << "hidden for two hours";
  EXPECT_NE(strip_.page(0), nullptr) << "hidden for 29 minutes";
  EXPECT_NE(strip_.page(2), nullptr) << "the current tab";
  EXPECT_EQ(FakeWebControl::Live().size(), live - 1) << "the hidden tab's view went";
  EXPECT_EQ(strip_.caption(1), "    Tab 1");
  EXPECT_EQ(strip_.tab_address(1), "http://one.test/");
  auto shot = Shot();
  EXPECT_EQ(LampPixel(shot, 0), (Rgb{0, 200, 10}));
  EXPECT_EQ(LampPixel(shot, 1), (Rgb{160, 160, 160}));
  // Half an hour hidden is long enough.
  now += 1min;
  test::WarnOfMemory(monitor.get(), 50);
  EXPECT_EQ(strip_.page(0), nullptr) << "hidden for 30 minutes";

  // Shown again, a tab loads its address.
  strip_.SelectPreviousTab();
  ASSERT_NE(strip_.page(1), nullptr);
  EXPECT_EQ(Fake(strip_.page(1))->location, "http://one.test/");
  shot = Shot();
  EXPECT_EQ(LampPixel(shot, 1), (Rgb{0, 200, 10}));
  EXPECT_EQ(LampPixel(shot, 0), (Rgb{160, 160, 160}));

  // Turned off again, the strip stops listening.
  settings::WriteOption(key, settings::OldNames(key), "0", "0");
  strip_.WatchMemory(monitor.get());
  EXPECT_FALSE(strip_.watching_memory());
}

TEST_F(TabPaintTest, TheLampSitsOnTheCaptionsLineAndIsCrispAtEveryScale) {
  // A caption with ascenders and descenders: its ink spans the line.
  Fake(strip_.page(1))->FireTitle("Hgjy");
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    auto shot = test::Render(strip_, scale);
    Gdk::Rectangle r = strip_.TabRect(1);
    const auto lamp = strip_.TabLabel(1)->LampRect();
    // Device pixels of the lamp's colour, exactly, and of a blend of it.
    int lit = 0, blended = 0, ink_top = -1, ink_bottom = -1;
    for (int y = r.get_y() * scale; y < (r.get_y() + r.get_height()) * scale; ++y) {
      for (int x = r.get_x() * scale; x < (r.get_x() + r.get_width()) * scale; ++x) {
        Rgb c = Pixel(shot, x, y);
        bool in_lamp_columns = x < (r.get_x() + lamp.right + 2) * scale;
        if (c == Rgb{0, 200, 10}) {
          ++lit;
        } else if (in_lamp_columns && c.g > c.r + 40 && c.g > c.b + 40) {
          ++blended;
        } else if (!in_lamp_columns && c.r < 100 && c.g < 100 && c.b < 100) {
          if (ink_top < 0) ink_top = y;
          ink_bottom = y;
        }
      }
    }
    EXPECT_EQ(lit, (lamp.right - lamp.left) * (lamp.bottom - lamp.top) * scale * scale);
    EXPECT_EQ(blended, 0);
    ASSERT_GE(ink_top, 0) << "the caption was drawn";
    // The lamp's middle and the caption's middle, within a pixel.
    double lamp_middle = (r.get_y() + (lamp.top + lamp.bottom) / 2.0) * scale;
    double ink_middle = (ink_top + ink_bottom + 1) / 2.0;
    EXPECT_NEAR(lamp_middle, ink_middle, 1.0 * scale);
  }
}

TEST_F(TabPaintTest, TheTabUnderThePointerHasBlueTextUntilThePointerLeaves) {
  EXPECT_EQ(BluePixels(Shot(), 1), 0);
  // Coming to rest on a tab is enough, without moving over it.
  Enter(1);
  EXPECT_EQ(strip_.hover_tab(), 1);
  auto shot = Shot();
  EXPECT_GT(BluePixels(shot, 1), 10);
  EXPECT_EQ(BluePixels(shot, 0), 0);
  EXPECT_EQ(BluePixels(shot, 2), 0);

  // Straight onto the next tab: the first goes back at once.
  MoveOnto(2);
  EXPECT_EQ(strip_.hover_tab(), 2);
  shot = Shot();
  EXPECT_EQ(BluePixels(shot, 1), 0);
  EXPECT_GT(BluePixels(shot, 2), 10);

  // A menu that takes the pointer while it rests on the tab keeps it blue.
  Leave(2, GDK_CROSSING_GRAB);
  EXPECT_EQ(strip_.hover_tab(), 2);

  // Off the strip: no tab is blue, with no timer to wait for.
  Leave(2);
  EXPECT_EQ(strip_.hover_tab(), -1);
  shot = Shot();
  for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(BluePixels(shot, tab), 0) << tab;
}

TEST_F(TabPaintTest, TheRightButtonSetsTheContextTabAndOpensTheMenu) {
  Gtk::Menu menu;
  auto* item = Gtk::make_managed<Gtk::MenuItem>("item");
  menu.append(*item);
  menu.show_all();
  strip_.SetContextMenu(&menu);
  Gdk::Rectangle first = strip_.TabRect(0);
  Gdk::Rectangle last = strip_.TabRect(2);
  struct Case {
    const char* where;
    int x, y;
    int context;
  };
  const Case cases[] = {
      {"on tab 0", first.get_x() + 20, first.get_y() + first.get_height() / 2, 0},
      {"on tab 2", last.get_x() + 20, last.get_y() + last.get_height() / 2, 2},
      {"on the lower edge of tab 0", first.get_x() + 20, first.get_y() + first.get_height() - 1, 0},
      {"right of the last tab", last.get_x() + last.get_width() + 40, last.get_y() + 5, 3},
  };
  for (const Case& c : cases) {
    const_cast<CTabStripModel&>(strip_.model()).set_context(-7);
    test::RightClick(strip_, c.x, c.y);
    EXPECT_EQ(strip_.context_index(), c.context) << c.where;
    // The menu opens wherever the tab row was clicked; the current tab stays.
    EXPECT_TRUE(menu.get_visible()) << c.where;
    EXPECT_EQ(strip_.current_tab(), 2) << c.where;
    menu.popdown();
    test::Pump(20);
  }
}

TEST_F(TabPaintTest, TheMiddleButtonClosesTheTabUnderIt) {
  auto middle = [&](int tab) {
    Gdk::Rectangle r = strip_.TabRect(tab);
    test::Press(strip_, r.get_x() + 20, r.get_y() + r.get_height() / 2, 2);
  };
  std::vector<std::string> closed;
  strip_.model().signal_removed().connect([&](int, CTab& tab) { closed.push_back(tab.address()); });
  middle(0);  // behind the current tab: the current one stays
  ASSERT_EQ(strip_.tab_count(), 2);
  EXPECT_EQ(strip_.tab_address(0), "http://one.test/");
  EXPECT_EQ(strip_.tab_address(strip_.current_tab()), "http://two.test/");
  ASSERT_TRUE(test::PumpUntil([&] { return strip_.TabRect(1).get_width() > 0; }));
  middle(1);  // the current tab: its left neighbour becomes current
  ASSERT_EQ(strip_.tab_count(), 1);
  EXPECT_EQ(strip_.current_tab(), 0);
  EXPECT_EQ(closed, (std::vector<std::string>{"about:blank", "http://two.test/"}));
  // Below the tabs, on the page, the middle button is the page's.
  Gdk::Rectangle r = strip_.TabRect(0);
  test::Press(strip_, r.get_x() + 20, r.get_y() - 40, 2);
  EXPECT_EQ(strip_.tab_count(), 1);
}

}  // namespace
