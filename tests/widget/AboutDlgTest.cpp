/*
 * Runs the about dialog to its end twice, once by a press on its rim and once by its button, then
 * measures where picture and button stand in a shown one. The dialog's browser is expected to hold
 * a fake control, whose recorded calls show which file was asked for without a real engine.
 */
#include "app/AboutDlg.h"

#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

TEST(AboutDlgTest, ShowsThePictureAndClosesOnAClickOrItsButton) {
  for (bool by_click : {true, false}) {
    CAboutDlg about("/opt/pictures/vextramoabout.gif");
    auto* control = dynamic_cast<test::FakeWebControl*>(about.browser().control());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->calls,
              std::vector<std::string>{"Navigate file:///opt/pictures/vextramoabout.gif"});
    // Set before RunModal, because the responder acts while the dialog runs; the former one is put
    // back at the end of each pass.
    platform::ModalResponder previous = platform::SetModalResponder([by_click](Gtk::Dialog& d) {
      auto& dlg = dynamic_cast<CAboutDlg&>(d);
      if (by_click) {
        // A press on the dialog's rim, outside the control.
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        event->button.window = GDK_WINDOW(g_object_ref(dlg.get_window()->gobj()));
        event->button.button = 1;
        event->button.x = 2;
        event->button.y = 2;
        gdk_event_set_device(
            event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(event);
        gdk_event_free(event);
      } else {
        dlg.ok_button().clicked();
      }
    });
    EXPECT_EQ(platform::RunModal(about), Gtk::RESPONSE_OK);
    platform::SetModalResponder(previous);
  }
}

// The button has a row of its own: it covers no part of the picture.
TEST(AboutDlgTest, TheButtonStandsBelowThePictureNotOverIt) {
  CAboutDlg about("/opt/pictures/vextramoabout.gif");
  about.show();
  // Allocations mean nothing before the layout, so wait for the button to be mapped.
  ASSERT_TRUE(test::PumpUntil([&] { return about.ok_button().get_mapped(); }));
  test::Pump(50);
  auto place = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    // Both rectangles are brought into the dialog's coordinates so they can be compared.
    w.translate_coordinates(about, 0, 0, x, y);
    return Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height());
  };
  Gdk::Rectangle picture = place(about.browser()), ok = place(about.ok_button());
  EXPECT_EQ(picture.get_width(), CAboutDlg::kPictureWidth);
  EXPECT_EQ(picture.get_height(), CAboutDlg::kPictureHeight);
  EXPECT_FALSE(picture.intersects(ok));
  // Stricter than the check above, which a button beside the picture would pass too.
  EXPECT_GE(ok.get_y(), picture.get_y() + picture.get_height());
  EXPECT_LE(ok.get_x() + ok.get_width(), about.get_allocated_width());
  EXPECT_LE(ok.get_y() + ok.get_height(), about.get_allocated_height());
  // Right-aligned, as a dialog's buttons are.
  EXPECT_GT(ok.get_x(), picture.get_x() + picture.get_width() / 2);
}

}  // namespace
