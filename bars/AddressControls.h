// The address entry shared by the address bar and the button bar: the label
// "地址", the box the user types an address into (with the addresses typed
// before in its list) and the Go button.
//
// Layout, in a width W (the controls keep the theme's margin from the bar's
// edges): the label at the left; the box kLabelGap after it and as wide as
// leaves room for the Go button kGoGap after the box's right end; Go as wide
// as its icon and caption need. Widening the bar widens the box by as much
// and moves Go with its right end. Every layout shows the Go button,
// including after ShowGoButton(false).
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "chrome/FlatButton.h"

class CAddressControls : public Gtk::Fixed {
 public:
  static constexpr int kMargin = 6;         // from the bar's left and right edges
  static constexpr int kLabelGap = 6;       // the label's right end to the box
  static constexpr int kGoGap = 3;          // the box's right end to Go
  static constexpr int kMaxAddress = 1000;  // characters the box accepts

  CAddressControls();

  // Enter in the box and a chosen list entry send res::IDOK_ADDRESS, the Go
  // button res::IDC_GO.
  sigc::signal<void(int)>& signal_command() { return command_; }

  // Puts `text` in the box without sending anything or touching the list.
  void SetAddressText(const std::string& text);
  std::string GetEditText() const;
  // The list entry that is the active one; "" when the text was typed or
  // set, not chosen.
  std::string GetSelectedText() const;
  // Hides or shows the Go button until the next layout, which shows it.
  void ShowGoButton(bool show);

  Gtk::Label& label() { return label_; }
  Gtk::ComboBoxText& address_box() { return box_; }
  CFlatButton& go_button() { return go_; }

  // The list the box is filled with: "address" and the data of every value
  // of the typed addresses key in the store, sorted without regard to case.
  // Errors of the walk are shown to the user; the store is only read.
  static std::vector<std::string> TypedAddresses();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  void OnChanged();

  sigc::signal<void(int)> command_;
  Gtk::Label label_{"地址"};
  Gtk::ComboBoxText box_{true};
  CFlatButton go_{"转到"};
};
