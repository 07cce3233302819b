// The group editor: lists the items of one group (page name and address)
// and lets the user insert, update and delete items. Each change goes to the
// store at once; closing the editor undoes nothing. The dialog is laid out
// in res/ui/GroupEditorDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"
#include "groups/InsertItemDlg.h"
#include "groups/UpdateItemDlg.h"

class CGroupEditorDlg : public Gtk::Dialog {
 public:
  CGroupEditorDlg();
  ~CGroupEditorDlg() override;
  CGroupEditorDlg(const CGroupEditorDlg&) = delete;
  CGroupEditorDlg& operator=(const CGroupEditorDlg&) = delete;

  // Shows the items of `group`; returns 1 when it is closed.
  int DoModal(Gtk::Window* owner);

  // The group being edited; set before each use.
  std::string group;

  // The rows: page name, address, and the lock column, always empty.
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> page;
    Gtk::TreeModelColumn<Glib::ustring> address;
    Gtk::TreeModelColumn<Glib::ustring> lock;
    // The page's title as kept beside the item, as markup for the tool tip.
    Gtk::TreeModelColumn<Glib::ustring> title;
    Columns() {
      add(page);
      add(address);
      add(lock);
      add(title);
    }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::ListStore> rows() { return rows_; }
  Gtk::TreeView& item_list() { return list_; }
  Gtk::Button& insert_button() { return insert_; }
  Gtk::Button& update_button() { return update_; }
  Gtk::Button& delete_button() { return delete_; }
  Gtk::Button& exit_button() { return exit_; }
  Gtk::Button& duplicates_button() { return duplicates_; }
  // Whether the last run removed repeated items (the pane offers undo).
  bool removed_duplicates() const { return removed_duplicates_; }
  CInsertItemDlg& insert_dialog() { return insert_dialog_; }
  CUpdateItemDlg& update_dialog() { return update_dialog_; }

 private:
  explicit CGroupEditorDlg(CUiBuilder&& ui);
  // Fills the rows from the store in item order.
  void Fill();
  void OnInsert();
  void OnUpdate();
  void OnDelete();
  void OnRemoveDuplicates();
  // Selects the row under the pointer once it has rested there a moment.
  bool OnListMotion(GdkEventMotion* event);
  // The first selected row from the top, or an invalid iterator.
  Gtk::TreeIter FirstSelected();

  CUiBuilder ui_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::TreeView& list_;
  Gtk::Button& insert_;
  Gtk::Button& update_;
  Gtk::Button& delete_;
  Gtk::Button& exit_;
  Gtk::Button& duplicates_;
  bool removed_duplicates_ = false;
  sigc::connection hover_;
  CInsertItemDlg insert_dialog_;
  CUpdateItemDlg update_dialog_;
};
