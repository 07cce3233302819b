/*
 * Asks for one line of text in a small dialog whose title and prompt the caller sets. `name` is
 * both the proposal and the answer, and it changes only on OK.
 */
#include "favorites/FavoriteNameDlg.h"

#include "platform/Modal.h"

namespace {
constexpr int kOk = 1;
constexpr int kCancel = 2;
}  // namespace

CFavoriteNameDlg::CFavoriteNameDlg(const std::string& title, const std::string& prompt)
    : CFavoriteNameDlg(CUiBuilder("/org/vextramo/ui/FavoriteNameDlg.ui")) {
  set_title(title);
  // An underscore in `prompt` marks the access key, as in "(_N)".
  ui_.get_widget<Gtk::Label>("prompt_label").set_text_with_mnemonic(prompt);
}

CFavoriteNameDlg::CFavoriteNameDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("favorite_name_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      edit_(ui_.get_widget<Gtk::Entry>("name_edit")) {
  set_default_response(kOk);
}

CFavoriteNameDlg::~CFavoriteNameDlg() = default;

int CFavoriteNameDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  edit_.set_text(name);
  edit_.grab_focus();
  int response = platform::RunModal(*this);
  hide();
  if (response != kOk) return kCancel;
  // Stored unchecked: an empty name comes back too, and the caller has to judge it.
  name = edit_.get_text();
  return kOk;
}
