// The group editor: lists the items of one group (page name and address)
// and lets the user insert, update and delete items, and check whether the
// addresses still lead to their pages (检查链接): each row is marked as
// its check ends, without the window waiting, and moved and gone items can
// then be fixed in one change. Each change goes to the
// store at once; closing the editor undoes nothing. The dialog is laid out
// in res/ui/GroupEditorDlg.ui.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "chrome/UiBuilder.h"
#include "interop/LinkChecker.h"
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

  // The rows: page name, address, the lock column, always empty, and what
  // the last link check found.
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> page;
    Gtk::TreeModelColumn<Glib::ustring> address;
    Gtk::TreeModelColumn<Glib::ustring> lock;
    Gtk::TreeModelColumn<Glib::ustring> link;
    // The page's title as kept beside the item, as markup for the tool tip.
    Gtk::TreeModelColumn<Glib::ustring> title;
    Columns() {
      add(page);
      add(address);
      add(lock);
      add(link);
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
  Gtk::Button& check_button() { return check_; }
  Gtk::Label& check_label() { return check_label_; }
  interop::LinkChecker& link_checker() { return *checker_; }
  // For tests: a checker with other limits (a shorter time-out).
  void set_link_checker(std::unique_ptr<interop::LinkChecker> checker);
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
  // Starts the check, or stops the one running.
  void OnCheck();
  void OnCheckProgress(size_t index, const interop::LinkResult& result, size_t done,
                       size_t total);
  void OnCheckFinished(bool cancelled);
  // Offers to update the moved addresses and remove the gone items.
  void OfferFixes();
  void StopCheck();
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
  Gtk::Button& check_;
  Gtk::Label& check_label_;
  std::unique_ptr<interop::LinkChecker> checker_;
  // The rows' page names and addresses as the check started, and what it found.
  std::vector<std::string> checked_pages_;
  std::vector<std::string> checked_addresses_;
  sigc::connection offer_;
  Gtk::Button& duplicates_;
  bool removed_duplicates_ = false;
  sigc::connection hover_;
  CInsertItemDlg insert_dialog_;
  CUpdateItemDlg update_dialog_;
};
