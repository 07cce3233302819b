#include "groups/UpdateItemDlg.h"

#include "groups/GroupStore.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

CUpdateItemDlg::CUpdateItemDlg()
    : CUpdateItemDlg(CUiBuilder("/org/vextramo/ui/UpdateItemDlg.ui")) {}

CUpdateItemDlg::CUpdateItemDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("update_item_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      page_edit_(ui_.get_widget<Gtk::Entry>("page_edit")),
      address_edit_(ui_.get_widget<Gtk::Entry>("address_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  ok_.signal_clicked().connect([this] { response(platform::id::kOk); });
  cancel_.signal_clicked().connect([this] { response(platform::id::kCancel); });
}

CUpdateItemDlg::~CUpdateItemDlg() = default;

int CUpdateItemDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  page_edit_.set_text(page);
  address_edit_.set_text(address);
  page_edit_.grab_focus();
  int response = platform::RunModal(*this);
  hide();
  if (response != platform::id::kOk) return platform::id::kCancel;
  std::string old_page = page;
  page = page_edit_.get_text();
  address = address_edit_.get_text();
  groups::ReplaceGroupItem(group, old_page, page, address);
  return platform::id::kOk;
}
