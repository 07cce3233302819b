/*
 * Loads two stored options into check boxes and, on OK, writes them back one after the other,
 * keeping the Go button's written state until OnApplied turns it into a signal.
 */
#include "settings/OptionsAddressBarPage.h"

#include "settings/OptionsDlgData.h"
#include "settings/SettingsStore.h"

namespace key = settings::key;

COptionsAddressBarPage::COptionsAddressBarPage()
    : COptionsPage("/org/vextramo/ui/OptionsAddressBarPage.ui", "address_bar_page"),
      open_url_(BindCheck("open_url_check")),
      go_button_(BindCheck("go_button_check")) {}

COptionsAddressBarPage::~COptionsAddressBarPage() = default;

void COptionsAddressBarPage::OnInitDialog() {
  check_go_button_ = settings::DecimalValue(settings::ReadOption(key::kShowButton));
  check_open_url_ = settings::DecimalValue(settings::ReadOption(key::kOpenUrl));
  DoDataExchange(false);
}

bool COptionsAddressBarPage::DoDataExchange(bool save) {
  if (save) {
    check_go_button_ = GetCheck(go_button_);
    check_open_url_ = GetCheck(open_url_);
  } else {
    SetCheck(go_button_, check_go_button_);
    SetCheck(open_url_, check_open_url_);
  }
  return true;
}

long COptionsAddressBarPage::OnOK() {
  applied_go_button_ = GetCheck(go_button_);
  long e = WriteSetting(key::kShowButton, std::to_string(applied_go_button_));
  // Runs only when the first write returned 0, so the error handed back is that of the first write
  // to fail.
  if (e == 0) e = WriteSetting(key::kOpenUrl, std::to_string(GetCheck(open_url_)));
  DoDataExchange(true);
  return e;
}

void COptionsAddressBarPage::OnApplied() {
  // The value is -1 until OnOK has run, so a call before that emits nothing.
  if (applied_go_button_ == 1) show_go_button_.emit(true);
  if (applied_go_button_ == 0) show_go_button_.emit(false);
}
