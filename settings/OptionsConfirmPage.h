// The options page "软件安全认证": whether closing all tabs and closing the
// main window ask first.
#pragma once

#include "settings/OptionsPage.h"

class COptionsConfirmPage : public COptionsPage {
 public:
  COptionsConfirmPage();
  ~COptionsConfirmPage() override;

  void OnInitDialog() override;
  long OnOK() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Gtk::CheckButton& shutdown_;
  Gtk::CheckButton& close_all_;
  int check_close_all_ = 0;
  int check_shutdown_ = 0;
};
