#include "groups/GroupEditorDlg.h"

#include "groups/GroupStore.h"
#include "groups/ListColumns.h"
#include "interop/Duplicates.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

namespace {

// How long the pointer rests on a row before the row is selected.
constexpr unsigned kHoverMilliseconds = 400;

}  // namespace

CGroupEditorDlg::CGroupEditorDlg()
    : CGroupEditorDlg(CUiBuilder("/org/vextramo/ui/GroupEditorDlg.ui")) {}

CGroupEditorDlg::CGroupEditorDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("group_editor_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::ListStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("item_list")),
      insert_(ui_.get_widget<Gtk::Button>("insert_button")),
      update_(ui_.get_widget<Gtk::Button>("update_button")),
      delete_(ui_.get_widget<Gtk::Button>("delete_button")),
      exit_(ui_.get_widget<Gtk::Button>("exit_button")),
      duplicates_(ui_.get_widget<Gtk::Button>("duplicates_button")) {
  list_.set_model(rows_);
  groups::AddListColumn(list_, "网站名称   ", columns_.page, 21);
  groups::AddListColumn(list_, "链接    ", columns_.address, 42);
  groups::AddListColumn(list_, "锁定  ", columns_.lock, 22);
  list_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  list_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_BOTH);
  list_.set_tooltip_column(columns_.title.index());
  // The row under a resting pointer is selected (track-select). The
  // toolkit's own hover selection is not used: it drops the selection when
  // the pointer leaves the list, on its way to Update or Delete.
  list_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
  list_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnListMotion),
                                             false);
  list_.signal_leave_notify_event().connect(
      [this](GdkEventCrossing*) {
        hover_.disconnect();
        return false;
      },
      false);
  insert_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnInsert));
  update_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnUpdate));
  delete_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnDelete));
  exit_.signal_clicked().connect([this] { response(platform::id::kOk); });
  duplicates_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnRemoveDuplicates));
}

CGroupEditorDlg::~CGroupEditorDlg() { hover_.disconnect(); }

bool CGroupEditorDlg::OnListMotion(GdkEventMotion* event) {
  hover_.disconnect();
  if (!list_.get_bin_window() || event->window != list_.get_bin_window()->gobj()) return false;
  int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  hover_ = Glib::signal_timeout().connect(
      [this, x, y] {
        Gtk::TreeModel::Path path;
        Gtk::TreeViewColumn* column = nullptr;
        int cell_x = 0, cell_y = 0;
        if (list_.get_path_at_pos(x, y, path, column, cell_x, cell_y))
          list_.get_selection()->select(path);
        return false;
      },
      kHoverMilliseconds);
  return false;
}

int CGroupEditorDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  removed_duplicates_ = false;
  Fill();
  exit_.grab_focus();
  platform::RunModal(*this);
  hide();
  return platform::id::kOk;
}

void CGroupEditorDlg::Fill() {
  rows_->clear();
  for (const groups::TitledItem& item : groups::ReadTitledItems(group)) {
    Gtk::TreeRow row = *rows_->append();
    row[columns_.page] = item.name;
    row[columns_.address] = item.address;
    row[columns_.title] = Glib::Markup::escape_text(item.title);
  }
  list_.get_selection()->unselect_all();
}

Gtk::TreeIter CGroupEditorDlg::FirstSelected() {
  // Single selection: the selected row is the first one.
  return list_.get_selection()->get_selected();
}

void CGroupEditorDlg::OnInsert() {
  Fill();
  insert_dialog_.page.clear();
  insert_dialog_.address.clear();
  insert_dialog_.group = group;
  if (insert_dialog_.DoModal(this) != platform::id::kOk) return;
  if (!insert_dialog_.address.empty()) {
    Gtk::TreeRow row = *rows_->append();
    row[columns_.page] = insert_dialog_.page;
    row[columns_.address] = insert_dialog_.address;
  } else {
    // An empty address: the dialog comes once more; no row either way, the
    // next fill shows what the store holds.
    insert_dialog_.DoModal(this);
  }
}

void CGroupEditorDlg::OnUpdate() {
  Gtk::TreeIter it = FirstSelected();
  if (!it) return;
  Gtk::TreeRow row = *it;
  update_dialog_.group = group;
  update_dialog_.page = Glib::ustring(row[columns_.page]);
  update_dialog_.address = Glib::ustring(row[columns_.address]);
  if (update_dialog_.DoModal(this) != platform::id::kOk) return;
  row[columns_.page] = update_dialog_.page;
  row[columns_.address] = update_dialog_.address;
}

void CGroupEditorDlg::OnDelete() {
  Gtk::TreeIter it = FirstSelected();
  if (!it) return;
  std::string page = Glib::ustring((*it)[columns_.page]);
  if (long e = groups::DeleteGroupItem(group, page)) {
    platform::ShowStoreFailure(this, "项目“" + page + "”没有从分组“" + group + "”中删除。", e);
    return;
  }
  rows_->erase(it);
}

void CGroupEditorDlg::OnRemoveDuplicates() {
  size_t removed = 0;
  if (long e = groups::RemoveDuplicateItems(group, interop::NormalizeAddress, &removed)) {
    platform::ShowStoreFailure(this, _("分组“") + group + _("”的重复项目没有删除。"), e);
    return;
  }
  if (removed > 0) removed_duplicates_ = true;
  Fill();
}
