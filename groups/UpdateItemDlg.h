// The page name and address of an existing item of a group; the group
// editor runs it for Update, and the dialog writes the change itself when OK
// is pressed. The dialog is laid out in res/ui/UpdateItemDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CUpdateItemDlg : public Gtk::Dialog {
 public:
  CUpdateItemDlg();
  ~CUpdateItemDlg() override;
  CUpdateItemDlg(const CUpdateItemDlg&) = delete;
  CUpdateItemDlg& operator=(const CUpdateItemDlg&) = delete;

  // Shows the dialog with `page` and `address` in its fields. OK replaces
  // the item named `page` (as the dialog was opened) by one with the fields'
  // name and address, takes both fields and returns 1; Cancel, Esc and
  // closing return 2 and change nothing.
  int DoModal(Gtk::Window* owner);

  std::string group;
  std::string page;
  std::string address;

  Gtk::Entry& page_edit() { return page_edit_; }
  Gtk::Entry& address_edit() { return address_edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }

 private:
  explicit CUpdateItemDlg(CUiBuilder&& ui);

  CUiBuilder ui_;
  Gtk::Entry& page_edit_;
  Gtk::Entry& address_edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
};
