#include "settings/OptionsGeneralPage.h"

#include "history/History.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "settings/OptionsDlgData.h"
#include "settings/SettingsStore.h"

namespace {

namespace key = settings::key;

// A stored "0" or "1" sets the member; anything else leaves it as it was.
void LoadCheck(const char* option_key, int* member) {
  std::string token = settings::ReadOption(option_key);
  if (token == "0") *member = 0;
  if (token == "1") *member = 1;
}

}  // namespace

COptionsGeneralPage::COptionsGeneralPage()
    : COptionsPage("/org/vextramo/ui/OptionsGeneralPage.ui", "general_page"),
      close_(BindCheck("close_check")),
      limit_(BindCheck("limit_check")),
      width_edit_(ui_.get_widget<Gtk::Entry>("width_edit")),
      visible_(BindCheck("visible_check")),
      history_(BindCheck("history_check")),
      load_when_shown_(BindCheck("load_when_shown_check")),
      unload_hidden_(BindCheck("unload_hidden_check")),
      width_(settings::kDefaultTabWidth) {}

COptionsGeneralPage::~COptionsGeneralPage() = default;

void COptionsGeneralPage::OnInitDialog() {
  LoadCheck(key::kVisible, &check_visible_);
  LoadCheck(key::kClose, &check_close_);
  LoadCheck(key::kLimit, &check_limit_);
  LoadCheck(history::kHistoryOption, &check_history_);
  // On unless the store says "0".
  SetCheck(load_when_shown_, settings::LoadTabsWhenShown() ? 1 : 0);
  // Off unless the store says "1".
  SetCheck(unload_hidden_, settings::UnloadHiddenTabs() ? 1 : 0);
  // The width the tab titles use now, so that applying the dialog for some
  // other setting does not put 30 in its place.
  settings::Option limit = settings::ReadOptionData(key::kLimit);
  if (int stored = settings::StoredTabWidth(limit.name, limit.data); stored > 0) width_ = stored;
  DoDataExchange(false);
}

bool COptionsGeneralPage::DoDataExchange(bool save) {
  if (!save) {
    SetCheck(visible_, check_visible_);
    SetCheck(limit_, check_limit_);
    SetCheck(close_, check_close_);
    SetCheck(history_, check_history_);
    width_edit_.set_text(std::to_string(width_));
    return true;
  }
  check_visible_ = GetCheck(visible_);
  check_limit_ = GetCheck(limit_);
  check_close_ = GetCheck(close_);
  check_history_ = GetCheck(history_);
  int width = width_;
  settings::WidthText read = settings::ParseWidthText(width_edit_.get_text(), &width);
  if (read == settings::WidthText::kNotInteger) {
    platform::MessageBox(Owner(), _(settings::kNotAnIntegerMessage), "",
                         platform::mb::kIconExclamation);
    width_edit_.grab_focus();
    return false;
  }
  // The entered number is kept even when it is out of range: the box shows
  // it again at the next opening.
  width_ = width;
  if (read == settings::WidthText::kOutOfRange) {
    platform::MessageBox(
        Owner(), settings::OutOfRangeMessage(settings::kMinTabWidth, settings::kMaxTabWidth), "",
        platform::mb::kIconExclamation);
    width_edit_.grab_focus();
    return false;
  }
  return true;
}

void COptionsGeneralPage::OnValidate() { width_accepted_ = DoDataExchange(true); }

long COptionsGeneralPage::OnOK() {
  if (long e = WriteSetting(key::kVisible, std::to_string(GetCheck(visible_)))) return e;
  if (long e = WriteSetting(key::kClose, std::to_string(GetCheck(close_)))) return e;
  keep_history_ = GetCheck(history_) != 0;
  if (long e = WriteSetting(history::kHistoryOption, keep_history_ ? "1" : "0")) return e;
  if (long e = WriteSetting(key::kLoadWhenShown, std::to_string(GetCheck(load_when_shown_)))) {
    return e;
  }
  if (long e = WriteSetting(key::kUnloadHidden, std::to_string(GetCheck(unload_hidden_)))) return e;
  std::string token = std::to_string(GetCheck(limit_));
  if (!width_accepted_) return 0;  // the stored width stays
  std::string data =
      token == "1" ? std::to_string(width_) : std::to_string(settings::kDefaultTabWidth);
  return WriteSetting(key::kLimit, token, data);
}

void COptionsGeneralPage::OnApplied() {
  // The history goes only once the store says it is no longer kept.
  if (!keep_history_) history::ClearAll();
}
