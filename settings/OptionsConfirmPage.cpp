/*
 * Carries two confirmation options between the settings store and their check boxes, with int
 * members in between: OnInitDialog loads them and OnOK writes them.
 */
#include "settings/OptionsConfirmPage.h"

#include "settings/OptionsDlgData.h"
#include "settings/SettingsStore.h"

namespace key = settings::key;

COptionsConfirmPage::COptionsConfirmPage()
    : COptionsPage("/org/vextramo/ui/OptionsConfirmPage.ui", "confirm_page"),
      shutdown_(BindCheck("shutdown_check")),
      close_all_(BindCheck("close_all_check")) {}

COptionsConfirmPage::~COptionsConfirmPage() = default;

void COptionsConfirmPage::OnInitDialog() {
  check_close_all_ = settings::DecimalValue(settings::ReadOption(key::kConfirmCloseAll));
  check_shutdown_ = settings::DecimalValue(settings::ReadOption(key::kConfirmShutdown));
  // Both members must be read before this call, which copies them into the boxes.
  DoDataExchange(false);
}

bool COptionsConfirmPage::DoDataExchange(bool save) {
  if (save) {
    check_close_all_ = GetCheck(close_all_);
    check_shutdown_ = GetCheck(shutdown_);
  } else {
    SetCheck(close_all_, check_close_all_);
    SetCheck(shutdown_, check_shutdown_);
  }
  return true;
}

long COptionsConfirmPage::OnOK() {
  long e = WriteSetting(key::kConfirmCloseAll, std::to_string(GetCheck(close_all_)));
  if (e == 0) e = WriteSetting(key::kConfirmShutdown, std::to_string(GetCheck(shutdown_)));
  // Runs even after a failed write, so the members then match the boxes but not necessarily the
  // store.
  DoDataExchange(true);
  return e;
}
