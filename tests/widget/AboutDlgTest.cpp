#include "app/AboutDlg.h"

#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

TEST(AboutDlgTest, ShowsThePictureAndClosesOnAClickOrItsButton) {
  for (bool by_click : {true, false}) {
    CAboutDlg about("/opt/pictures/vextramoabout.gif");
    auto* control = dynamic_cast<test::FakeWebControl*>(about.browser().control());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->calls, std::vector<std::string>{"Navigate file:///opt/pictures/vextramoabout.gif"});
    platform::ModalResponder previous = platform::SetModalResponder([by_click](Gtk::Dialog& d) {
      auto& dlg = dynamic_cast<CAboutDlg&>(d);
      if (by_click) {
        // A press on the dialog's rim, outside the control.
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        event->button.window = GDK_WINDOW(g_object_ref(dlg.get_window()->gobj()));
        event->button.button = 1;
        event->button.x = 2;
        event->button.y = 2;
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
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

}  // namespace
