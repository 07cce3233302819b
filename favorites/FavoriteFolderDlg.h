// Organize favorites > Move to folder: picks the folder of the Favorites
// tree that receives an item. Laid out in res/ui/FavoriteFolderDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"
#include "favorites/FavoriteFolderTree.h"

class CFavoriteFolderDlg : public Gtk::Dialog {
 public:
  // The folders below `root`, with `selected` chosen at first.
  CFavoriteFolderDlg(const std::string& root, const std::string& selected);
  ~CFavoriteFolderDlg() override;
  CFavoriteFolderDlg(const CFavoriteFolderDlg&) = delete;
  CFavoriteFolderDlg& operator=(const CFavoriteFolderDlg&) = delete;

  // OK stores the chosen folder into `folder` and returns 1; Cancel, Esc
  // and closing return 2.
  int DoModal(Gtk::Window* owner);

  std::string folder;

  CFavoriteFolderTree& tree() { return tree_; }

 private:
  explicit CFavoriteFolderDlg(CUiBuilder&& ui);

  CUiBuilder ui_;
  CFavoriteFolderTree tree_;
};
