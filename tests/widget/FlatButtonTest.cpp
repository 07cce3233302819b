/*
 * Drives a real flat button with made-up GDK events and checks both what it paints and what it
 * reports. Shown puts the button in its own window, waits for layout and feeds focus, crossing and
 * mouse events through GTK's main dispatcher, so the button's ordinary handlers run. Snapshot then
 * draws the button into an image in memory, and the tests read single pixels or the bounds of a
 * colour from it. A changed caption, icon or sensitivity has to be settled or pumped before a
 * snapshot, and a press needs an enter event first.
 */
#include "chrome/FlatButton.h"

#include <gdk/gdk.h>

#include "tests/widget/WidgetTest.h"

namespace {

using Face = CFlatButton::Face;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kLight = 0xFFFFFFFF;
// Exact border colours: a raised face is light on the left and shaded on the right, and a sunken
// one swaps them.
constexpr uint32_t kShade = 0xFF808080;

// A 16 px all-red icon, found by the icon theme as "vx-test-square".
const char* TestIcon() {
  // Static, so the folder and its picture outlast the single test and stay readable for later icon
  // lookups. It has to be initialised before the lambda below uses it.
  static test::TempDir dir;
  static const bool made = [] {
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
    // fill() takes RGBA, so this is opaque red, which reads back from an ARGB surface as kRed.
    pixbuf->fill(0xFF0000FF);
    pixbuf->save(dir.path() + "/vx-test-square.png", "png");
    Gtk::IconTheme::get_default()->append_search_path(dir.path());
    return true;
  }();
  (void)made;
  return "vx-test-square";
}

GdkDevice* Pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
GdkDevice* Keyboard() { return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())); }

// A button alone in a window of its own, laid out at `width` x `height`.
struct Shown {
  // Declared before the button, so the button is destroyed first, while its window still exists.
  Gtk::Window window;
  CFlatButton button;
  int frames = 0;
  explicit Shown(int width = 60, int height = 30) {
    // Connected ahead of the default handler. Returning false lets the normal drawing go on, so
    // counting frames does not change what is painted.
    window.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>&) { return ++frames, false; }, false);
    window.set_default_size(width, height);
    window.add(button);
    window.move(0, 0);
    window.show_all();
    // The tests use fixed pixel positions, so the allocation must match exactly. ASSERT_ macros
    // cannot be used in a constructor, hence EXPECT_.
    EXPECT_TRUE(test::PumpUntil([&] {
      return button.get_allocated_width() == width && button.get_allocated_height() == height;
    }));
  }
  // GtkButton receives pointer events on this input window, separate from the one it paints on, so
  // the made-up events must name it.
  GdkWindow* input() { return gtk_button_get_event_window(button.gobj()); }
  // Waits for the window to be laid out and painted again after a change.
  void Settle() {
    // Only a draw that starts after this call counts. The preceding change must therefore cause a
    // redraw, or the wait fails.
    const int seen = frames;
    ASSERT_TRUE(test::PumpUntil([&] { return frames > seen; }));
  }

  // The display telling the window it gained or lost the keyboard focus.
  void SetActive(bool active) {
    GdkEvent* e = gdk_event_new(GDK_FOCUS_CHANGE);
    // gdk_event_free() drops a reference to the window, so the event needs one of its own.
    e->focus_change.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    e->focus_change.send_event = TRUE;
    e->focus_change.in = active;
    gdk_event_set_device(e, Keyboard());
    gtk_main_do_event(e);
    gdk_event_free(e);
    test::Pump();
    ASSERT_EQ(window.is_active(), active);
  }
  // The pointer crossing into or out of the button, with `state` the mouse
  // buttons held down.
  void Cross(GdkEventType type, unsigned state = 0) {
    GdkEvent* e = gdk_event_new(type);
    e->crossing.window = GDK_WINDOW(g_object_ref(input()));
    e->crossing.send_event = TRUE;
    e->crossing.time = GDK_CURRENT_TIME;
    e->crossing.x = type == GDK_ENTER_NOTIFY ? 5 : -5;
    e->crossing.y = 5;
    e->crossing.mode = GDK_CROSSING_NORMAL;
    // GtkButton ignores crossings with inferior detail, so the event claims to come from an
    // ancestor.
    e->crossing.detail = GDK_NOTIFY_ANCESTOR;
    e->crossing.state = state;
    gdk_event_set_device(e, Pointer());
    gtk_main_do_event(e);
    gdk_event_free(e);
    test::Pump();
  }
  void Button(GdkEventType type, guint32 time) {
    GdkEvent* e = gdk_event_new(type);
    e->button.window = GDK_WINDOW(g_object_ref(input()));
    e->button.send_event = TRUE;
    e->button.time = time;
    e->button.button = 1;
    e->button.x = 5;
    e->button.y = 5;
    // The state describes the mouse buttons before the event: none for a press, button 1 for its
    // release.
    e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    gdk_event_set_device(e, Pointer());
    gtk_main_do_event(e);
    gdk_event_free(e);
    test::Pump();
  }
};

// What the button paints, as 0xAARRGGBB per pixel.
class Snapshot {
 public:
  explicit Snapshot(Gtk::Widget& w)
      : surface_(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w.get_allocated_width(),
                                             w.get_allocated_height())) {
    gtk_widget_draw(w.gobj(), Cairo::Context::create(surface_)->cobj());
    // Cairo may hold back drawing; the pixels may be read directly only after a flush.
    surface_->flush();
  }
  int width() const { return surface_->get_width(); }
  int height() const { return surface_->get_height(); }
  uint32_t At(int x, int y) const {
    // ARGB32 stores each pixel as a native-endian 32-bit word with premultiplied alpha, so 0 means
    // nothing was painted. Rows are a stride apart, which may exceed width * 4.
    return *reinterpret_cast<const uint32_t*>(surface_->get_data() + y * surface_->get_stride() + x * 4);
  }
  // The smallest rectangle holding every pixel for which `match` holds,
  // leaving out the one-pixel rim where the border goes; empty when none does.
  Gdk::Rectangle Bounds(const std::function<bool(uint32_t)>& match) const {
    // The limits start inside out, so the first match sets all four, and x1 still at -1 means no
    // match. Both ends are inclusive: columns 22 to 37 give a width of 16.
    int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
    for (int y = 1; y < height() - 1; ++y) {
      for (int x = 1; x < width() - 1; ++x) {
        if (!match(At(x, y))) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    return x1 < 0 ? Gdk::Rectangle(0, 0, 0, 0) : Gdk::Rectangle(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

// The border as painted: the colours of the left and the right edge.
void ExpectBorder(CFlatButton& button, Face face) {
  Snapshot painted(button);
  // The middle row keeps clear of the corners, where the light and shaded edges meet.
  const int mid = painted.height() / 2, right = painted.width() - 1;
  switch (face) {
    case Face::Flat:
      EXPECT_EQ(painted.At(0, mid), 0u);
      EXPECT_EQ(painted.At(right, mid), 0u);
      break;
    case Face::Raised:
      EXPECT_EQ(painted.At(0, mid), kLight);
      EXPECT_EQ(painted.At(right, mid), kShade);
      break;
    case Face::Sunken:
      EXPECT_EQ(painted.At(0, mid), kShade);
      EXPECT_EQ(painted.At(right, mid), kLight);
      break;
  }
  EXPECT_EQ(button.face(), face);
}

TEST(FlatButtonTest, TheHoverBorderShowsOnlyInAnActiveWindowForAPointerWithoutAForeignPress) {
  struct Case {
    const char* what;
    bool active;
    unsigned held;  // mouse buttons down as the pointer comes in
    Face face;
  };
  const Case cases[] = {
      {"active window", true, 0, Face::Raised},
      {"inactive window", false, 0, Face::Flat},
      {"press begun elsewhere, dragged on", true, GDK_BUTTON1_MASK, Face::Flat},
      {"other button held elsewhere", true, GDK_BUTTON3_MASK, Face::Flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown shown;
    shown.SetActive(c.active);
    ExpectBorder(shown.button, Face::Flat);
    shown.Cross(GDK_ENTER_NOTIFY, c.held);
    // The cases expect either Flat or Raised, so a refused hover must also be missing from
    // hovered(), not merely left unpainted.
    EXPECT_EQ(shown.button.hovered(), c.face == Face::Raised);
    ExpectBorder(shown.button, c.face);
    shown.Cross(GDK_LEAVE_NOTIFY, c.held);
    EXPECT_FALSE(shown.button.hovered());
    ExpectBorder(shown.button, Face::Flat);
  }
}

TEST(FlatButtonTest, APressShowsSunkenWhileThePointerIsOverTheButton) {
  Shown shown;
  int clicks = 0;
  shown.button.signal_clicked().connect([&] { ++clicks; });
  shown.SetActive(true);
  shown.Cross(GDK_ENTER_NOTIFY);
  shown.Button(GDK_BUTTON_PRESS, 1000);
  EXPECT_TRUE(shown.button.pressed());
  ExpectBorder(shown.button, Face::Sunken);
  // Dragged off and back with the button still down: flat, then sunken again.
  shown.Cross(GDK_LEAVE_NOTIFY, GDK_BUTTON1_MASK);
  ExpectBorder(shown.button, Face::Flat);
  // Button 1 is held here as in the foreign press case, but this button took the press itself, so
  // it turns sunken instead of staying flat.
  shown.Cross(GDK_ENTER_NOTIFY, GDK_BUTTON1_MASK);
  ExpectBorder(shown.button, Face::Sunken);
  shown.Button(GDK_BUTTON_RELEASE, 1100);
  EXPECT_EQ(clicks, 1);
  ExpectBorder(shown.button, Face::Raised);
  // The border follows the window's activation while the pointer stays.
  shown.SetActive(false);
  ExpectBorder(shown.button, Face::Flat);
  shown.SetActive(true);
  ExpectBorder(shown.button, Face::Raised);
  // A disabled button shows no border at all.
  shown.button.set_sensitive(false);
  test::Pump();
  ExpectBorder(shown.button, Face::Flat);
}

TEST(FlatButtonTest, ADoubleClickCountsAsTwoClicks) {
  Shown shown;
  int clicks = 0;
  shown.button.signal_clicked().connect([&] { ++clicks; });
  shown.Cross(GDK_ENTER_NOTIFY);
  // What the display sends for a double click: the second press comes twice,
  // once plain and once as a double press.
  shown.Button(GDK_BUTTON_PRESS, 1000);
  shown.Button(GDK_BUTTON_RELEASE, 1050);
  shown.Button(GDK_BUTTON_PRESS, 1100);
  // Carries the same time as the plain press before it and must not add a click: the pairs
  // 1000/1050 and 1100/1150 make two.
  shown.Button(GDK_2BUTTON_PRESS, 1100);
  shown.Button(GDK_BUTTON_RELEASE, 1150);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(shown.button.pressed());
}

TEST(FlatButtonTest, TheIconSitsLeftOfTheCaptionOrInTheMiddleAndShiftsWhilePressed) {
  struct Case {
    const char* caption;
    bool pressed;
    Gdk::Rectangle icon;  // in a 60 x 30 button
  };
  // Without a caption the icon is centred: (60 - 16) / 2 = 22 and (30 - 16) / 2 = 7. With one it
  // starts at x = 3. Pressing adds 1 to both coordinates.
  const Case cases[] = {
      {"", false, {22, 7, 16, 16}},
      {"", true, {23, 8, 16, 16}},
      {"转到", false, {3, 7, 16, 16}},
      {"转到", true, {4, 8, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("caption \"") + c.caption + "\"" + (c.pressed ? ", pressed" : ""));
    Shown shown;
    shown.button.SetCaption(c.caption);
    shown.button.SetIcon(TestIcon());
    ASSERT_TRUE(shown.button.has_icon());
    shown.Settle();
    if (c.pressed) {
      shown.Cross(GDK_ENTER_NOTIFY);
      shown.Button(GDK_BUTTON_PRESS, 1000);
    }
    Snapshot painted(shown.button);
    // An exact match also proves that the icon is drawn unscaled, as blended edge pixels would
    // shrink the bounds.
    Gdk::Rectangle red = painted.Bounds([](uint32_t p) { return p == kRed; });
    EXPECT_EQ(red.get_x(), c.icon.get_x());
    EXPECT_EQ(red.get_y(), c.icon.get_y());
    EXPECT_EQ(red.get_width(), 16);
    EXPECT_EQ(red.get_height(), 16);
    Gdk::Rectangle r = shown.button.icon_rect();
    EXPECT_EQ(r.get_x(), c.icon.get_x());
    EXPECT_EQ(r.get_y(), c.icon.get_y());
    if (*c.caption) {
      // The caption is centred in the width right of the icon.
      Gdk::Rectangle text = painted.Bounds([](uint32_t p) { return p != 0 && p != kRed; });
      ASSERT_GT(text.get_width(), 0);
      EXPECT_GE(text.get_x(), 3 + 16);
      // Takes the one-pixel press shift back out, so both states compare with the same centre,
      // 39.5. The tolerance of 2 allows for uneven space around the glyphs.
      const double centre = text.get_x() + text.get_width() / 2.0 - (c.pressed ? 1 : 0);
      EXPECT_NEAR(centre, (19 + 60) / 2.0, 2.0);
    }
    if (c.pressed) shown.Button(GDK_BUTTON_RELEASE, 1100);
  }
}

TEST(FlatButtonTest, AMissingIconDrawsNothingAndTheCaptionTakesTheWholeWidth) {
  Shown shown;
  shown.button.SetIcon("vx-no-such-icon-anywhere");
  EXPECT_FALSE(shown.button.has_icon());
  shown.Settle();
  {
    Snapshot painted(shown.button);
    EXPECT_EQ(painted.Bounds([](uint32_t p) { return p != 0; }).get_width(), 0);
  }
  shown.button.SetCaption("转到");
  shown.Settle();
  Snapshot painted(shown.button);
  Gdk::Rectangle text = painted.Bounds([](uint32_t p) { return p != 0; });
  ASSERT_GT(text.get_width(), 0);
  // With no icon the centre is 60 / 2 = 30, not the 39.5 of a caption beside an icon.
  EXPECT_NEAR(text.get_x() + text.get_width() / 2.0, 30.0, 2.0);
}

TEST(FlatButtonTest, ADisabledButtonDrawsItsIconTheToolkitsInsensitiveWay) {
  Shown shown;
  shown.button.SetIcon(TestIcon());
  shown.Settle();
  // (30, 15) lies inside the centred icon, which covers x 22 to 37 and y 7 to 22.
  EXPECT_EQ(Snapshot(shown.button).At(30, 15), kRed);
  shown.button.set_sensitive(false);
  shown.Settle();
  const uint32_t dimmed = Snapshot(shown.button).At(30, 15);
  EXPECT_NE(dimmed, kRed);
  EXPECT_NE(dimmed >> 24, 0u);  // still drawn
}

TEST(FlatButtonTest, AnEmptyToolTipChangesNothing) {
  CFlatButton button;
  button.SetTooltipText("主页     ");
  EXPECT_EQ(button.get_tooltip_text(), "主页     ");
  EXPECT_TRUE(button.get_has_tooltip());
  // False with a text switches the tooltip off, as the last call shows; with an empty text both
  // the old text and the flag must survive.
  button.SetTooltipText("", false);
  EXPECT_EQ(button.get_tooltip_text(), "主页     ");
  EXPECT_TRUE(button.get_has_tooltip());
  button.SetTooltipText("打开", false);
  EXPECT_EQ(button.get_tooltip_text(), "打开");
  EXPECT_FALSE(button.get_has_tooltip());
}

}  // namespace
