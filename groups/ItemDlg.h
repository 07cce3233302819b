// What the two item dialogs of the group editor share: a page name field and
// an address field, filled from the members when the dialog opens and taken
// back into them when OK is pressed, after which the dialog writes the store
// itself. CInsertItemDlg and CUpdateItemDlg differ only in their layout and
// in what they write.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CItemDlg : public Gtk::Dialog {
 public:
  ~CItemDlg() override;
  CItemDlg(const CItemDlg&) = delete;
  CItemDlg& operator=(const CItemDlg&) = delete;

  // Shows the dialog with `page` and `address` in its fields. OK takes both
  // fields, writes the store as typed (empty fields too) and returns 1;
  // Cancel, Esc and closing return 2 and change nothing. When the store
  // refuses the change (a page name another item of the group has, or a
  // store failure) the user is told why, and the dialog comes back with
  // what was typed, to try again or cancel.
  int DoModal(Gtk::Window* owner);

  std::string group;
  std::string page;
  std::string address;

  Gtk::Entry& page_edit() { return page_edit_; }
  Gtk::Entry& address_edit() { return address_edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }

 protected:
  // The dialog `dialog_id` of the layout file `resource`.
  CItemDlg(const char* resource, const char* dialog_id);
  // Writes the store once OK took the fields; `opened_page` is the page
  // name the dialog was opened with. Answers the store's first failure, or
  // platform::reg::kAlreadyExists for a name another item has.
  virtual long Write(const std::string& opened_page) = 0;
  // What was not saved when Write failed, as the user is told it.
  virtual std::string NotSaved(const std::string& opened_page) const = 0;

 private:
  CItemDlg(CUiBuilder&& ui, const char* dialog_id);

  CUiBuilder ui_;
  Gtk::Entry& page_edit_;
  Gtk::Entry& address_edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
};
