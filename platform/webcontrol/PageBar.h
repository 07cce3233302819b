// A bar across the top of a page that tells the user something about it and
// offers buttons: the popup blocker's and the "not responding" bar. A
// GtkInfoBar with one message and the buttons given; pressing one emits
// signal_pressed with the button's number (its place in the list).
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace platform {

class PageBar : public Gtk::InfoBar {
 public:
  // `name` names the bar for assistive technology and tests.
  PageBar(const std::string& name, Gtk::MessageType type, const std::vector<std::string>& buttons,
          bool closable);

  void set_text(const std::string& text) { text_.set_text(text); }
  std::string text() const { return text_.get_text(); }
  // The button of number `index`.
  Gtk::Button* button(int index);

  sigc::signal<void(int)>& signal_pressed() { return pressed_; }

 private:
  void on_response(int response) override;

  Gtk::Label text_;
  std::vector<Gtk::Button*> buttons_;
  sigc::signal<void(int)> pressed_;
};

}  // namespace platform
