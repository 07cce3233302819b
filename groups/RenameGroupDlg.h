// Asks for the new name of a group; the group tree runs it for a rename.
// The dialog is laid out in res/ui/RenameGroupDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CRenameGroupDlg : public Gtk::Dialog {
 public:
  CRenameGroupDlg();
  ~CRenameGroupDlg() override;
  CRenameGroupDlg(const CRenameGroupDlg&) = delete;
  CRenameGroupDlg& operator=(const CRenameGroupDlg&) = delete;

  // Shows the dialog with `name` in its field. OK (or Enter) takes the field
  // into `name` and returns 1; Cancel, Esc and closing return 2 and leave it.
  int DoModal(Gtk::Window* owner);

  std::string name;

  Gtk::Entry& name_edit() { return edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }

 private:
  explicit CRenameGroupDlg(CUiBuilder&& ui);

  CUiBuilder ui_;
  Gtk::Entry& edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
};
