/*
 * Asks for a favorite's name and folder and writes its link file. The public constructor loads the
 * builder file, hands it to the private one and then fills the folder tree. DoModal proposes a
 * name and runs the dialog again until Save succeeds or the user leaves. Save first writes without
 * replacing and asks before a second, replacing write.
 */
#include "favorites/AddFavoriteDlg.h"

#include "favorites/FavoriteNameDlg.h"
#include "favorites/Favorites.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr const char* kCaption = N_("添加到收藏夹");

}  // namespace

CAddFavoriteDlg::CAddFavoriteDlg(const std::string& root, const std::string& address)
    : CAddFavoriteDlg(CUiBuilder("/org/vextramo/ui/AddFavoriteDlg.ui")) {
  address_ = address;
  folders_.Load(root);
}

// The base takes the dialog out of `ui` before `ui` is moved into ui_. The widgets are then looked
// up in ui_, so it must stay declared ahead of them.
CAddFavoriteDlg::CAddFavoriteDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("add_favorite_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      edit_(ui_.get_widget<Gtk::Entry>("name_edit")),
      new_folder_(ui_.get_widget<Gtk::Button>("new_folder_button")),
      folders_(ui_.get_widget<Gtk::TreeView>("folder_tree"), false) {
  set_default_response(kOk);
  new_folder_.signal_clicked().connect(sigc::mem_fun(*this, &CAddFavoriteDlg::OnNewFolder));
}

CAddFavoriteDlg::~CAddFavoriteDlg() = default;

int CAddFavoriteDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  edit_.set_text(favorites::ProposedName(address_));
  edit_.grab_focus();
  written_.clear();
  while (true) {
    if (platform::RunModal(*this) != kOk) break;
    if (Save()) {
      hide();
      return kOk;
    }
  }
  hide();
  return kCancel;
}

bool CAddFavoriteDlg::Save() {
  std::string name = edit_.get_text();
  std::string folder = folders_.SelectedFolder();
  std::string error;
  favorites::Outcome outcome = favorites::WriteLink(folder, name, address_, false, &error);
  if (outcome == favorites::Outcome::kExists) {
    std::string file = folder + "/" + favorites::LinkFileName(name);
    // WriteLink refuses to replace a folder even when told to, so there is no point in asking.
    if (Glib::file_test(file, Glib::FILE_TEST_IS_DIR)) {
      platform::MessageBox(this, favorites::OutcomeText(outcome, name, ""), _(kCaption),
                           platform::mb::kOk | platform::mb::kIconExclamation);
      return false;
    }
    if (platform::MessageBox(this, platform::Compose(_("收藏夹中已有“%1”。要替换它吗?"), {name}), _(kCaption),
                             platform::mb::kYesNo | platform::mb::kIconQuestion) != platform::id::kYes) {
      return false;
    }
    outcome = favorites::WriteLink(folder, name, address_, true, &error);
  }
  if (outcome != favorites::Outcome::kDone) {
    platform::MessageBox(this, favorites::OutcomeText(outcome, name, error), _(kCaption),
                         platform::mb::kOk | platform::mb::kIconExclamation);
    return false;
  }
  // Built as WriteLink builds it: "News" gives "News.url" in the folder, and "News.url" stays as
  // it is.
  written_ = folder + "/" + favorites::LinkFileName(name);
  return true;
}

void CAddFavoriteDlg::OnNewFolder() {
  CFavoriteNameDlg ask(_("新建文件夹"), _("文件夹名称(_N):"));
  ask.name = _("新建文件夹");
  // `ask.name` holds what was typed, so after a refusal the box opens with that text again.
  while (ask.DoModal(this) == kOk) {
    std::string made, error;
    favorites::Outcome outcome = favorites::MakeFolder(folders_.SelectedFolder(), ask.name, &made, &error);
    if (outcome == favorites::Outcome::kDone) {
      // The tree is read again first, because Select only finds rows that are already in the
      // store.
      folders_.Load(folders_.root());
      folders_.Select(made);
      return;
    }
    platform::MessageBox(this, favorites::OutcomeText(outcome, ask.name, error), _(kCaption),
                         platform::mb::kOk | platform::mb::kIconExclamation);
  }
}
