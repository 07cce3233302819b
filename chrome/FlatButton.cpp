#include "chrome/FlatButton.h"

#include <algorithm>

namespace {

constexpr GdkModifierType kAnyButton =
    GdkModifierType(GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK |
                    GDK_BUTTON5_MASK);

// The button draws its own face, so the theme's padding, borders and minimum
// sizes must not take room from it, nor its hover effects change the icon;
// a disabled button's icon is dimmed the toolkit's way.
const Glib::RefPtr<Gtk::CssProvider>& FlatCss() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        "button.vx-flat { padding: 0; margin: 0; border-width: 0; min-width: 0; min-height: 0;"
        " box-shadow: none; background: none; }"
        "button.vx-flat image { -gtk-icon-shadow: none; -gtk-icon-effect: none; }"
        "button.vx-flat:disabled image { -gtk-icon-effect: dim; }");
    return css;
  }();
  return provider;
}

// A text without the blanks the tool tips of the bars end with.
std::string Trimmed(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void FillRect(const Cairo::RefPtr<Cairo::Context>& cr, int x, int y, int w, int h) {
  cr->rectangle(x, y, w, h);
  cr->fill();
}

}  // namespace

CFlatButton::CFlatButton() {
  set_relief(Gtk::RELIEF_NONE);
  image_.set_pixel_size(kIconSize);
  add(image_);
  image_.hide();
  // A theme that changes, or a folder added to its search path, may bring
  // the icon or take it away.
  if (auto theme = Gtk::IconTheme::get_default()) {
    theme_changed_ = theme->signal_changed().connect(sigc::mem_fun(*this, &CFlatButton::UpdateIcon));
  }
  // Clicking a bar button leaves the focus where the user was typing.
  set_focus_on_click(false);
  get_style_context()->add_class("vx-flat");
  get_style_context()->add_provider(FlatCss(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  image_.get_style_context()->add_provider(FlatCss(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  signal_grab_broken_event().connect(
      [this](GdkEventGrabBroken*) {
        pressed_ = false;
        queue_draw();
        return false;
      },
      false);
  signal_state_flags_changed().connect([this](Gtk::StateFlags) {
    if (!is_sensitive()) pressed_ = foreign_press_ = false;
    queue_draw();
  });
}

CFlatButton::CFlatButton(const std::string& caption) : CFlatButton() { SetCaption(caption); }

CFlatButton::~CFlatButton() {
  active_changed_.disconnect();
  theme_changed_.disconnect();
}

void CFlatButton::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  UpdateAccessibleName();
  queue_resize();
}

void CFlatButton::UpdateAccessibleName() {
  // The button draws its caption itself, so no label names it: a screen
  // reader reads the caption, or the tool tip of a button without one.
  std::string name = caption_.empty() ? Trimmed(get_tooltip_text()) : caption_;
  if (auto accessible = get_accessible()) accessible->set_name(name);
}

void CFlatButton::SetIcon(const std::string& icon_name) {
  if (icon_name == icon_name_) return;
  icon_name_ = icon_name;
  UpdateIcon();
}

void CFlatButton::UpdateIcon() {
  std::string found;
  auto theme = Gtk::IconTheme::get_default();
  if (theme && !icon_name_.empty()) {
    // Themes that carry only the symbolic form of a name still give an icon.
    for (const std::string& name : {icon_name_, icon_name_ + "-symbolic"}) {
      if (theme->lookup_icon(name, kIconSize, Gtk::ICON_LOOKUP_FORCE_SIZE)) {
        found = name;
        break;
      }
    }
  }
  if (found.empty()) {
    image_.clear();
    image_.hide();
  } else {
    image_.set_from_icon_name(found, Gtk::ICON_SIZE_BUTTON);
    image_.show();
  }
  queue_resize();
}

void CFlatButton::SetTooltipText(const std::string& text, bool activate) {
  if (text.empty()) return;
  set_tooltip_text(text);
  set_has_tooltip(activate);
  UpdateAccessibleName();
}

bool CFlatButton::WindowActive() const {
  auto* top = const_cast<CFlatButton*>(this)->get_toplevel();
  auto* window = top && top->get_is_toplevel() ? dynamic_cast<Gtk::Window*>(top) : nullptr;
  return window && window->is_active();
}

bool CFlatButton::hovered() const {
  return inside_ && !foreign_press_ && is_sensitive() && WindowActive();
}

CFlatButton::Face CFlatButton::face() const {
  if (!is_sensitive()) return Face::Flat;
  // A press that began here shows sunken while the pointer is over the
  // button and flat while it is dragged off.
  if (pressed_) return inside_ ? Face::Sunken : Face::Flat;
  return hovered() ? Face::Raised : Face::Flat;
}

Gdk::Rectangle CFlatButton::IconPlace(int width, int height) const {
  const int x = caption_.empty() ? (width - kIconSize) / 2 : kIconLeft;
  return Gdk::Rectangle(x, (height - kIconSize) / 2, kIconSize, kIconSize);
}

Gdk::Rectangle CFlatButton::icon_rect() const {
  if (!has_icon()) return Gdk::Rectangle(0, 0, 0, 0);
  Gdk::Rectangle r = IconPlace(get_allocated_width(), get_allocated_height());
  const int shift = face() == Face::Sunken ? 1 : 0;
  return Gdk::Rectangle(r.get_x() + shift, r.get_y() + shift, kIconSize, kIconSize);
}

bool CFlatButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int w = get_allocated_width(), h = get_allocated_height();
  auto context = get_style_context();
  const Face f = face();
  const int shift = f == Face::Sunken ? 1 : 0;

  const bool icon = has_icon();
  if (icon) {
    // The image lies at the icon's place; pressed, it is drawn a pixel
    // further right and down.
    cr->save();
    cr->translate(shift, shift);
    propagate_draw(image_, cr);
    cr->restore();
  }

  if (!caption_.empty()) {
    auto layout = create_pango_layout(caption_);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    const int left = icon ? kIconLeft + kIconSize : 0;
    const int x = left + (w - left - tw) / 2 + shift;
    const int y = (h - th) / 2 + shift;
    context->render_layout(cr, x, y, layout);
  }

  if (f != Face::Flat) {
    // Light on the lit edges, dark on the shaded ones; swapped when sunken.
    const bool raised = f == Face::Raised;
    cr->set_source_rgb(1, 1, 1);
    if (raised) {
      FillRect(cr, 0, 0, w, 1);
      FillRect(cr, 0, 0, 1, h);
    } else {
      FillRect(cr, 0, h - 1, w, 1);
      FillRect(cr, w - 1, 0, 1, h);
    }
    cr->set_source_rgb(0.5, 0.5, 0.5);
    if (raised) {
      FillRect(cr, 0, h - 1, w, 1);
      FillRect(cr, w - 1, 0, 1, h);
    } else {
      FillRect(cr, 0, 0, w, 1);
      FillRect(cr, 0, 0, 1, h);
    }
  }

  if (has_visible_focus() && w > 4 && h > 4) context->render_focus(cr, 2, 2, w - 4, h - 4);
  return true;
}

bool CFlatButton::on_enter_notify_event(GdkEventCrossing* event) {
  if (event->detail != GDK_NOTIFY_INFERIOR) {
    inside_ = true;
    // A press that began outside and is dragged over the button gets no
    // hover border; one that began here shows sunken again.
    foreign_press_ = !pressed_ && (event->state & kAnyButton) != 0;
    queue_draw();
  }
  return Gtk::Button::on_enter_notify_event(event);
}

bool CFlatButton::on_leave_notify_event(GdkEventCrossing* event) {
  if (event->detail != GDK_NOTIFY_INFERIOR) {
    inside_ = false;
    foreign_press_ = false;
    queue_draw();
  }
  return Gtk::Button::on_leave_notify_event(event);
}

bool CFlatButton::on_button_press_event(GdkEventButton* event) {
  // Double and triple presses follow a plain press that already counted.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    pressed_ = true;
    foreign_press_ = false;
    queue_draw();
  }
  return Gtk::Button::on_button_press_event(event);
}

bool CFlatButton::on_button_release_event(GdkEventButton* event) {
  if (event->button == 1 && pressed_) {
    pressed_ = false;
    queue_draw();
  }
  // The toolkit emits clicked from here, once per release over the button,
  // so a double click counts as two clicks. A handler may destroy the
  // button, so nothing is touched after it.
  return Gtk::Button::on_button_release_event(event);
}

void CFlatButton::on_unmap() {
  inside_ = pressed_ = foreign_press_ = false;
  Gtk::Button::on_unmap();
}

void CFlatButton::on_hierarchy_changed(Gtk::Widget* previous_toplevel) {
  Gtk::Button::on_hierarchy_changed(previous_toplevel);
  active_changed_.disconnect();
  Gtk::Widget* top = get_toplevel();
  if (auto* window = top && top->get_is_toplevel() ? dynamic_cast<Gtk::Window*>(top) : nullptr) {
    // The hover border comes and goes with the window's activation.
    active_changed_ = window->property_is_active().signal_changed().connect([this] { queue_draw(); });
  }
}

void CFlatButton::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Button::on_size_allocate(allocation);
  if (!has_icon()) return;
  // The toolkit gave the image the whole button; it goes to the icon's place.
  Gdk::Rectangle r = IconPlace(allocation.get_width(), allocation.get_height());
  int unused = 0;
  image_.get_preferred_width(unused, unused);
  image_.get_preferred_height(unused, unused);
  Gtk::Allocation place(allocation.get_x() + r.get_x(), allocation.get_y() + r.get_y(), kIconSize, kIconSize);
  image_.size_allocate(place);
}

void CFlatButton::ContentSize(int& width, int& height) const {
  int tw = 0, th = 0;
  if (!caption_.empty()) {
    const_cast<CFlatButton*>(this)->create_pango_layout(caption_)->get_pixel_size(tw, th);
  }
  const bool icon = has_icon();
  if (icon && tw) {
    width = kIconLeft + kIconSize + 4 + tw + 4;
  } else if (icon) {
    width = kIconSize + 6;
  } else {
    width = tw + 12;
  }
  height = std::max(icon ? kIconSize : 0, th) + 6;
}

void CFlatButton::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int w = 0, h = 0;
  get_size_request(w, h);
  if (w < 0) ContentSize(w, h);
  minimum = natural = w;
}

void CFlatButton::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int w = 0, h = 0;
  get_size_request(w, h);
  if (h < 0) ContentSize(w, h);
  minimum = natural = h;
}

void CFlatButton::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CFlatButton::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}
