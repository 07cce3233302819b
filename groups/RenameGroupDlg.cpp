/*
 * Runs a modal prompt over one text field: the name goes in before the dialog shows and comes back
 * out only when it is confirmed.
 */
#include "groups/RenameGroupDlg.h"

#include "platform/MessageBox.h"
#include "platform/Modal.h"

// The builder exists before the private constructor runs, because the base class takes its dialog
// object from it before ui_ takes the builder over.
CRenameGroupDlg::CRenameGroupDlg()
    : CRenameGroupDlg(CUiBuilder("/org/vextramo/ui/RenameGroupDlg.ui")) {}

// The dialog object comes from the file; this class wraps it, and
// destroying it destroys the dialog.
CRenameGroupDlg::CRenameGroupDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("rename_group_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      edit_(ui_.get_widget<Gtk::Entry>("name_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  set_default_response(platform::id::kOk);
}

CRenameGroupDlg::~CRenameGroupDlg() = default;

int CRenameGroupDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  edit_.set_text(name);
  edit_.grab_focus();
  int response = platform::RunModal(*this);
  hide();
  // Any response other than OK is reported as Cancel, and name keeps its old value.
  if (response != platform::id::kOk) return platform::id::kCancel;
  name = edit_.get_text();
  return platform::id::kOk;
}
