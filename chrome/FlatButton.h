// A flat push button for the bars: no face of its own until the pointer is
// over it, then a raised one-pixel border, sunken while it is held down. It
// shows a 16 px icon from the desktop's icon theme left of its caption, or
// centred when there is no caption. A size request fixes the button's size,
// smaller than its content or not. Assistive technology reads the caption,
// or the tool tip when there is none.
#pragma once

#include <gtkmm.h>

#include <string>

class CFlatButton : public Gtk::Button {
 public:
  enum class Face { Flat, Raised, Sunken };

  static constexpr int kIconSize = 16;
  // Where the icon sits when there is a caption.
  static constexpr int kIconLeft = 3;

  CFlatButton();
  explicit CFlatButton(const std::string& caption);
  ~CFlatButton() override;
  CFlatButton(const CFlatButton&) = delete;
  CFlatButton& operator=(const CFlatButton&) = delete;

  void SetCaption(const std::string& caption);
  const std::string& caption() const { return caption_; }
  // A name from the icon theme; an empty or unknown name shows no icon.
  void SetIcon(const std::string& icon_name);
  const std::string& icon_name() const { return icon_name_; }
  // True when the theme has the icon, so that one is drawn.
  bool has_icon() const { return image_.get_visible(); }
  // Sets the tool tip and whether it shows. An empty text changes nothing.
  void SetTooltipText(const std::string& text, bool activate = true);

  // The border drawn now.
  Face face() const;
  // The pointer is over the button and the hover border may show: the
  // window is active and no press that began elsewhere is being dragged on.
  bool hovered() const;
  // Mouse button 1 went down on the button and is still down.
  bool pressed() const { return pressed_; }
  // Where the icon is drawn in the button's own coordinates (empty without
  // an icon), following the allocation and the pressed shift.
  Gdk::Rectangle icon_rect() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  void on_unmap() override;
  void on_hierarchy_changed(Gtk::Widget* previous_toplevel) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  void UpdateIcon();
  void UpdateAccessibleName();
  // The icon's place in a button of that size, before the pressed shift.
  Gdk::Rectangle IconPlace(int width, int height) const;
  bool WindowActive() const;
  void ContentSize(int& width, int& height) const;

  // The icon is drawn by an image of the toolkit's, so a disabled button
  // shows it the way the toolkit shows insensitive icons.
  Gtk::Image image_;
  std::string caption_;
  std::string icon_name_;
  bool inside_ = false;        // the pointer is over the button
  bool pressed_ = false;       // a press of button 1 began on the button
  bool foreign_press_ = false; // the pointer came in with a button held down elsewhere
  sigc::connection active_changed_;
  sigc::connection theme_changed_;
};
