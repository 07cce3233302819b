// The options page "地址栏设定": whether an address from the address bar
// opens in another tab, and the address bar's Go button, whose check box is
// never shown but still loaded, written and applied.
#pragma once

#include "settings/OptionsPage.h"

class COptionsAddressBarPage : public COptionsPage {
 public:
  COptionsAddressBarPage();
  ~COptionsAddressBarPage() override;

  void OnInitDialog() override;
  // Writes both settings.
  long OnOK() override;
  // Shows or hides the address bar's Go button by the hidden box, once the
  // settings are stored.
  void OnApplied() override;

  // Emitted once applied: true to show the address bar's Go button, false
  // to hide it.
  sigc::signal<void(bool)>& signal_show_go_button() { return show_go_button_; }

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Gtk::CheckButton& open_url_;
  Gtk::CheckButton& go_button_;
  int check_go_button_ = 0;
  int check_open_url_ = 0;
  int applied_go_button_ = -1;  // the box's state when last written
  sigc::signal<void(bool)> show_go_button_;
};
