// The address bar: the address entry (label, typed-address box, Go button)
// across the whole width of the bar. It reports commands and never acts on
// tabs itself.
#pragma once

#include <gtkmm.h>

#include <string>

#include "bars/AddressControls.h"
#include "chrome/FlatButton.h"

class CAddressBar : public Gtk::Box {
 public:
  CAddressBar();

  // res::IDOK_ADDRESS for Enter and a chosen list entry, res::IDC_GO for Go.
  sigc::signal<void(int)>& signal_command() { return controls_.signal_command(); }

  void SetAddressText(const std::string& text) { controls_.SetAddressText(text); }
  void ShowPageAddress(const std::string& text) { controls_.ShowPageAddress(text); }
  std::string GetEditText() const { return controls_.GetEditText(); }
  std::string GetSelectedText() const { return controls_.GetSelectedText(); }
  // Hides or shows Go until the bar is next laid out, which shows it again.
  void ShowGoButton(bool show) { controls_.ShowGoButton(show); }

  CFlatButton& go_button() { return controls_.go_button(); }
  Gtk::ComboBoxText& address_box() { return controls_.address_box(); }
  CAddressControls& controls() { return controls_; }

 private:
  CAddressControls controls_;
};
