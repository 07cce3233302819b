// The Favorites folder shown as a tree in one of the favorites dialogs: the
// folder itself at the top ("收藏夹"), its folders below it and, where the
// dialog wants them, its links. Every row knows the path it stands for.
#pragma once

#include <gtkmm.h>

#include <string>

class CFavoriteFolderTree {
 public:
  // Fills `view` (a tree view of a dialog's builder file).
  CFavoriteFolderTree(Gtk::TreeView& view, bool with_links);

  // Reads the folder tree at `root` again; the row selected before stays
  // selected when it is still there, otherwise the top row is.
  void Load(const std::string& root);

  // The path of the selected row ("" when none is), and whether it is a folder.
  std::string SelectedPath() const;
  bool SelectedIsFolder() const;
  bool SelectedIsRoot() const;
  // The folder a new item goes into: the selected folder, the folder of the
  // selected link, or the top.
  std::string SelectedFolder() const;
  // Selects the row of `path`, opening the folders above it. False when the
  // tree has no such row.
  bool Select(const std::string& path);

  // The text a row shows for an entry: a link without its ".url".
  static std::string RowText(const std::string& file_name, bool folder);

  const std::string& root() const { return root_; }
  Gtk::TreeView& view() { return view_; }

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(icon);
      add(text);
      add(path);
      add(folder);
    }
    Gtk::TreeModelColumn<Glib::ustring> icon;
    Gtk::TreeModelColumn<Glib::ustring> text;
    Gtk::TreeModelColumn<std::string> path;
    Gtk::TreeModelColumn<bool> folder;
  };

  void AddFolder(const Gtk::TreeRow& parent, const std::string& folder, int depth);
  Gtk::TreeIter Find(const Gtk::TreeNodeChildren& rows, const std::string& path) const;

  Gtk::TreeView& view_;
  bool with_links_;
  std::string root_;
  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
};
