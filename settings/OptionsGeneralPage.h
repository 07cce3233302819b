// The options page "普通": whether opening a tab group closes the other
// tabs, the tab title width, whether the group pane is shown at start, and
// whether the browsing history is kept, whether tabs opened in the
// background wait until they are first shown, and whether tabs not shown
// for a long time are unloaded again when memory runs short.
#pragma once

#include "settings/OptionsPage.h"

class COptionsGeneralPage : public COptionsPage {
 public:
  COptionsGeneralPage();
  ~COptionsGeneralPage() override;

  void OnInitDialog() override;
  // Reads the tab title width box; a width that is not from 10 to 40 is told
  // to the user, and OnOK then leaves the stored width as it was.
  void OnValidate() override;
  // Writes the group pane and the group settings, then the tab title width
  // when the box held an accepted one.
  long OnOK() override;
  // Turning the history off clears it, once the settings are stored.
  void OnApplied() override;

  // The width the box shows at the next opening: 30 at first, then the one
  // last entered, unless the store holds a valid width of its own.
  int width() const { return width_; }

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Gtk::CheckButton& close_;
  Gtk::CheckButton& limit_;
  Gtk::Entry& width_edit_;
  Gtk::CheckButton& visible_;
  Gtk::CheckButton& history_;
  Gtk::CheckButton& load_when_shown_;
  Gtk::CheckButton& unload_hidden_;

  int check_visible_ = 0;
  int check_limit_ = 0;
  int check_close_ = 0;
  int check_history_ = 1;  // kept unless the store says "0"
  int width_;
  bool width_accepted_ = false;
  bool keep_history_ = true;  // as last written
};
