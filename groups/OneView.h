// The left pane of the main window: the tree of tab groups under the root
// "Tab Groups".
#pragma once

#include <gtkmm.h>

class COneView : public Gtk::ScrolledWindow {
 public:
  COneView();

  Gtk::TreeView& tree() { return tree_; }
  Glib::RefPtr<Gtk::TreeStore> model() { return store_; }

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> name;
    Columns() { add(name); }
  };
  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  Gtk::TreeView tree_;
};
