// The button bar: ten flat buttons for page and tab commands, or in their
// place the same address entry the address bar has. It reports commands
// and never acts on tabs itself.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/AddressControls.h"
#include "chrome/FlatButton.h"

class CButtonBar : public Gtk::Box {
 public:
  struct ButtonInfo {
    int id;
    const char* icon;
    const char* tooltip;
    bool small;  // the half-height button
  };
  // The buttons in the order they stand.
  static const std::vector<ButtonInfo>& Buttons();

  CButtonBar();

  // Each button sends its id; the address entry sends res::IDOK_ADDRESS for
  // Enter and a chosen list entry, res::IDC_GO for Go.
  sigc::signal<void(int)>& signal_command() { return command_; }

  // True shows the buttons and hides the address entry, false the reverse.
  // The bar starts with the buttons shown.
  void ShowButtons(bool show);
  bool buttons_shown() const { return buttons_shown_; }
  // The button sending `id`, or null.
  CFlatButton* button(int id);

  void SetAddressText(const std::string& text) { controls_.SetAddressText(text); }
  void ShowPageAddress(const std::string& text) { controls_.ShowPageAddress(text); }
  std::string GetEditText() const { return controls_.GetEditText(); }
  std::string GetSelectedText() const { return controls_.GetSelectedText(); }

  CFlatButton& go_button() { return controls_.go_button(); }
  Gtk::ComboBoxText& address_box() { return controls_.address_box(); }
  CAddressControls& address_controls() { return controls_; }
  Gtk::Box& button_row() { return row_; }

 private:
  sigc::signal<void(int)> command_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<std::pair<int, std::unique_ptr<CFlatButton>>> buttons_;
  CAddressControls controls_;
  bool buttons_shown_ = true;
};
