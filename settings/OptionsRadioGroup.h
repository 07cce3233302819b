// A group of radio buttons whose choice is an index counted from 0 in the
// order of the group, -1 for none. A hidden button of the same group stands
// for "none", so the group can show no choice at all.
#pragma once

#include <gtkmm.h>

#include <vector>

class CRadioGroup {
 public:
  CRadioGroup(std::vector<Gtk::RadioButton*> buttons, Gtk::RadioButton& none);
  int Get() const;
  // An index outside the group chooses none.
  void Set(int index);

 private:
  std::vector<Gtk::RadioButton*> buttons_;
  Gtk::RadioButton& none_;
};
