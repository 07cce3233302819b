/*
 * Fill copies the store's deleted versions into versions_ and shows a row for each, tied to it by
 * id. OnRestore follows the selected row's id back to its version, passes that to the restore
 * signal and fills the list again whatever the answer.
 */
#include "groups/RecentlyDeletedDlg.h"

#include "platform/I18n.h"
#include "platform/Modal.h"

CRecentlyDeletedDlg::CRecentlyDeletedDlg()
    : CRecentlyDeletedDlg(CUiBuilder("/org/vextramo/ui/RecentlyDeletedDlg.ui")) {}

// The base takes its dialog from ui before ui_ takes ui over; the widget references then come from
// ui_, so it must stay declared ahead of them.
CRecentlyDeletedDlg::CRecentlyDeletedDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("recently_deleted_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::ListStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("deleted_list")),
      restore_button_(ui_.get_widget<Gtk::Button>("restore_button")),
      close_(ui_.get_widget<Gtk::Button>("close_button")) {
  list_.set_model(rows_);
  list_.append_column(_("分组名称"), columns_.name);
  list_.append_column(_("删除时间"), columns_.when);
  list_.append_column(_("项目"), columns_.items);
  restore_button_.signal_clicked().connect(sigc::mem_fun(*this, &CRecentlyDeletedDlg::OnRestore));
  list_.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { OnRestore(); });
}

CRecentlyDeletedDlg::~CRecentlyDeletedDlg() = default;

int CRecentlyDeletedDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  Fill();
  int response = platform::RunModal(*this);
  hide();
  return response;
}

void CRecentlyDeletedDlg::Fill() {
  rows_->clear();
  versions_ = groups::ListDeletedGroups();
  for (const groups::DeletedGroup& version : versions_) {
    Gtk::TreeRow row = *rows_->append();
    row[columns_.name] = version.name;
    // Given an argument, create_now_local converts those Unix seconds to local time instead of
    // reading the clock.
    row[columns_.when] = Glib::DateTime::create_now_local(version.deleted).format("%Y-%m-%d %H:%M");
    row[columns_.items] = static_cast<int>(version.items);
    row[columns_.id] = version.id;
  }
  if (!versions_.empty()) list_.get_selection()->select(rows_->children().begin());
  restore_button_.set_sensitive(!versions_.empty());
}

void CRecentlyDeletedDlg::OnRestore() {
  Gtk::TreeIter it = list_.get_selection()->get_selected();
  if (!it) return;
  gint64 id = (*it)[columns_.id];
  for (const groups::DeletedGroup& version : versions_) {
    if (version.id == id && restore_.emit(version)) break;
  }
  // Fill replaces versions_, so it must wait until the loop over it has ended.
  Fill();
}
