// The pointer's events as the display delivers them, sent to the window
// under a point of a widget: crossing, motion and a button press. They
// do not move the display's one pointer, so tests that run side by side on
// one display do not disturb each other. Also a widget drawn into an image,
// whatever other windows cover it on the screen.
#pragma once

#include <gtkmm.h>

#include "tests/widget/WidgetTest.h"

namespace test {

inline GdkDevice* Pointer() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// The topmost window of `widget`'s toplevel under its point (x, y), and the
// point in that window's coordinates and on the screen.
struct WindowPoint {
  GdkWindow* window = nullptr;
  int x = 0, y = 0;
  int root_x = 0, root_y = 0;
};

inline WindowPoint WindowAt(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* top = widget.get_toplevel();
  int tx = 0, ty = 0;
  widget.translate_coordinates(*top, x, y, tx, ty);
  WindowPoint at;
  GdkWindow* window = top->get_window()->gobj();
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  at.root_x = ox + tx;
  at.root_y = oy + ty;
  // Down through the child windows, topmost first, to the deepest one that
  // holds the point.
  int wx = tx, wy = ty;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (GList* l = gdk_window_peek_children(window); l; l = l->next) {
      auto* child = GDK_WINDOW(l->data);
      if (!gdk_window_is_visible(child)) continue;
      int cx = 0, cy = 0;
      gdk_window_get_position(child, &cx, &cy);
      int cw = gdk_window_get_width(child), ch = gdk_window_get_height(child);
      if (wx >= cx && wx < cx + cw && wy >= cy && wy < cy + ch) {
        window = child;
        wx -= cx;
        wy -= cy;
        deeper = true;
        break;
      }
    }
  }
  at.window = window;
  at.x = wx;
  at.y = wy;
  return at;
}

inline void Deliver(GdkEvent* event) {
  gdk_event_set_device(event, Pointer());
  gtk_main_do_event(event);
  gdk_event_free(event);
  Pump(20);
}

// The pointer comes onto (enter) or goes off (leave) the window under the
// point (x, y) of `widget`.
inline void Cross(Gtk::Widget& widget, int x, int y, bool enter,
                  GdkCrossingMode mode = GDK_CROSSING_NORMAL) {
  WindowPoint at = WindowAt(widget, x, y);
  GdkEvent* event = gdk_event_new(enter ? GDK_ENTER_NOTIFY : GDK_LEAVE_NOTIFY);
  event->crossing.window = GDK_WINDOW(g_object_ref(at.window));
  event->crossing.send_event = TRUE;
  event->crossing.time = GDK_CURRENT_TIME;
  event->crossing.x = at.x;
  event->crossing.y = at.y;
  event->crossing.x_root = at.root_x;
  event->crossing.y_root = at.root_y;
  event->crossing.mode = mode;
  event->crossing.detail = GDK_NOTIFY_NONLINEAR;
  Deliver(event);
}

inline void Move(Gtk::Widget& widget, int x, int y) {
  WindowPoint at = WindowAt(widget, x, y);
  GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.window = GDK_WINDOW(g_object_ref(at.window));
  event->motion.send_event = TRUE;
  event->motion.time = GDK_CURRENT_TIME;
  event->motion.x = at.x;
  event->motion.y = at.y;
  event->motion.x_root = at.root_x;
  event->motion.y_root = at.root_y;
  Deliver(event);
}

inline void Press(Gtk::Widget& widget, int x, int y, guint button) {
  WindowPoint at = WindowAt(widget, x, y);
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(at.window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = at.x;
  event->button.y = at.y;
  event->button.x_root = at.root_x;
  event->button.y_root = at.root_y;
  event->button.button = button;
  Deliver(event);
}

inline void RightClick(Gtk::Widget& widget, int x, int y) { Press(widget, x, y, 3); }

// What `widget` draws, drawn afresh into an image of its size.
// At `scale` device pixels to the widget's pixel, as a display of that
// scale factor draws it.
inline Glib::RefPtr<Gdk::Pixbuf> Render(Gtk::Widget& widget, int scale = 1) {
  Pump(20);
  int w = widget.get_allocated_width() * scale, h = widget.get_allocated_height() * scale;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, w, h);
  cairo_surface_set_device_scale(surface->cobj(), scale, scale);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(widget.gobj(), cr->cobj());
  surface->flush();
  return Gdk::Pixbuf::create(Cairo::RefPtr<Cairo::Surface>(surface), 0, 0, w, h);
}

}  // namespace test
