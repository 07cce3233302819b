// The recently deleted list: the groups deleted, replaced by the open tabs
// or stripped of repeated items lately, newest first, each with when it went
// and how many items it had. 恢复 brings the selected one back through the
// pane (which asks for another name when one is taken). Laid out in
// res/ui/RecentlyDeletedDlg.ui.
#pragma once

#include <gtkmm.h>

#include "chrome/UiBuilder.h"
#include "groups/GroupStore.h"

class CRecentlyDeletedDlg : public Gtk::Dialog {
 public:
  CRecentlyDeletedDlg();
  ~CRecentlyDeletedDlg() override;
  CRecentlyDeletedDlg(const CRecentlyDeletedDlg&) = delete;
  CRecentlyDeletedDlg& operator=(const CRecentlyDeletedDlg&) = delete;

  // Shows the list as the store holds it; returns when it is closed.
  int DoModal(Gtk::Window* owner);
  // Asked to restore a version; answers whether it was restored.
  sigc::signal<bool(const groups::DeletedGroup&)>& signal_restore() { return restore_; }

  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<Glib::ustring> when;
    Gtk::TreeModelColumn<int> items;
    Gtk::TreeModelColumn<gint64> id;
    Columns() {
      add(name);
      add(when);
      add(items);
      add(id);
    }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::ListStore> rows() { return rows_; }
  Gtk::TreeView& list() { return list_; }
  Gtk::Button& restore_button() { return restore_button_; }
  Gtk::Button& close_button() { return close_; }

 private:
  explicit CRecentlyDeletedDlg(CUiBuilder&& ui);
  void Fill();
  void OnRestore();

  CUiBuilder ui_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::TreeView& list_;
  Gtk::Button& restore_button_;
  Gtk::Button& close_;
  std::vector<groups::DeletedGroup> versions_;
  sigc::signal<bool(const groups::DeletedGroup&)> restore_;
};
