// The group list: shows the stored groups and a name field, for choosing a
// group to organize (mode 0), naming the group the open tabs are saved as
// (mode 1, a new name or an existing one to replace), or choosing the group
// the current tab is added to (mode 2). The dialog is laid out in
// res/ui/GroupListDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"

class CGroupListDlg : public Gtk::Dialog {
 public:
  enum Mode { kOrganize = 0, kSaveAs = 1, kAddToGroup = 2 };

  CGroupListDlg();
  ~CGroupListDlg() override;
  CGroupListDlg(const CGroupListDlg&) = delete;
  CGroupListDlg& operator=(const CGroupListDlg&) = delete;

  // Lists the groups and shows `name` in the name field. OK takes the field
  // into `name` and returns 1 once the name passes the mode's check; Cancel,
  // Esc and closing return 2.
  int DoModal(Gtk::Window* owner);

  // Set by the caller before each use.
  Mode mode = kOrganize;
  // The chosen or typed name; OK takes the field even when the check then
  // keeps the dialog open.
  std::string name;

  // The OK button's caption in each mode.
  static const char* OkCaption(Mode mode);

  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> name;
    Columns() { add(name); }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::ListStore> rows() { return rows_; }
  Gtk::TreeView& group_list() { return list_; }
  Gtk::Entry& name_edit() { return edit_; }
  Gtk::Button& ok_button() { return ok_; }
  Gtk::Button& cancel_button() { return cancel_; }

 private:
  explicit CGroupListDlg(CUiBuilder&& ui);
  void OnOK();
  // A click on the list puts the selected row's name into the field.
  bool OnListRelease(GdkEventButton* event);
  int Message(const std::string& text, const std::string& caption, unsigned type);

  CUiBuilder ui_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::TreeView& list_;
  Gtk::Entry& edit_;
  Gtk::Button& ok_;
  Gtk::Button& cancel_;
};
