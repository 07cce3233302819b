#include "chrome/ProgressBar.h"

#include "frame/MainFrame.h"
#include "tests/widget/WidgetTest.h"

namespace {

TEST(ProgressBarTest, TheBarTakesItsShareOfThePaneAfterTheMessage) {
  struct Case {
    int width, height, message, blank;
    bool has_message;
    int size;
    int x, y, w, h;
  };
  const Case cases[] = {
      {200, 20, 0, 4, false, 100, 0, 2, 200, 16},    // the whole width, the middle 8/10
      {200, 20, 40, 4, true, 50, 56, 2, 72, 16},     // after the text and four blanks, half the rest
      {200, 20, 0, 4, false, 0, 0, 2, 0, 16},        // size 0: no width at all
      {30, 9, 40, 4, true, 100, 56, 0, 0, 9},        // a message wider than the pane
  };
  for (const Case& c : cases) {
    Gdk::Rectangle r = CProgressBar::BarRect(c.width, c.height, c.message, c.blank, c.has_message, c.size);
    EXPECT_EQ(r.get_x(), c.x);
    EXPECT_EQ(r.get_y(), c.y);
    EXPECT_EQ(r.get_width(), c.w);
    EXPECT_EQ(r.get_height(), c.h);
  }
}

TEST(ProgressBarTest, WithoutAStatusBarNothingHappens) {
  CProgressBar bar(nullptr);
  EXPECT_FALSE(bar.Create("", 100, 5000, true, 1));
  EXPECT_FALSE(bar.SetRange(0, 10, 1));
  bar.SetPos(5);
  EXPECT_FALSE(bar.exists());
  EXPECT_FALSE(bar.Resize());
}

TEST(ProgressBarTest, TheFramesProgressReportDrivesTheBarInPaneOne) {
  test::ScopedStore store;
  CMainFrame frame;
  frame.show();
  test::Pump(50);
  EXPECT_FALSE(frame.progress_bar().exists());
  frame.OnProgressReport(0, 1);  // what a tab switch sends
  ASSERT_TRUE(frame.progress_bar().exists());
  EXPECT_TRUE(frame.progress_bar().visible());
  EXPECT_EQ(frame.progress_bar().upper(), 1);
  EXPECT_DOUBLE_EQ(frame.progress_bar().fraction(), 0.0);
  frame.OnProgressReport(2500, 5000);
  EXPECT_DOUBLE_EQ(frame.progress_bar().fraction(), 0.5);
  frame.OnProgressReport(9000, 5000);  // clamped
  EXPECT_DOUBLE_EQ(frame.progress_bar().fraction(), 1.0);
  test::Pump(50);
  // It lies over pane 1, as wide as the pane, eight tenths of its height.
  Gtk::Overlay* pane = frame.status_bar().PaneOverlay(1);
  const Gdk::Rectangle& r = frame.progress_bar().last_rect();
  EXPECT_EQ(r.get_width(), pane->get_allocated_width());
  EXPECT_EQ(r.get_y(), pane->get_allocated_height() / 10);
  EXPECT_GT(r.get_width(), 100);
}

}  // namespace
