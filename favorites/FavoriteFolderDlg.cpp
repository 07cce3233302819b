/*
 * Lets the user pick one folder from a tree without links. The constructor fills the tree, and
 * DoModal copies the selected path into `folder` on OK.
 */
#include "favorites/FavoriteFolderDlg.h"

#include "platform/Modal.h"

namespace {
constexpr int kOk = 1;
constexpr int kCancel = 2;
}  // namespace

CFavoriteFolderDlg::CFavoriteFolderDlg(const std::string& root, const std::string& selected)
    : CFavoriteFolderDlg(CUiBuilder("/org/vextramo/ui/FavoriteFolderDlg.ui")) {
  tree_.Load(root);
  // Load has already selected the top row, and that stays selected when the tree has no row for
  // `selected`.
  if (!selected.empty()) tree_.Select(selected);
}

CFavoriteFolderDlg::CFavoriteFolderDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("favorite_folder_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      tree_(ui_.get_widget<Gtk::TreeView>("folder_tree"), false) {
  set_default_response(kOk);
  // A double click on a folder chooses it.
  tree_.view().signal_row_activated().connect(
      [this](const Gtk::TreePath&, Gtk::TreeViewColumn*) { response(kOk); });
}

CFavoriteFolderDlg::~CFavoriteFolderDlg() = default;

int CFavoriteFolderDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  int response = platform::RunModal(*this);
  hide();
  // An empty path, as the top row has for an empty root, counts as a cancel and leaves `folder`
  // untouched.
  if (response != kOk || tree_.SelectedPath().empty()) return kCancel;
  folder = tree_.SelectedPath();
  return kOk;
}
