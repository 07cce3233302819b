/*
 * Translates between the active button and its index, relying on the toolkit to release the other
 * buttons of a group when one is activated.
 */
#include "settings/OptionsRadioGroup.h"

CRadioGroup::CRadioGroup(std::vector<Gtk::RadioButton*> buttons, Gtk::RadioButton& none)
    : buttons_(std::move(buttons)), none_(none) {}

int CRadioGroup::Get() const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->get_active()) return static_cast<int>(i);
  }
  return -1;
}

void CRadioGroup::Set(int index) {
  if (index >= 0 && index < static_cast<int>(buttons_.size())) {
    buttons_[index]->set_active(true);
  } else {
    // With three buttons, both -1 and 3 end here.
    none_.set_active(true);
  }
}
