#include "groups/OneView.h"

#include <cmath>

#include "chrome/UiBuilder.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "res/Menus.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "settings/SettingsStore.h"

namespace {

constexpr int kGroupImage = 0;
constexpr int kRootImage = 3;
constexpr const char* kRenameCaption = N_("Vextramo 重命名选项   ");

// A menu text's mnemonic the toolkit's way: "&" marks it, "_" stands for itself.
std::string MenuLabel(const std::string& text) {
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

}  // namespace

COneView::COneView() : store_(Gtk::TreeStore::create(columns_)) {
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);

  // Image 0 is icon 142, 1 is 141, 2 is 140, 3 is 139, loaded in that order.
  for (int icon : {142, 141, 140, 139}) {
    images_.push_back(
        CUiBuilder::LoadImage("/org/vextramo/icons/group-" + std::to_string(icon) + ".svg"));
  }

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
  column->pack_start(columns_.name, true);
  CUiBuilder::SharpenImages(*column, columns_.image);
  tree_.append_column(*column);
  // The pane is narrow: a name that does not fit shows whole as a tip.
  tree_.set_tooltip_column(0);
  tree_.signal_row_activated().connect(sigc::mem_fun(*this, &COneView::OnRowActivated));

  // The root, text only until the initial fill gives it its picture.
  root_ = store_->append();
  (*root_)[columns_.name] = res::kGroupTreeRoot;

  BuildMenu(functions_menu_, 0);
  BuildMenu(add_group_menu_, 1);
  add(tree_);
  show_all_children();
}

COneView::~COneView() = default;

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

void COneView::OnInitialUpdate() {
  (*root_)[columns_.image] = images_[kRootImage];
  for (const std::string& name : groups::ListGroups()) AppendGroupItem(name);
}

std::vector<std::string> COneView::GroupNames() const {
  std::vector<std::string> names;
  for (const Gtk::TreeRow& row : root_->children()) {
    names.push_back(Glib::ustring(row[columns_.name]));
  }
  return names;
}

void COneView::AppendGroupItem(const std::string& name) {
  Gtk::TreeRow row = *store_->append(root_->children());
  row[columns_.name] = name;
  row[columns_.image] = images_[kGroupImage];
}

Gtk::TreeIter COneView::SelectedGroup() {
  Gtk::TreeIter it = tree_.get_selection()->get_selected();
  if (!it || it == root_) return {};
  return it;
}

Gtk::Window* COneView::Owner() { return dynamic_cast<Gtk::Window*>(get_toplevel()); }

bool COneView::GroupTree::on_button_press_event(GdkEventButton* event) {
  if (event->button == 3) {
    // The selection stays as it is unless the click is on a group.
    if (event->type == GDK_BUTTON_PRESS) pane_.OnRightButtonDown(event);
    return true;
  }
  bool handled = Gtk::TreeView::on_button_press_event(event);
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) pane_.OnLeftButtonDown(event);
  return handled;
}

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
  Gtk::TreeIter selected = SelectedGroup();
  if (!selected) return;
  std::string close = settings::ReadOption(settings::key::kClose);
  if (close != "1" && close != "0") return;
  Gtk::TreeModel::Path path;
  if (!RowAt(event, &path)) return;
  // Only a click on the group's own row opens it (not the root's expander
  // while a group stays selected).
  if (path != store_->get_path(selected)) return;
  groups::GroupTabTarget* target = tab_target_ ? tab_target_() : nullptr;
  if (!target) return;
  groups::OpenGroup(Glib::ustring((*selected)[columns_.name]), "Tess", *target);
}

bool COneView::RowAt(const GdkEventButton* event, Gtk::TreeModel::Path* path) {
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
    default:
      break;
  }
}

std::string COneView::ChooseGroupForSave() {
  list_dialog_.mode = CGroupListDlg::kSaveAs;
  if (list_dialog_.DoModal(Owner()) != platform::id::kOk) return {};
  std::string name = list_dialog_.name;
  list_dialog_.name = " ";
  return name;
}

std::string COneView::ChooseGroupForAdd() {
  list_dialog_.mode = CGroupListDlg::kAddToGroup;
  if (list_dialog_.DoModal(Owner()) != platform::id::kOk) return {};
  std::string name = list_dialog_.name;
  list_dialog_.name = " ";
  return name;
}

void COneView::OrganizeGroups() {
  list_dialog_.mode = CGroupListDlg::kOrganize;
  if (list_dialog_.DoModal(Owner()) != platform::id::kOk) return;
  std::string name = list_dialog_.name;
  list_dialog_.name = " ";
  RunEditor(name);
}

void COneView::RunEditor(const std::string& group) {
  active_view_.emit(false);
  editor_.group = group;
  editor_.DoModal(Owner());
  active_view_.emit(true);
}

void COneView::OnOrganize() {
  if (Gtk::TreeIter it = SelectedGroup()) RunEditor(Glib::ustring((*it)[columns_.name]));
}

void COneView::OnDelete() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string name = Glib::ustring((*it)[columns_.name]);
  if (long e = groups::DeleteGroup(name)) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”没有删除。"), {name}), e);
    return;
  }
  store_->erase(it);
  deleted_.emit(name);
}

void COneView::OnRename() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string old_name = Glib::ustring((*it)[columns_.name]);
  rename_dialog_.name = old_name;
  if (rename_dialog_.DoModal(Owner()) != platform::id::kOk) return;
  std::string new_name = rename_dialog_.name;
  while (!groups::IsValidGroupName(new_name)) {
    namespace mb = platform::mb;
    if (new_name.empty()) {
      platform::MessageBox(Owner(), _("请输入有效的名称         "), _(kRenameCaption),
                           mb::kOkCancel | mb::kIconQuestion);
    } else {
      // A backslash would name a key below another group.
      platform::MessageBox(Owner(), _("分组名称中不能含有 \\ 字符."), _(kRenameCaption),
                           mb::kOk | mb::kIconInformation);
    }
    if (rename_dialog_.DoModal(Owner()) != platform::id::kOk) return;
    new_name = rename_dialog_.name;
  }
  if (new_name == old_name) return;
  if (long e = groups::RenameGroup(old_name, new_name)) {
    // The store kept the old group: so do the tree and the menu.
    platform::ShowStoreFailure(Owner(), platform::Compose(_("分组“%1”没有改名为“%2”。"), {old_name, new_name}), e);
    return;
  }
  (*it)[columns_.name] = new_name;
  renamed_.emit(old_name, new_name);
}
