// The pointer as a hand moves it: real warps of the display's pointer, so
// the toolkit sees the crossing and motion events it would, and a right
// button press delivered where the pointer is.
#pragma once

#include <gtkmm.h>

#include "tests/widget/WidgetTest.h"

namespace test {

inline GdkDevice* Pointer() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// Moves the pointer to the point (x, y) of `widget`.
inline void MovePointer(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* top = widget.get_toplevel();
  int tx = 0, ty = 0;
  widget.translate_coordinates(*top, x, y, tx, ty);
  int ox = 0, oy = 0;
  top->get_window()->get_origin(ox, oy);
  gdk_device_warp(Pointer(), gdk_screen_get_default(), ox + tx, oy + ty);
  gdk_display_sync(gdk_display_get_default());
  Pump(30);
}

// Moves the pointer far from every test window.
inline void ParkPointer() {
  gdk_device_warp(Pointer(), gdk_screen_get_default(), 1200, 780);
  gdk_display_sync(gdk_display_get_default());
  Pump(30);
}

// Presses the right button at the point (x, y) of `widget`, on whatever
// window lies under the pointer there.
inline bool RightClick(Gtk::Widget& widget, int x, int y) {
  MovePointer(widget, x, y);
  int wx = 0, wy = 0;
  GdkWindow* at = gdk_device_get_window_at_position(Pointer(), &wx, &wy);
  if (!at) return false;
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(at));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = wx;
  event->button.y = wy;
  int rx = 0, ry = 0;
  gdk_device_get_position(Pointer(), nullptr, &rx, &ry);
  event->button.x_root = rx;
  event->button.y_root = ry;
  event->button.button = 3;
  gdk_event_set_device(event, Pointer());
  gtk_main_do_event(event);
  gdk_event_free(event);
  Pump(30);
  return true;
}

}  // namespace test
