/*
 * Edits the Favorites folder through a tree of its folders and links. Each button handler takes a
 * path from the tree's selection, asks in a modal dialog for what it still needs, calls one
 * favorites:: operation that works on the disk, and hands the outcome to Report. After a success
 * the tree is loaded again from its own root, because its rows no longer match the disk, and the
 * changed entry is selected by its new path, except after a delete. The selection also decides
 * which buttons can be pressed.
 */
#include "favorites/OrganizeFavoritesDlg.h"

#include "favorites/FavoriteFolderDlg.h"
#include "favorites/FavoriteNameDlg.h"
#include "favorites/Favorites.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

namespace {

constexpr int kOk = 1;
constexpr const char* kCaption = N_("整理收藏夹");

// Without a "/" find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes back.
// "/f/a.url" gives "a.url".
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

// The builder is made first and handed to the private constructor, because the Gtk::Dialog base
// needs its window object before any member exists.
COrganizeFavoritesDlg::COrganizeFavoritesDlg(const std::string& root)
    : COrganizeFavoritesDlg(CUiBuilder("/org/vextramo/ui/OrganizeFavoritesDlg.ui")) {
  tree_.Load(root);
  // Sets the buttons for the first time, whether or not loading the tree reported a changed
  // selection.
  OnSelectionChanged();
}

// The base reads from `ui` before it is moved into ui_, and the widgets are then looked up in ui_.
// This relies on ui_ being declared before the tree and the buttons.
COrganizeFavoritesDlg::COrganizeFavoritesDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("organize_favorites_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      tree_(ui_.get_widget<Gtk::TreeView>("favorites_tree"), true),
      new_folder_(ui_.get_widget<Gtk::Button>("new_folder_button")),
      rename_(ui_.get_widget<Gtk::Button>("rename_button")),
      move_(ui_.get_widget<Gtk::Button>("move_button")),
      delete_(ui_.get_widget<Gtk::Button>("delete_button")) {
  tree_.view().get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &COrganizeFavoritesDlg::OnSelectionChanged));
  new_folder_.signal_clicked().connect(sigc::mem_fun(*this, &COrganizeFavoritesDlg::OnNewFolder));
  rename_.signal_clicked().connect(sigc::mem_fun(*this, &COrganizeFavoritesDlg::OnRename));
  move_.signal_clicked().connect(sigc::mem_fun(*this, &COrganizeFavoritesDlg::OnMove));
  delete_.signal_clicked().connect(sigc::mem_fun(*this, &COrganizeFavoritesDlg::OnDelete));
}

COrganizeFavoritesDlg::~COrganizeFavoritesDlg() = default;

void COrganizeFavoritesDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  platform::RunModal(*this);
  hide();
}

void COrganizeFavoritesDlg::OnSelectionChanged() {
  // The Favorites folder itself stays where it is.
  bool item = !tree_.SelectedPath().empty() && !tree_.SelectedIsRoot();
  rename_.set_sensitive(item);
  move_.set_sensitive(item);
  delete_.set_sensitive(item);
}

bool COrganizeFavoritesDlg::Report(favorites::Outcome result, const std::string& name,
                                   const std::string& error) {
  if (result == favorites::Outcome::kDone) return true;
  platform::MessageBox(this, favorites::OutcomeText(result, name, error), _(kCaption),
                       platform::mb::kOk | platform::mb::kIconExclamation);
  return false;
}

void COrganizeFavoritesDlg::OnNewFolder() {
  CFavoriteNameDlg ask(_("新建文件夹"), _("文件夹名称(_N):"));
  ask.name = _("新建文件夹");
  // A refused name is reported and the same dialog object asks again; the loop ends by success or
  // by cancelling.
  while (ask.DoModal(this) == kOk) {
    std::string made, error;
    auto outcome = favorites::MakeFolder(tree_.SelectedFolder(), ask.name, &made, &error);
    if (Report(outcome, ask.name, error)) {
      // The tree is read anew first, since the new folder has no row to select until then.
      tree_.Load(tree_.root());
      tree_.Select(made);
      return;
    }
  }
}

void COrganizeFavoritesDlg::OnRename() {
  if (tree_.SelectedIsRoot()) return;
  std::string path = tree_.SelectedPath();
  bool folder = tree_.SelectedIsFolder();
  std::string file_name = BaseName(path);
  // A link is named without its ".url", which it keeps.
  bool link = !folder && favorites::LinkFileName(file_name) == file_name;
  CFavoriteNameDlg ask(_("重命名"), _("新名称(_N):"));
  ask.name = CFavoriteFolderTree::RowText(file_name, folder);
  while (ask.DoModal(this) == kOk) {
    // The name as typed is judged; a link's keeps its ".url" on disk.
    std::string name = link && favorites::IsValidName(ask.name) ? favorites::LinkFileName(ask.name) : ask.name;
    std::string error;
    if (Report(favorites::Rename(path, name, &error), ask.name, error)) {
      // Cuts the old file name off the end and puts the new one there: "/f/a.url" without "a.url"
      // leaves "/f/", which with "b.url" gives "/f/b.url".
      std::string renamed = path.substr(0, path.size() - file_name.size()) + name;
      tree_.Load(tree_.root());
      tree_.Select(renamed);
      return;
    }
  }
}

void COrganizeFavoritesDlg::OnMove() {
  if (tree_.SelectedIsRoot()) return;
  std::string path = tree_.SelectedPath();
  // The folder that holds the entry now: "/f/sub/a.url" gives "/f/sub".
  std::string from = path.substr(0, path.find_last_of('/'));
  CFavoriteFolderDlg choose(tree_.root(), from);
  if (choose.DoModal(this) != kOk) return;
  std::string error;
  std::string name = BaseName(path);
  if (Report(favorites::Move(path, choose.folder, &error), name, error)) {
    tree_.Load(tree_.root());
    tree_.Select(choose.folder + "/" + name);
  }
}

void COrganizeFavoritesDlg::OnDelete() {
  if (tree_.SelectedIsRoot()) return;
  std::string path = tree_.SelectedPath();
  std::string shown = CFavoriteFolderTree::RowText(BaseName(path), tree_.SelectedIsFolder());
  std::string question = tree_.SelectedIsFolder()
                             ? platform::Compose(_("确实要删除文件夹“%1”及其中的全部内容吗?"), {shown})
                             : platform::Compose(_("确实要删除“%1”吗?"), {shown});
  // An answer other than Yes leaves the disk alone.
  if (platform::MessageBox(this, question, _(kCaption), platform::mb::kYesNo | platform::mb::kIconQuestion) !=
      platform::id::kYes) {
    return;
  }
  std::string error;
  if (Report(favorites::Remove(path, &error), shown, error)) {
    tree_.Load(tree_.root());
  }
}
