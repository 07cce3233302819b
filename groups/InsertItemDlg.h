// The page name and address of a new item of a group; the group editor runs
// it for Insert, and the dialog writes the item itself when OK is pressed.
// The dialog is laid out in res/ui/InsertItemDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CInsertItemDlg : public Gtk::Dialog {
 public:
  CInsertItemDlg();
  ~CInsertItemDlg() override;
  CInsertItemDlg(const CInsertItemDlg&) = delete;
  CInsertItemDlg& operator=(const CInsertItemDlg&) = delete;

  // Shows the dialog with `page` and `address` in its fields. OK takes both
  // fields, writes the item into `group` as typed (empty fields too) and
  // returns 1; Cancel, Esc and closing return 2 and change nothing.
  int DoModal(Gtk::Window* owner);

  std::string group;
  std::string page;
  std::string address;

  Gtk::Entry& page_edit() { return page_edit_; }
  Gtk::Entry& address_edit() { return address_edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }

 private:
  explicit CInsertItemDlg(CUiBuilder&& ui);

  CUiBuilder ui_;
  Gtk::Entry& page_edit_;
  Gtk::Entry& address_edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
};
