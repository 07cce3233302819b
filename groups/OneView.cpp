#include "groups/OneView.h"

#include <cmath>

#include "groups/GroupSearch.h"
#include "groups/RecentlyDeletedDlg.h"
#include "interop/Duplicates.h"
#include "chrome/UiBuilder.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "res/Menus.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "settings/SettingsStore.h"

namespace {

// What an item's row shows: its page's title; else the page name when it is
// one a person gave (a saved tab's name is only its position: "0", "1", ...,
// and an added tab's is its address); else the address.
std::string RowText(const groups::TitledItem& item) {
  // Trailing blanks are cut before the name is judged: "12  " becomes "12", counts as numbered and
  // gives way to the address. An empty or all-blank name ends up empty, finds no non-digit and is
  // treated the same way.
  if (!item.title.empty()) return item.title;
  const std::string name = item.name.substr(0, item.name.find_last_not_of(' ') + 1);
  bool numbered = name.find_first_not_of("0123456789") == std::string::npos;
  if (!numbered && name != item.address) return name;
  return item.address;
}

// These index images_, so they depend on the order in which the constructor loads the icons. Item
// rows use image 1 until an icon of their own arrives.
constexpr int kGroupImage = 0;
constexpr int kRootImage = 3;
// N_ only marks the text for translation; the lookup happens where it is used, through
// _(kRenameCaption).
constexpr const char* kRenameCaption = N_("Vextramo 重命名选项   ");

// A menu text's mnemonic the toolkit's way: "&" marks it, "_" stands for itself.
std::string MenuLabel(const std::string& text) {
  // For example "A&&B_C(&D)" becomes "A&B__C(_D)". The doubled "&" has to be tested before the
  // single one, or it would turn into two mnemonic marks.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (text[i] == '&') {
      out += '_';
    } else if (text[i] == '_') {
      out += "__";
    } else {
      out += text[i];
    }
  }
  return out;
}

// How long the undo bar stays after a change.
constexpr unsigned kUndoSeconds = 10;

// The ranges of `text` (in characters) where one of `words` occurs,
// letter case aside, as Pango markup with those ranges bold.
Glib::ustring Highlight(const Glib::ustring& text, const std::vector<std::string>& words) {
  // Folding goes character by character, so positions in `folded` are also positions in `text`.
  // Matches are collected as flags and not as ranges, which lets overlapping ones merge: "ana" in
  // "banana" matches at 1 and 3, flags 1 to 5, and gives b<b>anana</b>.
  std::vector<gunichar> folded;
  for (gunichar c : text) folded.push_back(g_unichar_tolower(c));
  std::vector<bool> bold(folded.size(), false);
  for (const std::string& word : words) {
    std::vector<gunichar> w;
    for (gunichar c : Glib::ustring(word)) w.push_back(g_unichar_tolower(c));
    if (w.empty() || w.size() > folded.size()) continue;
    for (size_t i = 0; i + w.size() <= folded.size(); ++i) {
      if (std::equal(w.begin(), w.end(), folded.begin() + static_cast<long>(i))) {
        std::fill(bold.begin() + static_cast<long>(i),
                  bold.begin() + static_cast<long>(i + w.size()), true);
      }
    }
  }
  Glib::ustring out;
  bool in_bold = false;
  size_t i = 0;
  for (gunichar c : text) {
    if (bold[i] != in_bold) {
      out += bold[i] ? "<b>" : "</b>";
      in_bold = bold[i];
    }
    // Each character is escaped by itself, after matching, so that "<" or "&" in a name stays text
    // and an escape such as "&amp;" can't be matched or split by a search word.
    out += Glib::Markup::escape_text(Glib::ustring(1, c));
    ++i;
  }
  if (in_bold) out += "</b>";
  return out;
}

// Text as the tree can draw it: bytes that are not UTF-8 become U+FFFD.
Glib::ustring Shown(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  Glib::ustring out(valid);
  g_free(valid);
  return out;
}

}  // namespace

namespace {

template <typename T>
T& Made(std::unique_ptr<T>& dialog) {
  if (!dialog) dialog = std::make_unique<T>();
  return *dialog;
}

}  // namespace

CGroupListDlg& COneView::group_list_dialog() { return Made(list_dialog_); }
CGroupEditorDlg& COneView::group_editor() { return Made(editor_); }
CRenameGroupDlg& COneView::rename_dialog() { return Made(rename_dialog_); }
CImportProgressDlg& COneView::progress_dialog() { return Made(progress_dialog_); }
CImportPreviewDlg& COneView::preview_dialog() { return Made(preview_dialog_); }
CBrowserImportDlg& COneView::browser_dialog() { return Made(browser_dialog_); }

std::vector<std::string> COneView::ImagePaths() {
  // Image 0 is icon 142, 1 is 141, 2 is 140, 3 is 139, loaded in that order.
  std::vector<std::string> paths;
  for (int icon : {142, 141, 140, 139}) {
    paths.push_back("/org/vextramo/icons/group-" + std::to_string(icon) + ".svg");
  }
  return paths;
}

void COneView::LoadImagesAhead() { CUiBuilder::LoadImagesAhead(ImagePaths()); }

COneView::COneView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(Gtk::TreeStore::create(columns_)) {
  scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller_.set_shadow_type(Gtk::SHADOW_IN);

  for (const std::string& path : ImagePaths()) images_.push_back(CUiBuilder::LoadImage(path));

  tree_.set_model(store_);
  // Named as the menu item that shows and hides it.
  tree_.get_accessible()->set_name(_("分组栏"));
  tree_.set_headers_visible(false);
  tree_.set_enable_search(false);
  tree_.set_show_expanders(true);
  tree_.set_enable_tree_lines(true);
  tree_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>();
  column->pack_start(columns_.image, false);
  auto* text = Gtk::make_managed<Gtk::CellRendererText>();
  column->pack_start(*text, true);
  column->add_attribute(text->property_markup(), columns_.markup);
  // The group a drag would go into is shaded, as the place it goes.
  column->set_cell_data_func(*text, [this, text](Gtk::CellRenderer*, const Gtk::TreeIter& it) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewDropPosition position = Gtk::TREE_VIEW_DROP_BEFORE;
    tree_.get_drag_dest_row(path, position);
    bool into = !path.empty() &&
                (position == Gtk::TREE_VIEW_DROP_INTO_OR_BEFORE ||
                 position == Gtk::TREE_VIEW_DROP_INTO_OR_AFTER) &&
                path == store_->get_path(it);
    text->property_cell_background_set() = into;
    if (!into) return;
    Gdk::RGBA shade("#3584e4");
    tree_.get_style_context()->lookup_color("theme_selected_bg_color", shade);
    shade.set_alpha(0.3);
    text->property_cell_background_rgba() = shade;
  });
  CUiBuilder::SharpenImages(*column, columns_.image);
  tree_.append_column(*column);
  // The pane is narrow: a name that does not fit shows whole as a tip; an
  // item's tip gives its title and address.
  tree_.set_tooltip_column(columns_.tip.index());
  tree_.signal_row_activated().connect(sigc::mem_fun(*this, &COneView::OnRowActivated));
  tree_.signal_test_expand_row().connect(sigc::mem_fun(*this, &COneView::OnTestExpandRow), false);

  SetUpDrags();

  // The root, text only until the initial fill gives it its picture.
  root_ = store_->append();
  (*root_)[columns_.kind] = kRootRow;
  SetRowText(*root_, res::kGroupTreeRoot);

  // The undo bar, hidden until a group is deleted.
  undo_bar_.set_message_type(Gtk::MESSAGE_INFO);
  // The message wraps rather than being cut; see FitUndoBar.
  undo_label_.set_line_wrap(true);
  undo_label_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  undo_label_.set_xalign(0);
  dynamic_cast<Gtk::Container*>(undo_bar_.get_content_area())->add(undo_label_);
  signal_size_allocate().connect([this](Gtk::Allocation& a) { FitUndoBar(a.get_width()); });
  undo_button_ = undo_bar_.add_button(_("撤销"), Gtk::RESPONSE_ACCEPT);
  undo_bar_.signal_response().connect([this](int response) {
    if (response == Gtk::RESPONSE_ACCEPT) UndoLastDeletion();
  });
  undo_bar_.set_no_show_all(true);
  pack_start(undo_bar_, false, false);

  search_.set_placeholder_text(_("查找分组项目"));
  // The pane may be narrow; the box gives way.
  search_.set_width_chars(4);
  search_.get_accessible()->set_name(_("查找分组项目"));
  search_.signal_search_changed().connect(sigc::mem_fun(*this, &COneView::OnSearchChanged));
  search_.signal_activate().connect(sigc::mem_fun(*this, &COneView::OpenFirstMatch));
  search_.signal_key_press_event().connect(sigc::mem_fun(*this, &COneView::OnSearchKey), false);
  // What short words are sought in is made, on a thread of its own, while
  // the user is about to type.
  search_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    search_preparer_.Start();
    return false;
  });
  pack_start(search_, false, false);

  BuildMenu(functions_menu_, 0);
  BuildMenu(add_group_menu_, 1);
  scroller_.add(tree_);
  pack_start(scroller_, true, true);
  show_all_children();
}

COneView::~COneView() {
  *alive_ = false;
  undo_timeout_.disconnect();
  fit_undo_bar_.disconnect();
}

// An entry without text becomes a separator. The id is copied into the handler, which therefore
// doesn't depend on the menu table entry afterwards.
void COneView::BuildMenu(Gtk::Menu& menu, int popup) {
  for (const res::MenuItem& item : res::GroupTreeMenu()[popup].items) {
    if (!item.text) {
      menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    auto* entry = Gtk::make_managed<Gtk::MenuItem>(MenuLabel(_(item.text)), true);
    int id = item.id;
    // The menu has closed and given up its grab by the time an item is
    // activated, so the command may run its dialogs at once.
    entry->signal_activate().connect([this, id] { OnCommand(id); });
    menu.append(*entry);
  }
  menu.show_all();
  menu.attach_to_widget(tree_);
}

// To be called once: it appends a row for each stored group without looking for existing ones, so
// a second call would list them twice. Rebuild is the way to reload.
void COneView::OnInitialUpdate() {
  (*root_)[columns_.image] = images_[kRootImage];
  for (const std::string& name : groups::ListGroups()) AppendGroupItem(name);
}

// The names are read from the rows and not from the store, so during a search the list holds just
// the groups that match.
std::vector<std::string> COneView::GroupNames() const {
  std::vector<std::string> names;
  for (const Gtk::TreeRow& row : root_->children()) {
    names.push_back(Glib::ustring(row[columns_.name]));
  }
  return names;
}

// Gives the texts as displayed, not the page names. A group that hasn't been expanded has only its
// placeholder, which is skipped, so the result is empty just as for an unknown group.
std::vector<std::string> COneView::ItemTexts(const std::string& group) const {
  std::vector<std::string> texts;
  Gtk::TreeIter it = FindGroup(group);
  if (!it) return texts;
  for (const Gtk::TreeRow& row : it->children()) {
    if (row[columns_.kind] == kItemRow) texts.push_back(Glib::ustring(row[columns_.name]));
  }
  return texts;
}

// The comparison is exact, letter case included; callers must test the returned iterator, which is
// empty when no row has the name.
Gtk::TreeIter COneView::FindGroup(const std::string& name) const {
  for (const Gtk::TreeIter& it : root_->children()) {
    if (Glib::ustring((*it)[columns_.name]) == name) return it;
  }
  return {};
}

void COneView::SetRowText(const Gtk::TreeRow& row, const std::string& text) {
  // The name column keeps the stored name, by which the row finds its group;
  // what is shown is made valid text, as a store damaged or edited outside
  // the program may hold bytes that are not UTF-8, which the tree would not
  // draw (it drew the row above's name instead).
  row[columns_.name] = text;
  Glib::ustring shown = Shown(text);
  row[columns_.markup] = Highlight(shown, search_words_);
  int kind = row[columns_.kind];
  if (kind == kItemRow) {
    Glib::ustring address = Shown(Glib::ustring(row[columns_.address]).raw());
    row[columns_.tip] =
        Glib::Markup::escape_text(shown == address ? address : shown + "\n" + address);
  } else {
    row[columns_.tip] = Glib::Markup::escape_text(shown);
  }
}

void COneView::AppendGroupItem(const std::string& name) {
  Gtk::TreeRow row = *store_->append(root_->children());
  row[columns_.kind] = kGroupRow;
  SetRowText(row, name);
  row[columns_.image] = images_[kGroupImage];
  // A child until the group is expanded, so that it has an expander.
  (*store_->append(row.children()))[columns_.kind] = kPlaceholderRow;
}

void COneView::ShowNewGroup(const std::string& name) {
  if (search_words_.empty()) {
    AppendGroupItem(name);
  } else {
    ApplySearch();
  }
}

bool COneView::OnTestExpandRow(const Gtk::TreeIter& it, const Gtk::TreeModel::Path&) {
  // Items are read again on each expansion, so a reopened group shows the store's present state.
  // During a search the rows already hold the matching items, and refilling would bring back the
  // ones that were filtered out.
  if ((*it)[columns_.kind] == kGroupRow && !search_words_.size()) FillItems(it);
  return false;  // the row may expand
}

// Replaces all children of a group, the placeholder included, with `given` or, without it, with
// the items read from the store.
void COneView::FillItems(const Gtk::TreeIter& group,
                         const std::optional<std::vector<groups::TitledItem>>& given) {
  std::string name = Glib::ustring((*group)[columns_.name]);
  std::vector<groups::TitledItem> items = given ? *given : groups::ReadTitledItems(name);
  // The new rows go in before the old ones go, so that an expanded group
  // never has no children on the way (it would close).
  std::vector<Gtk::TreeRowReference> old;
  // Row references follow their rows, whereas plain paths would go stale as soon as the first old
  // row is erased and the rest move up.
  for (const Gtk::TreeIter& child : group->children()) {
    old.emplace_back(store_, store_->get_path(child));
  }
  for (const groups::TitledItem& item : items) {
    Gtk::TreeRow row = *store_->append(group->children());
    row[columns_.kind] = kItemRow;
    row[columns_.address] = item.address;
    row[columns_.page] = item.name;
    row[columns_.image] = images_[1];
    SetRowText(row, RowText(item));
    if (!icon_source_) continue;
    // Icons only for the rows being shown, and only while they are.
    auto ref = Gtk::TreeRowReference(store_, store_->get_path(row));
    std::weak_ptr<bool> alive = alive_;
    icon_source_(item.address, [this, ref, alive](Glib::RefPtr<Gdk::Pixbuf> icon) {
      // The answer may come after the pane or the row is gone, so the flag is checked before any
      // member is touched. A null icon leaves the default picture, and the reference finds the row
      // even if it has moved.
      if (alive.expired() || !*alive.lock() || !icon || !ref.is_valid()) return;
      Gtk::TreeIter it = store_->get_iter(ref.get_path());
      if (it) (*it)[columns_.image] = icon;
    });
  }
  for (const Gtk::TreeRowReference& ref : old) {
    if (ref.is_valid()) store_->erase(store_->get_iter(ref.get_path()));
  }
}

// Brings one group's rows in line with the store after a change. A collapsed group just gets its
// placeholder back, as its items are read on the next expansion; a name that isn't in the tree is
// ignored.
void COneView::RefreshGroup(const std::string& name) {
  if (!search_words_.empty()) {
    ApplySearch();
    return;
  }
  Gtk::TreeIter it = FindGroup(name);
  if (!it) return;
  if (tree_.row_expanded(store_->get_path(it))) {
    FillItems(it);
  } else {
    while (!it->children().empty()) store_->erase(it->children().begin());
    (*store_->append(it->children()))[columns_.kind] = kPlaceholderRow;
  }
}

// Reloads all groups from the store. Expanding a row again runs OnTestExpandRow, which reads its
// items, so search_words_ must be empty by now. After a search, the groups it had opened remain
// open.
void COneView::Rebuild() {
  // The groups expanded before stay expanded.
  std::vector<std::string> expanded;
  for (const Gtk::TreeIter& it : root_->children()) {
    if (tree_.row_expanded(store_->get_path(it))) expanded.push_back(Glib::ustring((*it)[columns_.name]));
  }
  while (!root_->children().empty()) store_->erase(root_->children().begin());
  SetRowText(*root_, res::kGroupTreeRoot);
  for (const std::string& name : groups::ListGroups()) AppendGroupItem(name);
  tree_.expand_row(store_->get_path(root_), false);
  for (const std::string& name : expanded) {
    if (Gtk::TreeIter it = FindGroup(name)) tree_.expand_row(store_->get_path(it), false);
  }
}

void COneView::FocusSearch() { search_.grab_focus(); }

void COneView::OnSearchChanged() { ApplySearch(); }

// Makes the tree match the search box. It may be called repeatedly: with no words and no earlier
// search it returns without touching the rows, so expansion and selection are kept.
void COneView::ApplySearch() {
  std::string text = search_.get_text();
  std::vector<std::string> words = groups::SearchWords(text);
  if (words.empty()) {
    if (search_words_.empty()) return;
    // Must come before Rebuild, which would otherwise go on marking matches in bold and leave the
    // expanded groups without items.
    search_words_.clear();
    Rebuild();
    return;
  }
  // Set before the rows are made, because SetRowText highlights with these words and
  // OnTestExpandRow checks them when expand_all opens the groups.
  search_words_ = words;
  groups::SearchResult result = groups::SearchGroups(text);
  while (!root_->children().empty()) store_->erase(root_->children().begin());
  SetRowText(*root_, res::kGroupTreeRoot);
  for (const groups::GroupMatch& match : result.groups) {
    Gtk::TreeRow row = *store_->append(root_->children());
    row[columns_.kind] = kGroupRow;
    row[columns_.image] = images_[kGroupImage];
    SetRowText(row, match.group);
    FillItems(row, match.items);
  }
  tree_.expand_all();
}

bool COneView::OnSearchKey(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Escape) return false;
  // Clearing the box and applying the search at once brings the full tree back; returning true
  // keeps Escape from being handled any further.
  search_.set_text("");
  ApplySearch();
  return true;
}

void COneView::OpenFirstMatch() {
  // The entry reports typed changes with a short delay, so Enter may arrive first. Applying the
  // search here makes the rows fit the text as it stands.
  ApplySearch();
  if (search_words_.empty()) return;
  // The loop doesn't get past the first group: it opens that group's first item or, if there is
  // none, the group as a whole.
  for (const Gtk::TreeIter& group : root_->children()) {
    for (const Gtk::TreeIter& item : group->children()) {
      if ((*item)[columns_.kind] == kItemRow) {
        OpenItem(item);
        return;
      }
    }
    // A group that matches by its name alone opens whole.
    groups::GroupTabTarget* target = tab_target_ ? tab_target_() : nullptr;
    if (target) groups::OpenGroup(Glib::ustring((*group)[columns_.name]), "Tess", *target);
    return;
  }
}

void COneView::OpenItem(const Gtk::TreeIter& item) {
  groups::GroupTabTarget* target = tab_target_ ? tab_target_() : nullptr;
  if (target) target->OpenTab("", Glib::ustring((*item)[columns_.address]));
}

// Maps a row to the group it belongs to: a group to itself, an item or placeholder to its parent.
// The root and an empty iterator give an empty one, which callers must test.
Gtk::TreeIter COneView::GroupOf(const Gtk::TreeIter& it) {
  if (!it || it == root_) return {};
  int kind = (*it)[columns_.kind];
  if (kind == kGroupRow) return it;
  return it->parent();
}

// Only a selected group row counts; with an item or the root selected the result is empty, and the
// menu commands built on it do nothing.
Gtk::TreeIter COneView::SelectedGroup() {
  Gtk::TreeIter it = tree_.get_selection()->get_selected();
  if (!it || it == root_ || (*it)[columns_.kind] != kGroupRow) return {};
  return it;
}

Gtk::Window* COneView::Owner() { return dynamic_cast<Gtk::Window*>(get_toplevel()); }

bool COneView::GroupTree::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3) {
    // The selection stays as it is unless the click is on a group.
    if (event->type == GDK_BUTTON_PRESS) pane_.OnRightButtonDown(event);
    return true;
  }
  // The tree's own handler runs first because it moves the selection to the clicked row, which
  // OnLeftButtonDown then reads.
  bool handled = Gtk::TreeView::on_button_press_event(event);
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) pane_.OnLeftButtonDown(event);
  return handled;
}

bool COneView::GroupTree::on_button_release_event(GdkEventButton* event) {
  bool handled = Gtk::TreeView::on_button_release_event(event);
  if (event->button == 1) pane_.OnLeftButtonUp(event);
  return handled;
}

bool COneView::GroupTree::on_key_press_event(GdkEventKey* event) {
  const guint mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                     event->keyval == GDK_KEY_ISO_Enter;
  // Enter on a group or an item opens it as a click does, so the pane can be
  // used without the mouse; moving the selection with the arrows opens
  // nothing. On the root Enter opens or closes it (row activation).
  if (enter && mods == 0) {
    Gtk::TreeIter it = get_selection()->get_selected();
    if (it && it != pane_.root_) {
      if ((*it)[pane_.columns_.kind] == kItemRow) {
        pane_.OpenItem(it);
      } else if ((*it)[pane_.columns_.kind] == kGroupRow) {
        pane_.OpenGroupAsClicked(Glib::ustring((*it)[pane_.columns_.name]));
      }
      return true;
    }
  }
  return Gtk::TreeView::on_key_press_event(event);
}

void COneView::OnLeftButtonUp(GdkEventButton* event) {
  if (!pressed_row_ || !pressed_row_.is_valid()) return;
  Gtk::TreeModel::Path pressed = pressed_row_.get_path();
  pressed_row_ = {};
  Gtk::TreeModel::Path path;
  if (!RowAt(event, &path) || path != pressed) return;
  Gtk::TreeIter it = store_->get_iter(path);
  if ((*it)[columns_.kind] == kItemRow) {
    OpenItem(it);
  } else if ((*it)[columns_.kind] == kGroupRow) {
    OpenGroupAsClicked(Glib::ustring((*it)[columns_.name]));
  }
}

// Call it exactly once for each left press, as it records the press while judging it. With the
// fallback of 400 ms and 5 pixels, presses in one spot at 1000, 1300 and 1500 ms count as first,
// second and first again: a press that was itself a second one can't start a pair.
bool COneView::IsSecondClick(const GdkEventButton* event) {
  int time = 400, distance = 5;
  Glib::RefPtr<Gtk::Settings> settings = get_settings();
  if (settings) {
    time = settings->property_gtk_double_click_time();
    distance = settings->property_gtk_double_click_distance();
  }
  bool second = last_press_was_first_ &&
                event->time - last_press_time_ <= static_cast<guint32>(time) &&
                std::abs(event->x - last_press_x_) <= distance &&
                std::abs(event->y - last_press_y_) <= distance;
  last_press_time_ = event->time;
  last_press_x_ = event->x;
  last_press_y_ = event->y;
  last_press_was_first_ = !second;
  return second;
}

void COneView::OnLeftButtonDown(GdkEventButton* event) {
  // The second press of a double click is the tree's own (it expands the
  // root); a group opens once.
  if (IsSecondClick(event)) return;
  pressed_row_ = {};
  Gtk::TreeIter current = tree_.get_selection()->get_selected();
  if (!current || current == root_) return;
  // Only a press on the selected row's own place counts (not the root's
  // expander while a group stays selected). The group or item opens when
  // the button comes up there, unless it is dragged.
  Gtk::TreeModel::Path path;
  if (!RowAt(event, &path) || path != store_->get_path(current)) return;
  // The row's triangle (and the indent before it) only shows or hides the
  // group's pages: the picture and the name are what open it.
  Gdk::Rectangle cell;
  tree_.get_cell_area(path, *tree_.get_column(0), cell);
  if (event->x < cell.get_x() || event->x >= cell.get_x() + cell.get_width()) return;
  pressed_row_ = Gtk::TreeRowReference(store_, path);
  press_x_ = event->x;
  press_y_ = event->y;
}

void COneView::OpenGroupAsClicked(const std::string& name) {
  std::string close = settings::ReadOption(settings::key::kClose);
  if (close != "1" && close != "0") return;
  groups::GroupTabTarget* target = tab_target_ ? tab_target_() : nullptr;
  if (!target) return;
  groups::OpenGroup(name, "Tess", *target);
}

bool COneView::RowAt(const GdkEventButton* event, Gtk::TreeModel::Path* path) {
  // Event coordinates are relative to the window that got the event, and get_path_at_pos expects
  // those of the bin window. Callers may use `path` only when the result is true.
  if (event->window != tree_.get_bin_window()->gobj()) return false;
  Gtk::TreeViewColumn* column = nullptr;
  int cell_x = 0, cell_y = 0;
  return tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), *path,
                               column, cell_x, cell_y);
}

void COneView::OnRightButtonDown(GdkEventButton* event) {
  Gtk::TreeModel::Path path;
  if (!RowAt(event, &path)) return;
  Gtk::Menu* menu = nullptr;
  if (path == store_->get_path(root_)) {
    menu = &add_group_menu_;
  } else {
    // On an item, the menu is its group's.
    Gtk::TreeIter group = GroupOf(store_->get_iter(path));
    if (!group) return;
    path = store_->get_path(group);
    // The commands in this menu find their group through SelectedGroup, so the group must be
    // selected before the menu opens, even if the click was on one of its items.
    tree_.set_cursor(path);
    tree_.get_selection()->select(path);
    menu = &functions_menu_;
  }
  menu->popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
}

void COneView::OnRowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
  // A double click (or Enter) on the root opens or closes it.
  if (path != store_->get_path(root_)) return;
  if (tree_.row_expanded(path)) {
    tree_.collapse_row(path);
  } else {
    tree_.expand_row(path, false);
  }
}

void COneView::OnCommand(int id) {
  switch (id) {
    case res::ID_GROUP_TREE_ORGANIZE:
      OnOrganize();
      break;
    case res::ID_GROUP_TREE_DELETE:
      OnDelete();
      break;
    case res::ID_GROUP_TREE_RENAME:
      OnRename();
      break;
    case res::ID_GROUP_EXPORT:
      ExportGroupFile();
      break;
    case res::ID_GROUP_TREE_IMPORT:
      ImportGroupFile();
      break;
    case res::ID_GROUP_EXPORT_BOOKMARKS:
      ExportBookmarkFile();
      break;
    case res::ID_GROUP_TREE_IMPORT_BOOKMARKS:
      ImportBookmarkFile();
      break;
    case res::ID_GROUP_TREE_REMOVE_DUPLICATES:
      OnRemoveDuplicates();
      break;
    default:
      break;
  }
}

std::string COneView::ChooseGroupName(CGroupListDlg::Mode mode) {
  CGroupListDlg& list = group_list_dialog();
  // Every use starts with an empty name field: text left by an earlier use
  // (a cancelled one, or another command's) would become part of the name
  // typed now.
  list.mode = mode;
  list.name.clear();
  std::string name;
  if (list.DoModal(Owner()) == platform::id::kOk) name = list.name;
  list.name.clear();
  return name;
}

std::string COneView::ChooseGroupForSave() { return ChooseGroupName(CGroupListDlg::kSaveAs); }

std::string COneView::ChooseGroupForAdd() { return ChooseGroupName(CGroupListDlg::kAddToGroup); }

void COneView::OrganizeGroups() {
  std::string name = ChooseGroupName(CGroupListDlg::kOrganize);
  if (!name.empty()) RunEditor(name);
}

void COneView::RunEditor(const std::string& group) {
  active_view_.emit(false);
  group_editor().group = group;
  group_editor().DoModal(Owner());
  active_view_.emit(true);
  // The editor changed the group in the store; the tree follows.
  RefreshGroup(group);
  if (group_editor().removed_duplicates()) OfferUndo(platform::Compose(_("已删除重复项目: %1"), {group}));
}

void COneView::OnOrganize() {
  if (Gtk::TreeIter it = SelectedGroup()) RunEditor(Glib::ustring((*it)[columns_.name]));
}

void COneView::OnDelete() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  // Copied first, because the row is erased before the name is needed for the signal and the undo
  // text.
  std::string name = Glib::ustring((*it)[columns_.name]);
  if (long e = groups::DeleteGroup(name)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”没有删除。"), {name}), e);
    return;
  }
  store_->erase(it);
  deleted_.emit(name);
  OfferUndo(platform::Compose(_("已删除分组: %1"), {name}));
}

void COneView::OnRemoveDuplicates() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string name = Glib::ustring((*it)[columns_.name]);
  size_t removed = 0;
  // Two addresses are compared in the form NormalizeAddress gives them. The count decides about
  // the undo bar, which isn't offered when nothing was removed.
  if (long e = groups::RemoveDuplicateItems(name, interop::NormalizeAddress, &removed)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”的重复项目没有删除。"), {name}), e);
    return;
  }
  RefreshGroup(name);
  if (removed > 0) OfferUndo(platform::Compose(_("已删除重复项目: %1"), {name}));
}

void COneView::OfferUndo(const std::string& what) {
  std::vector<groups::DeletedGroup> list = groups::ListDeletedGroups();
  if (list.empty()) return;
  undo_version_ = list.front().id;
  undo_label_.set_text(what);
  undo_label_.show();
  undo_bar_.show();
  FitUndoBar(get_allocated_width());
  undo_timeout_.disconnect();
  undo_timeout_ = Glib::signal_timeout().connect_seconds(
      [this] {
        undo_bar_.hide();
        return false;
      },
      kUndoSeconds);
}

void COneView::FitUndoBar(int width) {
  // The button beside the message where the pane is wide enough for both,
  // below it where it is not.
  auto* row = dynamic_cast<Gtk::Orientable*>(undo_bar_.get_content_area()->get_parent());
  if (!row || !undo_button_) return;
  int label_min = 0, label_natural = 0, button_min = 0, button_natural = 0;
  undo_label_.get_preferred_width(label_min, label_natural);
  undo_button_->get_preferred_width(button_min, button_natural);
  constexpr int kBarPadding = 32;  // the bar's borders and spacing
  Gtk::Orientation wanted = label_natural + button_natural + kBarPadding <= width
                                ? Gtk::ORIENTATION_HORIZONTAL
                                : Gtk::ORIENTATION_VERTICAL;
  if (row->get_orientation() == wanted) return;
  // Not while the pane is being laid out: a change then waits for the next
  // layout, which may be long in coming.
  fit_undo_bar_.disconnect();
  fit_undo_bar_ = Glib::signal_idle().connect([row, wanted] {
    row->set_orientation(wanted);
    return false;
  });
}

void COneView::UndoLastDeletion() {
  undo_timeout_.disconnect();
  undo_bar_.hide();
  // The version is looked up again by its id, as the list may have changed while the bar was
  // showing; if it is no longer there, nothing is restored.
  for (const groups::DeletedGroup& version : groups::ListDeletedGroups()) {
    if (version.id == undo_version_) {
      RestoreDeleted(version);
      return;
    }
  }
}

void COneView::TellNameRefused(const std::string& name, int empty_box) {
  namespace mb = platform::mb;
  if (name.empty()) {
    platform::MessageBox(Owner(), _("请输入有效的名称         "), _(kRenameCaption), empty_box);
  } else if (!groups::IsValidGroupName(name)) {
    // A backslash would name a key below another group.
    platform::MessageBox(Owner(), _("分组名称中不能含有 \\ 字符."), _(kRenameCaption),
                         mb::kOk | mb::kIconInformation);
  } else {
    platform::MessageBox(Owner(), platform::Compose(_("已有名为“%1”的分组。请换一个名称。"), {name}),
                         _(kRenameCaption), mb::kOk | mb::kIconInformation);
  }
}

bool COneView::RestoreDeleted(const groups::DeletedGroup& version) {
  // A group that holds the name now (in any letter case, as the store
  // compares names) is not overwritten: the user names the restored one.
  std::string name = version.name;
  while (groups::GroupNameTaken(name) || !groups::IsValidGroupName(name)) {
    // Told why the name is asked for, as a rename onto a taken name is.
    TellNameRefused(name, platform::mb::kOk | platform::mb::kIconInformation);
    rename_dialog().name = name;
    if (rename_dialog().DoModal(Owner()) != platform::id::kOk) return false;
    name = rename_dialog().name;
  }
  if (long e = groups::RestoreDeletedGroup(version.id, name)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”没有恢复。"), {name}), e);
    return false;
  }
  ShowNewGroup(name);
  imported_.emit(name);
  return true;
}

void COneView::ShowRecentlyDeleted() {
  CRecentlyDeletedDlg dialog;
  // RestoreDeleted's result goes back to the dialog through the signal, so it can tell a restored
  // group from a cancelled or refused one.
  dialog.signal_restore().connect(
      [this](const groups::DeletedGroup& version) { return RestoreDeleted(version); });
  dialog.DoModal(Owner());
}

void COneView::OnRename() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string old_name = Glib::ustring((*it)[columns_.name]);
  rename_dialog().name = old_name;
  if (rename_dialog().DoModal(Owner()) != platform::id::kOk) return;
  std::string new_name = rename_dialog().name;
  // A name another group has (letter case aside, as the store compares
  // names) would merge the two groups: the user is asked for another.
  auto taken_by_another = [&] {
    return platform::Registry::Fold(new_name) != platform::Registry::Fold(old_name) &&
           groups::GroupNameTaken(new_name);
  };
  while (!groups::IsValidGroupName(new_name) || taken_by_another()) {
    TellNameRefused(new_name, platform::mb::kOkCancel | platform::mb::kIconQuestion);
    if (rename_dialog().DoModal(Owner()) != platform::id::kOk) return;
    new_name = rename_dialog().name;
  }
  if (new_name == old_name) return;
  if (long e = groups::RenameGroup(old_name, new_name)) {
    // The store kept the old group: so do the tree and the menu.
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”没有改名为“%2”。"), {old_name, new_name}), e);
    return;
  }
  SetRowText(*it, new_name);
  renamed_.emit(old_name, new_name);
}
