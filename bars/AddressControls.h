// The address entry shared by the address bar and the button bar: the label
// "地址", the box the user types an address into (with the addresses typed
// before in its list) and the Go button.
//
// While the user types into the box, a popup under it suggests pages from
// the history, the typed addresses, the favorites and the group items; the
// arrow keys move through it, Enter or a click chooses, Esc closes it. The
// host of a page visited before is completed inline, the added part
// selected. The sources other than the history are read at the first key
// and kept until the box loses the focus, an address is opened from it, or
// its text is set.
//
// Layout, in a width W (the controls keep the theme's margin from the bar's
// edges): the label at the left; the box kLabelGap after it and as wide as
// leaves room for the Go button kGoGap after the box's right end; Go as wide
// as its icon and caption need. Widening the bar widens the box by as much
// and moves Go with its right end. Every layout shows the Go button,
// including after ShowGoButton(false).
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "bars/CompletionPopup.h"
#include "chrome/FlatButton.h"
#include "history/Completer.h"
#include "platform/I18n.h"

class CAddressControls : public Gtk::Fixed {
 public:
  static constexpr int kMargin = 6;         // from the bar's left and right edges
  static constexpr int kLabelGap = 6;       // the label's right end to the box
  static constexpr int kGoGap = 3;          // the box's right end to Go
  static constexpr int kMaxAddress = 1000;  // characters the box accepts

  CAddressControls();
  ~CAddressControls() override;

  // Enter in the box and a chosen list entry send res::IDOK_ADDRESS, the Go
  // button res::IDC_GO.
  sigc::signal<void(int)>& signal_command() { return command_; }

  // Puts `text` in the box without sending anything or touching the list.
  void SetAddressText(const std::string& text);
  // The address of the page shown, put in the box unless the user is
  // typing there: a page that loads or moves on while the user types a new
  // address must not take the typed text away.
  void ShowPageAddress(const std::string& text);
  // The box has the keys and holds text the user changed since it was last
  // set or sent.
  bool typing() const;
  std::string GetEditText() const;
  // The address chosen: a suggestion taken from the popup, the address of
  // the host completed inline while the box still shows it, or the active
  // entry of the drop-down list; "" when the text was typed or set.
  std::string GetSelectedText() const;
  // Hides or shows the Go button until the next layout, which shows it.
  void ShowGoButton(bool show);

  Gtk::Label& label() { return label_; }
  Gtk::ComboBoxText& address_box() { return box_; }
  CFlatButton& go_button() { return go_; }
  CCompletionPopup& completion_popup() { return popup_; }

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
  // Sends a command for the text in the box.
  void Send(int command);
  // Completion: each change the user makes is answered once the main loop
  // is idle again, so a burst of keys is answered once.
  void OnEntryChanged();
  void Complete();
  bool OnEntryEvent(GdkEvent* event);
  void MoveHighlight(int step);
  void ChooseLine(int index);
  void EndCompletion();
  // Sets the box's text without it counting as typed.
  void SetTextQuietly(const std::string& text);

  sigc::signal<void(int)> command_;
  Gtk::Label label_{_("地址")};
  Gtk::ComboBoxText box_{true};
  CFlatButton go_{_("转到")};
  CCompletionPopup popup_;
  history::Completer completer_;
  sigc::connection pending_;
  std::vector<sigc::connection> entry_events_;
  std::string typed_;   // what the user typed, before any completion
  std::string chosen_;  // the suggestion the box shows, taken from the popup
  std::string shown_;   // the text last set: the page's address that typing replaced
  std::optional<history::HistoryStore::HostCompletion> host_;  // the inline completion shown
  bool quiet_ = false;                                         // the text is being set, not typed
  bool edited_ = false;  // the user changed the text since it was last set or sent
  bool grew_ = false;  // the last change typed at the end of the text
};
