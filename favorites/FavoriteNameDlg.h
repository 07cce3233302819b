// Asks for a name in the favorites dialogs: of a new folder, or the new
// name of a favorite or folder. Laid out in res/ui/FavoriteNameDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CFavoriteNameDlg : public Gtk::Dialog {
 public:
  CFavoriteNameDlg(const std::string& title, const std::string& prompt);
  ~CFavoriteNameDlg() override;
  CFavoriteNameDlg(const CFavoriteNameDlg&) = delete;
  CFavoriteNameDlg& operator=(const CFavoriteNameDlg&) = delete;

  // Shows `name` in the box. OK (or Enter) stores the box's text into
  // `name` and returns 1; Cancel, Esc and closing return 2.
  int DoModal(Gtk::Window* owner);

  std::string name;

  Gtk::Entry& name_edit() { return edit_; }

 private:
  explicit CFavoriteNameDlg(CUiBuilder&& ui);

  CUiBuilder ui_;
  Gtk::Entry& edit_;
};
