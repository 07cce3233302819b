// One page of the options dialog: its controls, laid out in a file of
// res/ui, the members that keep their values between openings, and the
// three things the dialog asks of every page: load from the store, write to
// the store, and leave without writing.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "chrome/UiBuilder.h"

class COptionsPage {
 public:
  virtual ~COptionsPage();
  COptionsPage(const COptionsPage&) = delete;
  COptionsPage& operator=(const COptionsPage&) = delete;

  // The page's top widget, a child of the tab control.
  Gtk::Widget& root() { return root_; }

  // Each opening: loads the members from the store, then shows them.
  virtual void OnInitDialog() = 0;
  // 应用, before anything is written: takes what the user entered and tells
  // of what is rejected.
  virtual void OnValidate() {}
  // 应用: writes the page's settings to the store. Answers the store's
  // first failure (0 when all were written).
  virtual long OnOK() = 0;
  // 应用, once the store holds every page's settings.
  virtual void OnApplied() {}
  // Esc inside the page: the dialog closes without writing.
  void OnCancel() { cancel_.emit(); }
  sigc::signal<void()>& signal_cancel() { return cancel_; }

  // The check state of a check box as the store keeps it: 0 unchecked,
  // 1 checked, 2 the third (mixed) state.
  static int GetCheck(const Gtk::CheckButton& box);
  // Shows `state`; a state other than 1 or 2 shows the box unchecked.
  static void SetCheck(Gtk::CheckButton& box, int state);

 protected:
  // Loads `root_id` of the file at `resource` among the program's resources.
  COptionsPage(const std::string& resource, const std::string& root_id);

  // Exchanges the members with the controls: into the controls when
  // `save` is false; into the members when it is true, validating them.
  // Returns false when a value was rejected (the user has been told).
  virtual bool DoDataExchange(bool save) = 0;

  // Writes a setting, leaving `token` as the key's only value: besides the
  // tokens, any other value the key holds goes too, so that none stays in
  // front of the new token and hides it from the readers.
  static long WriteSetting(const char* option_key, const std::string& token,
                           const std::string& data);
  static long WriteSetting(const char* option_key, const std::string& token) {
    return WriteSetting(option_key, token, token);
  }

  // Makes a check box of the page leave its mixed state when clicked.
  Gtk::CheckButton& BindCheck(const std::string& id);

  // The window the page is in, owner of its message boxes.
  Gtk::Window* Owner();

  CUiBuilder ui_;

 private:
  bool OnKeyPress(GdkEventKey* event);

  Gtk::Widget& root_;
  sigc::signal<void()> cancel_;
};
