/*
 * Edits the items of one group in a list whose rows mirror the store. DoModal fills the rows and
 * runs the dialog, and the button handlers then change the store, directly or through the insert
 * and update dialogs, and bring the rows into line. A link check runs beside this on the main
 * loop: OnCheck records the rows' names and addresses, OnCheckProgress marks rows by position, and
 * OnCheckFinished may queue OfferFixes. That last step works from the recorded names and the
 * checker's results, which must stay matched index by index.
 */
#include "groups/GroupEditorDlg.h"

#include <map>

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

// The base takes its widget from ui before ui is moved into ui_, and the widget references are
// then looked up in ui_, which is declared ahead of them.
CGroupEditorDlg::CGroupEditorDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("group_editor_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::ListStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("item_list")),
      insert_(ui_.get_widget<Gtk::Button>("insert_button")),
      update_(ui_.get_widget<Gtk::Button>("update_button")),
      delete_(ui_.get_widget<Gtk::Button>("delete_button")),
      exit_(ui_.get_widget<Gtk::Button>("exit_button")),
      check_(ui_.get_widget<Gtk::Button>("check_button")),
      check_label_(ui_.get_widget<Gtk::Label>("check_label")),
      duplicates_(ui_.get_widget<Gtk::Button>("duplicates_button")) {
  // Installed through the setter so that the default checker gets its handlers the same way as a
  // replacement.
  set_link_checker(std::make_unique<interop::LinkChecker>());
  list_.set_model(rows_);
  groups::AddListColumn(list_, _("网站名称   "), columns_.page, 21);
  groups::AddListColumn(list_, _("链接    "), columns_.address, 42);
  // What a link check found stands beside the address it is about.
  groups::AddListColumn(list_, _("检查结果"), columns_.link, 30);
  groups::AddListColumn(list_, _("锁定  "), columns_.lock, 22);
  // Index 2 is the results' column, by the order of the calls above. OnCheck uses the same number,
  // so a column put in front of it changes both places.
  list_.get_column(2)->set_visible(false);
  list_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  list_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_BOTH);
  // The tool tip is read as markup, which is why Fill escapes the titles.
  list_.set_tooltip_column(columns_.title.index());
  // The row under a resting pointer is selected (track-select). The
  // toolkit's own hover selection is not used: it drops the selection when
  // the pointer leaves the list, on its way to Update or Delete.
  list_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
  // Connected ahead of the list's default handler; the handler returns false so that the list
  // still gets the event.
  list_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnListMotion),
                                             false);
  list_.signal_leave_notify_event().connect(
      [this](GdkEventCrossing*) {
        // A pointer that leaves before its rest is over selects nothing.
        hover_.disconnect();
        return false;
      },
      false);
  insert_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnInsert));
  update_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnUpdate));
  delete_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnDelete));
  check_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnCheck));
  exit_.signal_clicked().connect([this] { response(platform::id::kOk); });
  duplicates_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupEditorDlg::OnRemoveDuplicates));
}

// Both pending callbacks capture this and must not fire once the dialog is gone.
CGroupEditorDlg::~CGroupEditorDlg() {
  hover_.disconnect();
  offer_.disconnect();
}

// The checker must not be null, since it is used at once. The one it replaces is destroyed here,
// so references from link_checker() to it end too.
void CGroupEditorDlg::set_link_checker(std::unique_ptr<interop::LinkChecker> checker) {
  checker_ = std::move(checker);
  checker_->set_progress_handler(sigc::mem_fun(*this, &CGroupEditorDlg::OnCheckProgress));
  checker_->set_finished_handler(sigc::mem_fun(*this, &CGroupEditorDlg::OnCheckFinished));
}

// Each motion restarts the wait, so only a pause selects: motions at 0 and 300 ms lead to a
// selection at 700 ms.
bool CGroupEditorDlg::OnListMotion(GdkEventMotion* event) {
  hover_.disconnect();
  // The position is relative to the event's window, and get_path_at_pos expects that of the rows'
  // window; motion over other windows, such as the headers, is left out.
  if (!list_.get_bin_window() || event->window != list_.get_bin_window()->gobj()) return false;
  int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  hover_ = Glib::signal_timeout().connect(
      [this, x, y] {
        Gtk::TreeModel::Path path;
        Gtk::TreeViewColumn* column = nullptr;
        int cell_x = 0, cell_y = 0;
        if (list_.get_path_at_pos(x, y, path, column, cell_x, cell_y))
          list_.get_selection()->select(path);
        // False ends the timer after one run.
        return false;
      },
      kHoverMilliseconds);
  return false;
}

// The caller sets group first. The answer is the same however the dialog is closed;
// removed_duplicates() stays readable afterwards, until the next call resets it.
int CGroupEditorDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  removed_duplicates_ = false;
  Fill();
  exit_.grab_focus();
  check_label_.set_text("");
  platform::RunModal(*this);
  // A check still running ends with the editor.
  StopCheck();
  hide();
  return platform::id::kOk;
}

// Rebuilds every row, so check results shown so far are lost unless the caller saves them, as
// OfferFixes does.
void CGroupEditorDlg::Fill() {
  rows_->clear();
  for (const groups::TitledItem& item : groups::ReadTitledItems(group)) {
    Gtk::TreeRow row = *rows_->append();
    row[columns_.page] = item.name;
    row[columns_.address] = item.address;
    row[columns_.title] = Glib::Markup::escape_text(item.title);
  }
  // With no row selected, Update and Delete do nothing until one is picked.
  list_.get_selection()->unselect_all();
}

Gtk::TreeIter CGroupEditorDlg::FirstSelected() {
  // Single selection: the selected row is the first one.
  return list_.get_selection()->get_selected();
}

// The rows are reread first, so the new one is appended to the store's present contents. Nothing
// is written to the store here; the row only repeats what the dialog hands back.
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
  // The row is held from before the dialog opens, so the texts go back to the same row even if the
  // selection changes meanwhile.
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
  // The store goes first and the row is erased only on success (0), so a failed delete leaves the
  // item visible.
  if (long e = groups::DeleteGroupItem(group, page)) {
    platform::ShowStoreFailure(this, platform::Compose(_("项目“%1”没有从分组“%2”中删除。"), {page, group}), e);
    return;
  }
  rows_->erase(it);
}

void CGroupEditorDlg::StopCheck() {
  // A question already queued must not appear after the editor has closed.
  offer_.disconnect();
  if (!checker_->running()) return;
  // The finished call of a cancelled check comes later, on the main loop;
  // the rows keep what was found.
  checker_->Cancel();
}

void CGroupEditorDlg::OnCheck() {
  // The same button stops a running check. The label and the other buttons are reset in
  // OnCheckFinished, not here.
  if (checker_->running()) {
    checker_->Cancel();
    check_label_.set_text(_("正在停止检查..."));
    return;
  }
  // These two lists share their indexes with the checker's results; OfferFixes later pairs a
  // result with its page name through them.
  checked_pages_.clear();
  checked_addresses_.clear();
  for (Gtk::TreeRow row : rows_->children()) {
    checked_pages_.push_back(Glib::ustring(row[columns_.page]));
    checked_addresses_.push_back(Glib::ustring(row[columns_.address]));
    row[columns_.link] = _("等待检查");
  }
  // With nothing to check, no finished call would come to enable the buttons again, so this leaves
  // before they are disabled.
  if (checked_addresses_.empty()) return;
  // The rows stay as they are while the check runs: its results go to them
  // by position.
  for (Gtk::Button* b : {&insert_, &update_, &delete_}) b->set_sensitive(false);
  check_.set_label(_("停止检查"));
  // The results' column shows from the first check on, the dialog wider by it.
  if (!list_.get_column(2)->get_visible()) {
    // Done once per dialog object, as the column stays visible from then on; otherwise each check
    // would widen the list again.
    list_.get_column(2)->set_visible(true);
    Gtk::Widget& scroll = ui_.get_widget<Gtk::Widget>("list_scroll");
    int width = 0, height = 0;
    scroll.get_size_request(width, height);
    // The buttons keep their places and sizes: Exit, which takes the row's
    // rest, does not take the width the column adds.
    exit_.set_size_request(exit_.get_allocated_width(), -1);
    ui_.get_widget<Gtk::Box>("button_row").child_property_expand(exit_) = false;
    scroll.set_size_request(width + list_.get_column(2)->get_fixed_width(), height);
  }
  check_label_.set_text(
      Glib::ustring::compose(_("正在检查链接: 0 / %1"), checked_addresses_.size()));
  checker_->Start(checked_addresses_);
}

// index says which address the result belongs to, while done only counts finished ones; the two
// need not move together.
void CGroupEditorDlg::OnCheckProgress(size_t index, const interop::LinkResult& result,
                                      size_t done, size_t total) {
  // A position past the last row is dropped, but the count below still advances.
  if (index < rows_->children().size()) {
    Gtk::TreeRow row = rows_->children()[index];
    std::string text = _(interop::LinkStateText(result.state));
    // A moved address shows its new target and a gone one its status, for example " (404)". Other
    // states except kOk show the checker's detail if there is one.
    if (result.state == interop::LinkState::kMoved) {
      text += " → " + result.moved_to;
    } else if (result.state == interop::LinkState::kGone) {
      text += " (" + std::to_string(result.status) + ")";
    } else if (!result.detail.empty() && result.state != interop::LinkState::kOk) {
      text += ": " + result.detail;
    }
    row[columns_.link] = text;
  }
  check_label_.set_text(Glib::ustring::compose(_("正在检查链接: %1 / %2"), done, total));
}

// Runs after a cancelled check as well, possibly when the dialog is already hidden, so the buttons
// are restored before anything else is decided.
void CGroupEditorDlg::OnCheckFinished(bool cancelled) {
  for (Gtk::Button* b : {&insert_, &update_, &delete_}) b->set_sensitive(true);
  check_.set_label(_("检查链接"));
  // Indexed by the numeric value of the state, so every LinkState value has to stay below 5.
  size_t counts[5] = {};
  for (const interop::LinkResult& r : checker_->results()) ++counts[static_cast<int>(r.state)];
  using interop::LinkState;
  check_label_.set_text(Glib::ustring::compose(
      cancelled ? _("检查已停止: 正常 %1, 已移动 %2, 已失效 %3, 无法访问 %4")
                : _("检查完毕: 正常 %1, 已移动 %2, 已失效 %3, 无法访问 %4"),
      counts[int(LinkState::kOk)], counts[int(LinkState::kMoved)],
      counts[int(LinkState::kGone)], counts[int(LinkState::kUnreachable)]));
  if (cancelled || !is_visible()) return;
  // Unreachable addresses alone raise no question, because OfferFixes changes only moved and gone
  // items.
  if (counts[int(LinkState::kMoved)] + counts[int(LinkState::kGone)] == 0) return;
  // Asked once the checker's own call is over.
  offer_ = Glib::signal_idle().connect([this] {
    OfferFixes();
    // False makes the idle call run once.
    return false;
  });
}

// Sorts the results into items to readdress and names to remove, then hands both to the store in a
// single call. With results kOk, kMoved, kGone for pages A, B, C, B is passed with its new address
// and C by name.
void CGroupEditorDlg::OfferFixes() {
  std::vector<groups::GroupItem> moved;
  std::vector<std::string> gone;
  const std::vector<interop::LinkResult>& results = checker_->results();
  for (size_t i = 0; i < results.size() && i < checked_pages_.size(); ++i) {
    if (results[i].state == interop::LinkState::kMoved)
      moved.push_back({checked_pages_[i], results[i].moved_to});
    else if (results[i].state == interop::LinkState::kGone)
      gone.push_back(checked_pages_[i]);
  }
  std::string text = Glib::ustring::compose(
      _("%1 个项目已移动到新地址, %2 个项目已失效 (404/410)。\n要更新移动的地址并删除失效的项目吗?"),
      moved.size(), gone.size());
  if (platform::MessageBox(this, text, "Vextramo", platform::mb::kYesNo | platform::mb::kIconQuestion) !=
      platform::id::kYes) {
    return;
  }
  // On failure the rows are left as they were, marks included.
  if (long e = groups::UpdateAndRemoveItems(group, moved, gone)) {
    platform::ShowStoreFailure(this, Glib::ustring::compose(_("分组“%1”的链接没有修正。"), group), e);
    return;
  }
  // The rows show what the store now holds, each with what was found.
  std::vector<std::string> marks;
  // Read before Fill, which empties the column.
  for (Gtk::TreeRow row : rows_->children()) marks.push_back(Glib::ustring(row[columns_.link]));
  std::map<std::string, std::string> mark_of;
  for (size_t i = 0; i < marks.size() && i < checked_pages_.size(); ++i)
    mark_of[checked_pages_[i]] = marks[i];
  Fill();
  // Marks are matched by page name because removals shift positions: when the second of three
  // items is gone, the third moves up one row and still finds its own mark.
  for (Gtk::TreeRow row : rows_->children()) {
    auto it = mark_of.find(Glib::ustring(row[columns_.page]));
    if (it != mark_of.end()) row[columns_.link] = it->second;
  }
}

// Addresses are compared in the form NormalizeAddress gives them.
void CGroupEditorDlg::OnRemoveDuplicates() {
  size_t removed = 0;
  if (long e = groups::RemoveDuplicateItems(group, interop::NormalizeAddress, &removed)) {
    platform::ShowStoreFailure(this, platform::Compose(_("分组“%1”的重复项目没有删除。"), {group}), e);
    return;
  }
  // Only ever set here, so a second click that finds nothing does not hide an earlier removal from
  // the caller.
  if (removed > 0) removed_duplicates_ = true;
  Fill();
}
