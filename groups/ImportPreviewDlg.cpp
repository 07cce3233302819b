#include "groups/ImportPreviewDlg.h"

#include "groups/ListColumns.h"
#include "platform/I18n.h"
#include "platform/Modal.h"

namespace {

// The dialog's answers.
enum Response { kAddAll = 1, kAddNew = 2, kReplace = 3 };

// What the state column says of an item.
std::string ItemState(const groups::PlannedItem& item) {
  std::string state;
  if (item.in_target) state = _("已在本分组");
  if (!item.other_groups.empty()) {
    if (!state.empty()) state += "; ";
    std::string names;
    for (const std::string& g : item.other_groups) names += (names.empty() ? "" : ", ") + g;
    state += Glib::ustring::compose(_("也在分组 %1"), names);
  }
  return state.empty() ? _("新项目") : state;
}

}  // namespace

CImportPreviewDlg::CImportPreviewDlg()
    : CImportPreviewDlg(CUiBuilder("/org/vextramo/ui/ImportPreviewDlg.ui")) {}

CImportPreviewDlg::CImportPreviewDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("import_preview_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::TreeStore::create(columns_)),
      skipped_rows_(Gtk::ListStore::create(skipped_columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("item_list")),
      skipped_list_(ui_.get_widget<Gtk::TreeView>("skipped_list")),
      summary_(ui_.get_widget<Gtk::Label>("summary_label")) {
  list_.set_model(rows_);
  auto* tick = Gtk::make_managed<Gtk::CellRendererToggle>();
  tick->signal_toggled().connect(
      [this](const Glib::ustring& path) { Toggle(Gtk::TreeModel::Path(path)); });
  int at = list_.append_column(_("添加"), *tick) - 1;
  list_.get_column(at)->add_attribute(tick->property_active(), columns_.keep);
  groups::AddListColumn(list_, _("名称"), columns_.name, 24);
  groups::AddListColumn(list_, _("地址"), columns_.address, 32);
  groups::AddListColumn(list_, _("状态"), columns_.state, 28);
  skipped_list_.set_model(skipped_rows_);
  groups::AddListColumn(skipped_list_, _("分组"), skipped_columns_.group, 16);
  groups::AddListColumn(skipped_list_, _("条目"), skipped_columns_.entry, 40);
  groups::AddListColumn(skipped_list_, _("原因"), skipped_columns_.reason, 24);

  const std::pair<const char*, int> buttons[] = {{"add_all_button", kAddAll},
                                                 {"add_new_button", kAddNew},
                                                 {"replace_button", kReplace},
                                                 {"cancel_button", Gtk::RESPONSE_CANCEL}};
  for (auto [id, answer] : buttons) {
    ui_.get_widget<Gtk::Button>(id).signal_clicked().connect(
        [this, answer = answer] { response(answer); });
  }
}

CImportPreviewDlg::~CImportPreviewDlg() = default;

std::optional<groups::ImportChoice> CImportPreviewDlg::Run(
    Gtk::Window* owner, const std::string& source, std::vector<groups::PlannedGroup>& plan) {
  if (owner) set_transient_for(*owner);
  plan_ = &plan;
  Fill(source);
  ui_.get_widget<Gtk::Button>("add_all_button").grab_focus();
  int answer = platform::RunModal(*this);
  hide();
  TakeTicks();
  plan_ = nullptr;
  rows_->clear();
  skipped_rows_->clear();
  switch (answer) {
    case kAddAll: return groups::ImportChoice::kAddAll;
    case kAddNew: return groups::ImportChoice::kAddNew;
    case kReplace: return groups::ImportChoice::kReplace;
    default: return std::nullopt;
  }
}

void CImportPreviewDlg::Fill(const std::string& source) {
  rows_->clear();
  skipped_rows_->clear();
  size_t items = 0, known = 0, skipped = 0;
  for (size_t g = 0; g < plan_->size(); ++g) {
    const groups::PlannedGroup& group = (*plan_)[g];
    Gtk::TreeRow head = *rows_->append();
    head[columns_.keep] = true;
    head[columns_.name] = group.group;
    head[columns_.state] =
        group.exists
            ? Glib::ustring::compose(
                  ngettext("已有分组, %1 项", "已有分组, %1 项", group.items.size()),
                  group.items.size())
            : Glib::ustring::compose(ngettext("新分组, %1 项", "新分组, %1 项", group.items.size()),
                                     group.items.size());
    head[columns_.group] = static_cast<int>(g);
    head[columns_.item] = -1;
    for (size_t i = 0; i < group.items.size(); ++i) {
      const groups::PlannedItem& item = group.items[i];
      ++items;
      if (item.in_target) ++known;
      if (i >= kListedItems) continue;
      Gtk::TreeRow row = *rows_->append(head.children());
      row[columns_.keep] = item.keep;
      row[columns_.name] = item.name;
      row[columns_.address] = item.address;
      row[columns_.state] = ItemState(item);
      row[columns_.group] = static_cast<int>(g);
      row[columns_.item] = static_cast<int>(i);
    }
    // A list of a million rows would hold the window for seconds: the rest
    // of a large group is one line, and follows the group's tick.
    if (group.items.size() > kListedItems) {
      Gtk::TreeRow row = *rows_->append(head.children());
      row[columns_.keep] = true;
      const size_t rest = group.items.size() - kListedItems;
      row[columns_.name] = Glib::ustring::compose(
          ngettext("另外 %1 个项目未列出", "另外 %1 个项目未列出", rest), rest);
      row[columns_.group] = static_cast<int>(g);
      row[columns_.item] = -1;
    }
    for (const interop::SkippedEntry& entry : group.skipped) {
      Gtk::TreeRow row = *skipped_rows_->append();
      row[skipped_columns_.group] = group.group;
      row[skipped_columns_.entry] = entry.title.empty()     ? entry.address
                                    : entry.address.empty() ? entry.title
                                                            : entry.title + " — " + entry.address;
      row[skipped_columns_.reason] = _(interop::SkipReasonText(entry.reason));
      ++skipped;
    }
    if (group.skipped_lines > 0) {
      Gtk::TreeRow row = *skipped_rows_->append();
      row[skipped_columns_.group] = group.group;
      row[skipped_columns_.entry] = Glib::ustring::compose(
          ngettext("%1 行", "%1 行", group.skipped_lines), group.skipped_lines);
      row[skipped_columns_.reason] = _("不是分组项目或是脚本地址 (javascript:, data:)");
      skipped += group.skipped_lines;
    }
  }
  list_.expand_all();
  summary_.set_text(Glib::ustring::compose(
      _("%1: %2 个分组, %3 个项目 (%4 个已在目标分组中), 跳过 %5 个条目。"), source,
      plan_->size(), items, known, skipped));
}

void CImportPreviewDlg::Toggle(const Gtk::TreeModel::Path& path) {
  Gtk::TreeIter it = rows_->get_iter(path);
  if (!it) return;
  Gtk::TreeRow row = *it;
  bool keep = !row[columns_.keep];
  row[columns_.keep] = keep;
  for (Gtk::TreeRow child : row.children()) child[columns_.keep] = keep;
  // A group row is ticked while any of its items is.
  if (Gtk::TreeIter parent = row.parent()) {
    bool any = false;
    for (Gtk::TreeRow child : parent->children()) any = any || child[columns_.keep];
    (*parent)[columns_.keep] = any;
  }
}

void CImportPreviewDlg::TakeTicks() {
  for (Gtk::TreeRow head : rows_->children()) {
    for (Gtk::TreeRow row : head.children()) {
      int g = row[columns_.group], i = row[columns_.item];
      std::vector<groups::PlannedItem>& items = (*plan_)[static_cast<size_t>(g)].items;
      if (i >= 0) {
        items[static_cast<size_t>(i)].keep = row[columns_.keep];
      } else {
        // The line that stands for the items not listed.
        for (size_t k = kListedItems; k < items.size(); ++k) items[k].keep = row[columns_.keep];
      }
    }
  }
}
