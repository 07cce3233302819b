// Favorites > Organize: the Favorites folder as a tree of folders and
// links, with a new folder, rename, move to a folder and delete. Changes go
// to disk at once; the favorites menu shows them from the next start. Laid
// out in res/ui/OrganizeFavoritesDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"
#include "favorites/FavoriteFolderTree.h"
#include "favorites/Favorites.h"

class COrganizeFavoritesDlg : public Gtk::Dialog {
 public:
  explicit COrganizeFavoritesDlg(const std::string& root);
  ~COrganizeFavoritesDlg() override;
  COrganizeFavoritesDlg(const COrganizeFavoritesDlg&) = delete;
  COrganizeFavoritesDlg& operator=(const COrganizeFavoritesDlg&) = delete;

  // Shows the dialog until it is closed.
  void DoModal(Gtk::Window* owner);

  CFavoriteFolderTree& tree() { return tree_; }

 private:
  explicit COrganizeFavoritesDlg(CUiBuilder&& ui);
  void OnSelectionChanged();
  void OnNewFolder();
  void OnRename();
  void OnMove();
  void OnDelete();
  // Tells the user why a change did not happen; true when it did.
  bool Report(favorites::Outcome outcome, const std::string& name, const std::string& error);

  CUiBuilder ui_;
  CFavoriteFolderTree tree_;
  Gtk::Button& new_folder_;
  Gtk::Button& rename_;
  Gtk::Button& move_;
  Gtk::Button& delete_;
};
