// The options page "浏览器按钮": what the New command opens in a new tab,
// a blank page, the current page or the home page.
#pragma once

#include "settings/OptionsPage.h"
#include "settings/OptionsRadioGroup.h"

class COptionsNewButtonPage : public COptionsPage {
 public:
  COptionsNewButtonPage();
  ~COptionsNewButtonPage() override;

  void OnInitDialog() override;
  // Writes the chosen index, -1 when none is chosen.
  long OnOK() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Gtk::Label& note_label_;
  CRadioGroup choice_group_;

  std::string note_;  // empty: loading the page clears the note
  int choice_ = -1;
};
