/*
 * Keeps the start-up choice as an index that passes from the stored token to the radio buttons at
 * opening, and from the buttons back to the token when the dialog is applied.
 */
#include "settings/OptionsStartupPage.h"

#include "settings/OptionsDlgData.h"
#include "settings/SettingsStore.h"

namespace key = settings::key;

COptionsStartupPage::COptionsStartupPage()
    : COptionsPage("/org/vextramo/ui/OptionsStartupPage.ui", "startup_page"),
      choice_group_({&ui_.get_widget<Gtk::RadioButton>("site_radio"),
                     &ui_.get_widget<Gtk::RadioButton>("home_radio"),
                     &ui_.get_widget<Gtk::RadioButton>("blank_radio"),
                     &ui_.get_widget<Gtk::RadioButton>("restore_radio")},
                    ui_.get_widget<Gtk::RadioButton>("none_radio")) {}

COptionsStartupPage::~COptionsStartupPage() = default;

void COptionsStartupPage::OnInitDialog() {
  // No stored token parses as 0 and therefore shows site_radio, not the empty choice.
  choice_ = settings::DecimalValue(settings::ReadOption(key::kStartup));
  DoDataExchange(false);
}

bool COptionsStartupPage::DoDataExchange(bool save) {
  if (save) {
    choice_ = choice_group_.Get();
  } else {
    choice_group_.Set(choice_);
  }
  return true;
}

long COptionsStartupPage::OnOK() {
  DoDataExchange(true);
  std::string token = std::to_string(choice_);
  long e = WriteSetting(key::kStartup, token);
  DoDataExchange(false);
  return e;
}
