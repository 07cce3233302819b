/*
 * Carries one radio choice between the store and the page. Opening parses the token into choice_
 * and shows it; applying reads the buttons back into choice_ and writes that index as the token.
 */
#include "settings/OptionsNewButtonPage.h"

#include "settings/OptionsDlgData.h"
#include "settings/SettingsStore.h"

namespace key = settings::key;

COptionsNewButtonPage::COptionsNewButtonPage()
    : COptionsPage("/org/vextramo/ui/OptionsNewButtonPage.ui", "new_button_page"),
      note_label_(ui_.get_widget<Gtk::Label>("note_label")),
      choice_group_({&ui_.get_widget<Gtk::RadioButton>("blank_radio"),
                     &ui_.get_widget<Gtk::RadioButton>("current_radio"),
                     &ui_.get_widget<Gtk::RadioButton>("home_radio")},
                    ui_.get_widget<Gtk::RadioButton>("none_radio")) {}

COptionsNewButtonPage::~COptionsNewButtonPage() = default;

void COptionsNewButtonPage::OnInitDialog() {
  // An empty token parses as 0 and selects the first button, while "-1" or "7" falls outside the
  // group and selects the hidden one.
  choice_ = settings::DecimalValue(settings::ReadOption(key::kBrowserTabs));
  DoDataExchange(false);
}

bool COptionsNewButtonPage::DoDataExchange(bool save) {
  if (save) {
    note_ = note_label_.get_text();
    choice_ = choice_group_.Get();
  } else {
    note_label_.set_text(note_);
    choice_group_.Set(choice_);
  }
  return true;
}

long COptionsNewButtonPage::OnOK() {
  DoDataExchange(true);
  std::string token = std::to_string(choice_);
  long e = WriteSetting(key::kBrowserTabs, token);
  // Shows the members again whether or not the write succeeded, so the user's choice stays on
  // screen after a failure.
  DoDataExchange(false);
  return e;
}
