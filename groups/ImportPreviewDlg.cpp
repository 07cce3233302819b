/*
 * Shows a planned import as a tree of groups and their items, lets the user tick what to take, and
 * answers with the chosen way of writing it. Run borrows the caller's plan, Fill turns it into
 * rows, Toggle changes the rows alone, and TakeTicks copies the ticks back into the plan once the
 * modal loop has ended. Rows refer to the plan by index, so its vectors must keep their order and
 * size between Fill and TakeTicks. An item index of -1 marks a row without an item of its own: a
 * group's row or the line for its unlisted rest.
 */
#include "groups/ImportPreviewDlg.h"

#include <algorithm>

#include "groups/ListColumns.h"
#include "platform/I18n.h"
#include "platform/Modal.h"

namespace {

// The dialog's answers.
enum Response { kAddAll = 1, kAddNew = 2, kReplace = 3 };

// What the state column says of an item.
std::string ItemState(const groups::PlannedItem& item) {
  // Both facts can hold at once: an item in the target and in groups A and B gets the two texts
  // joined by "; ", the second naming "A, B". Only an item with neither counts as new.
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

// The base class is made from an object inside the builder, so that happens before ui is moved
// into ui_; the widget lookups after it must go through ui_. Members are initialised in the order
// the class declares them, so columns_ and ui_ have to stand before the members that use them.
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
  // append_column returns the new number of columns, so the index of this one is one less.
  int at = list_.append_column(_("添加"), *tick) - 1;
  Gtk::TreeViewColumn* tick_column = list_.get_column(at);
  tick_column->add_attribute(tick->property_active(), columns_.keep);
  // As wide as the header and its box need, measured like the text columns.
  int tick_width = 0, tick_height = 0;
  list_.create_pango_layout("XXXXXX")->get_pixel_size(tick_width, tick_height);
  // Fixed height mode, set below, requires fixed sizing of every column.
  tick_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  tick_column->set_fixed_width(tick_width);
  groups::AddListColumn(list_, _("名称"), columns_.name, 24);
  groups::AddListColumn(list_, _("地址"), columns_.address, 32);
  groups::AddListColumn(list_, _("状态"), columns_.state, 28);
  // Every row is one line of text: the view measures one row, not each of
  // a thousand when the dialog first shows.
  list_.set_fixed_height_mode(true);
  skipped_list_.set_model(skipped_rows_);
  groups::AddListColumn(skipped_list_, _("分组"), skipped_columns_.group, 16);
  groups::AddListColumn(skipped_list_, _("条目"), skipped_columns_.entry, 40);
  groups::AddListColumn(skipped_list_, _("原因"), skipped_columns_.reason, 24);

  // The answers of our own are positive and GTK's are negative, so the two cannot clash in Run's
  // switch.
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

// Does the first realizing and measuring ahead of Run, without showing the dialog. The sizes are
// discarded; the calls are made for the work they cause. Once realized, the dialog is left as it
// is.
void CImportPreviewDlg::Prepare() {
  if (get_realized()) return;
  realize();
  int minimum = 0, natural = 0;
  get_preferred_width(minimum, natural);
  get_preferred_height_for_width(natural, minimum, natural);
}

// Cancel, Escape and closing the window all give nullopt. The ticks are written into the plan even
// then, so the caller's plan may have changed without a choice being made.
std::optional<groups::ImportChoice> CImportPreviewDlg::Run(
    Gtk::Window* owner, const std::string& source, std::vector<groups::PlannedGroup>& plan) {
  if (owner) set_transient_for(*owner);
  plan_ = &plan;
  // Rows added to a model a view shows each cost the view a signal and a
  // node: the view gets the model once it is filled.
  list_.unset_model();
  skipped_list_.unset_model();
  Fill(source);
  list_.set_model(rows_);
  skipped_list_.set_model(skipped_rows_);
  // Expansion belongs to the view and not to the model, so this has to follow set_model.
  list_.expand_all();
  ui_.get_widget<Gtk::Button>("add_all_button").grab_focus();
  int answer = platform::RunModal(*this);
  hide();
  // Needs both plan_ and the filled rows, so it comes before either is let go.
  TakeTicks();
  plan_ = nullptr;
  list_.unset_model();
  skipped_list_.unset_model();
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
  size_t items = 0, known = 0, skipped = 0, rows = 0;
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
    items += group.items.size();
    known += group.in_target;
    // The limit on listed items is shared by all groups, in plan order. If it were 1000 with 900
    // used, a group of 300 would list 100 and sum up 200 in one line, and later groups would list
    // none. The inner min keeps the unsigned subtraction from wrapping.
    const size_t listed = std::min(group.items.size(), kListedItems - std::min(kListedItems, rows));
    rows += listed;
    for (size_t i = 0; i < listed; ++i) {
      const groups::PlannedItem& item = group.items[i];
      Gtk::TreeRow row = *rows_->append(head.children());
      row[columns_.keep] = item.keep;
      row[columns_.name] = item.name;
      row[columns_.address] = item.address;
      row[columns_.state] = ItemState(item);
      row[columns_.group] = static_cast<int>(g);
      row[columns_.item] = static_cast<int>(i);
    }
    // A list of a million rows, or of many large folders, would hold the
    // window for seconds: the rest of a group is one line, and follows the
    // group's tick.
    if (group.items.size() > listed) {
      Gtk::TreeRow row = *rows_->append(head.children());
      row[columns_.keep] = true;
      const size_t rest = group.items.size() - listed;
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
    // These lines carry no text to show, so one row stands for them all, while the summary counts
    // each: 3 skipped entries and 12 lines make 4 rows but 15 skipped.
    if (group.skipped_lines > 0) {
      Gtk::TreeRow row = *skipped_rows_->append();
      row[skipped_columns_.group] = group.group;
      row[skipped_columns_.entry] = Glib::ustring::compose(
          ngettext("%1 行", "%1 行", group.skipped_lines), group.skipped_lines);
      row[skipped_columns_.reason] = _("不是分组项目或是脚本地址 (javascript:, data:)");
      skipped += group.skipped_lines;
    }
  }
  summary_.set_text(Glib::ustring::compose(
      _("%1: %2 个分组, %3 个项目 (%4 个已在目标分组中), 跳过 %5 个条目。"), source,
      plan_->size(), items, known, skipped));
}

// A group's row passes its new tick to all its children; an item's row has no children and updates
// its parent instead. With items A and B ticked, unticking A leaves the group ticked, and
// unticking B as well clears it.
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

// Group rows' own ticks are not read, since Toggle has already carried them to the children.
void CImportPreviewDlg::TakeTicks() {
  for (Gtk::TreeRow head : rows_->children()) {
    groups::PlannedGroup& group = (*plan_)[static_cast<size_t>(int(head[columns_.group]))];
    // Counts the item rows passed so far. The line for the rest comes last, so the count is then
    // the position of the first unlisted item: with 100 of 300 listed and that line unticked,
    // kept_before becomes 100 and ChooseWrites stops before item 100.
    size_t listed = 0;
    for (Gtk::TreeRow row : head.children()) {
      int i = row[columns_.item];
      if (i >= 0) {
        group.items[static_cast<size_t>(i)].keep = row[columns_.keep];
        ++listed;
      } else if (!row[columns_.keep]) {
        // The line that stands for the items not listed, unticked.
        group.kept_before = listed;
      }
    }
  }
}
