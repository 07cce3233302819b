// Favorites > Add: names the page's favorite and picks the folder of the
// Favorites tree it goes in (a new folder can be made there), then writes
// the Internet Shortcut file. Laid out in res/ui/AddFavoriteDlg.ui.
#pragma once

#include <gtkmm.h>

#include <string>

#include "chrome/UiBuilder.h"
#include "favorites/FavoriteFolderTree.h"

class CAddFavoriteDlg : public Gtk::Dialog {
 public:
  // The favorite of `address`, into the Favorites folder `root`.
  CAddFavoriteDlg(const std::string& root, const std::string& address);
  ~CAddFavoriteDlg() override;
  CAddFavoriteDlg(const CAddFavoriteDlg&) = delete;
  CAddFavoriteDlg& operator=(const CAddFavoriteDlg&) = delete;

  // Shows the dialog, with the address proposed as the name, until the
  // favorite is written (returns 1) or the user cancels (returns 2). A name
  // that cannot be a file's in its folder is refused with a message and the
  // dialog stays; an existing favorite of that name is replaced only when
  // the user agrees.
  int DoModal(Gtk::Window* owner);

  // The file written, once DoModal returned 1.
  const std::string& written() const { return written_; }

  Gtk::Entry& name_edit() { return edit_; }
  CFavoriteFolderTree& folders() { return folders_; }
  Gtk::Button& new_folder_button() { return new_folder_; }

 private:
  explicit CAddFavoriteDlg(CUiBuilder&& ui);
  void OnNewFolder();
  // Writes the favorite; false (after telling why) when it was not written.
  bool Save();

  CUiBuilder ui_;
  Gtk::Entry& edit_;
  Gtk::Button& new_folder_;
  CFavoriteFolderTree folders_;
  std::string address_;
  std::string written_;
};
