// The options page "启动": what the first tab shows when the program starts
// without an address, the product's web site, the home page or a blank page,
// or the tabs that were open when the program last ended.
#pragma once

#include "settings/OptionsPage.h"
#include "settings/OptionsRadioGroup.h"

class COptionsStartupPage : public COptionsPage {
 public:
  COptionsStartupPage();
  ~COptionsStartupPage() override;

  void OnInitDialog() override;
  // Writes the chosen index, -1 when none is chosen.
  long OnOK() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  CRadioGroup choice_group_;
  int choice_ = -1;
};
