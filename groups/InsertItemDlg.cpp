#include "groups/InsertItemDlg.h"

#include "groups/GroupStore.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

CInsertItemDlg::CInsertItemDlg()
    : CInsertItemDlg(CUiBuilder("/org/vextramo/ui/InsertItemDlg.ui")) {}

CInsertItemDlg::CInsertItemDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("insert_item_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      page_edit_(ui_.get_widget<Gtk::Entry>("page_edit")),
      address_edit_(ui_.get_widget<Gtk::Entry>("address_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  ok_.signal_clicked().connect([this] { response(platform::id::kOk); });
  cancel_.signal_clicked().connect([this] { response(platform::id::kCancel); });
}

CInsertItemDlg::~CInsertItemDlg() = default;

int CInsertItemDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  page_edit_.set_text(page);
  address_edit_.set_text(address);
  page_edit_.grab_focus();
  int response = platform::RunModal(*this);
  hide();
  if (response != platform::id::kOk) return platform::id::kCancel;
  page = page_edit_.get_text();
  address = address_edit_.get_text();
  groups::WriteGroupItem(group, page, address);
  return platform::id::kOk;
}
