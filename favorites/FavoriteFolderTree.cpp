/*
 * Fills a tree view with the folders, and if wanted the links, found on disk below one root. Load
 * rebuilds the whole store through AddFolder and then puts the selection back by path, since old
 * iterators do not survive the rebuild. The Selected functions read the path and folder columns of
 * the selected row, and Select finds a row by comparing paths.
 */
#include "favorites/FavoriteFolderTree.h"

#include <sys/stat.h>

#include "favorites/Favorites.h"
#include "platform/I18n.h"

namespace {

// Deep enough for any real tree; a folder linked into itself stops here.
constexpr int kMaxDepth = 64;

// stat follows symbolic links, so a link to a folder counts as a folder and is descended into.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

CFavoriteFolderTree::CFavoriteFolderTree(Gtk::TreeView& view, bool with_links)
    : view_(view), with_links_(with_links), store_(Gtk::TreeStore::create(columns_)) {
  view_.set_model(store_);
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>();
  auto* icon = Gtk::make_managed<Gtk::CellRendererPixbuf>();
  auto* text = Gtk::make_managed<Gtk::CellRendererText>();
  column->pack_start(*icon, false);
  column->pack_start(*text, true);
  column->add_attribute(icon->property_icon_name(), columns_.icon);
  column->add_attribute(text->property_text(), columns_.text);
  view_.append_column(*column);
  view_.get_selection()->set_mode(Gtk::SELECTION_BROWSE);
}

std::string CFavoriteFolderTree::RowText(const std::string& file_name, bool folder) {
  std::string shown = favorites::DisplayName(file_name);
  // LinkFileName leaves a name alone only when it already ends in ".url" in upper or lower case,
  // which makes it the test here. "News.URL" is shown as "News", while a bare ".url" stays whole.
  if (!folder && favorites::LinkFileName(shown) == shown && shown.size() > 4) {
    shown.resize(shown.size() - 4);
  }
  return shown;
}

void CFavoriteFolderTree::Load(const std::string& root) {
  // Must be read before clear() drops the rows and the selection with them.
  std::string selected = SelectedPath();
  root_ = root;
  store_->clear();
  Gtk::TreeRow top = *store_->append();
  top[columns_.icon] = "folder";
  top[columns_.text] = _("收藏夹");
  top[columns_.path] = root;
  top[columns_.folder] = true;
  if (!root.empty()) AddFolder(top, root, 0);
  // Expanded only now, since a row without children cannot be expanded.
  view_.expand_row(store_->get_path(top), false);
  if (selected.empty() || !Select(selected)) view_.get_selection()->select(top);
}

void CFavoriteFolderTree::AddFolder(const Gtk::TreeRow& parent, const std::string& folder, int depth) {
  if (depth >= kMaxDepth) return;
  for (const std::string& name : favorites::ListFolder(folder)) {
    std::string path = folder + "/" + name;
    bool is_folder = IsFolder(path);
    // Without links, a file gets no row at all.
    if (!is_folder && !with_links_) continue;
    Gtk::TreeRow row = *store_->append(parent.children());
    row[columns_.icon] = is_folder ? "folder" : "text-html";
    row[columns_.text] = RowText(name, is_folder);
    row[columns_.path] = path;
    row[columns_.folder] = is_folder;
    if (is_folder) AddFolder(row, path, depth + 1);
  }
}

std::string CFavoriteFolderTree::SelectedPath() const {
  Gtk::TreeIter it = view_.get_selection()->get_selected();
  return it ? std::string((*it)[columns_.path]) : std::string();
}

bool CFavoriteFolderTree::SelectedIsFolder() const {
  Gtk::TreeIter it = view_.get_selection()->get_selected();
  return it && (*it)[columns_.folder];
}

bool CFavoriteFolderTree::SelectedIsRoot() const {
  Gtk::TreeIter it = view_.get_selection()->get_selected();
  // Only the top row has no parent.
  return it && !(*it)->parent();
}

std::string CFavoriteFolderTree::SelectedFolder() const {
  Gtk::TreeIter it = view_.get_selection()->get_selected();
  if (!it) return root_;
  // A link's parent row is the folder that holds it.
  if (!(*it)[columns_.folder]) it = (*it)->parent();
  return it ? std::string((*it)[columns_.path]) : root_;
}

// Searches depth first, comparing the paths as text, so `path` must be spelled as Load built it:
// the root, then "/" and each name.
Gtk::TreeIter CFavoriteFolderTree::Find(const Gtk::TreeNodeChildren& rows, const std::string& path) const {
  for (const Gtk::TreeRow& row : rows) {
    if (std::string(row[columns_.path]) == path) return row;
    if (Gtk::TreeIter found = Find(row.children(), path)) return found;
  }
  return {};
}

bool CFavoriteFolderTree::Select(const std::string& path) {
  Gtk::TreeIter it = Find(store_->children(), path);
  if (!it) return false;
  Gtk::TreePath at = store_->get_path(it);
  // The rows above are opened first, so that the row is showing when it is selected and scrolled
  // to.
  view_.expand_to_path(at);
  view_.get_selection()->select(it);
  view_.scroll_to_row(at);
  return true;
}
