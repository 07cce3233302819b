// The left pane of the main window: the tree of tab groups under the root
// "Tab Groups". A click on a group opens it as tabs; the right button offers
// organize, delete, rename and export on a group and import on the root. It
// also lends its dialogs to the frame's group commands (choosing a name to
// save the tabs as, a group to add the current tab to, a group to organize).
//
// The tree keeps group names, and under an expanded group its items (title,
// else address, with the site's icon), read from the store when the group
// is expanded and again whenever the group changes. Every operation reads
// the store by name. Renames, deletions and imported groups are reported to
// the frame, which keeps the group menu.
//
// Drags: an item onto another group moves it there (Ctrl copies it), within
// its group it moves to another place; a tab from the tab strip onto a group
// adds its page to the group, onto the root (or the empty space below the
// rows) makes a new group of it, named as saving the tabs is; a group goes
// onto the tab strip, which opens it.
//
// Above the tree: a bar offering to undo the last deletion for a few
// seconds, and a search box that filters the tree to the groups and items
// holding every typed word.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "groups/BrowserImportDlg.h"
#include "groups/GroupEditorDlg.h"
#include "groups/GroupFile.h"
#include "groups/GroupListDlg.h"
#include "groups/GroupSearch.h"
#include "groups/GroupStore.h"
#include "groups/ImportPlan.h"
#include "groups/ImportPreviewDlg.h"
#include "groups/ImportProgressDlg.h"
#include "groups/RenameGroupDlg.h"

class COneView : public Gtk::Box {
 public:
  COneView();
  ~COneView() override;
  // Starts loading the pane's pictures on a thread, to be ready when a pane
  // is made; called once the program knows it will show a window.
  static void LoadImagesAhead();

  // Fills the tree from the store; called once the pane is in its window.
  void OnInitialUpdate();
  // Where the pages of a group opened by a click go (the tab view).
  void SetTabTarget(std::function<groups::GroupTabTarget*()> target) {
    tab_target_ = std::move(target);
  }
  // Where the site icons of items come from: asked for an address, it calls
  // back with the icon when there is one (perhaps later, never after the
  // pane is gone).
  using IconSource = std::function<void(const std::string& address,
                                        std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done)>;
  void SetIconSource(IconSource source) { icon_source_ = std::move(source); }

  // The group's items in the tree read again from the store (after a change
  // made elsewhere: the group menu's save and add).
  void RefreshGroup(const std::string& name);
  // The search box focused (Ctrl+Shift+F, 查找分组项目).
  void FocusSearch();
  Gtk::SearchEntry& search_entry() { return search_; }
  // Searches at once for the entry's text (the entry itself waits for a
  // pause in typing).
  void ApplySearch();
  // Opens the first match of the search, as a click on it would.
  void OpenFirstMatch();

  // Opens a group (by name) as a left click on its row does: as the
  // setting says, into the tab target. A group dropped on the tab row
  // comes here.
  void OpenGroupAsClicked(const std::string& name);

  // The recently deleted list: a dialog to bring a version back.
  void ShowRecentlyDeleted();
  // The undo bar shown after a deletion, and its button.
  Gtk::InfoBar& undo_bar() { return undo_bar_; }
  Gtk::Button& undo_button() { return *undo_button_; }
  // The undo bar for the newest version on the deleted list, saying `what`
  // went.
  void OfferUndo(const std::string& what);
  // Lays the undo bar out for a pane `width` wide.
  void FitUndoBar(int width);
  // Brings back the version the undo bar offers.
  void UndoLastDeletion();
  // Brings back a deleted version, asking for another name when a group of
  // its name exists now. Returns whether it was restored.
  bool RestoreDeleted(const groups::DeletedGroup& version);
  // Tells why `name` cannot name a group (empty, a backslash, another
  // group's); `empty_box` is the box type for an empty name.
  void TellNameRefused(const std::string& name, int empty_box);

  // For the frame's commands. Each returns the name chosen, or "" when the
  // dialog was cancelled.
  std::string ChooseGroupForSave();
  std::string ChooseGroupForAdd();
  void OrganizeGroups();
  void ImportGroupFile();
  void ExportGroupFile();
  // Bookmark files: the selected group, or every group, out as one; one
  // read in, each folder a group, through the preview.
  void ExportBookmarkFile();
  void ExportAllBookmarks();
  void ImportBookmarkFile();
  // Groups found elsewhere (another browser's profile, named `source`)
  // through the preview into the store; the tree and the menu gain the new
  // groups once the store holds them. False when nothing was written.
  bool ImportGroups(const std::vector<interop::BookmarkGroup>& found, const std::string& source);
  // 从其他浏览器导入: the profiles found below the roots (the user's folders
  // unless set), their ticked folders through the preview.
  void ImportFromBrowsers();
  void set_profile_roots(interop::ProfileRoots roots) { profile_roots_ = std::move(roots); }

  // The context menu's commands: organize, delete, rename, export (on the
  // selected group) and import.
  void OnCommand(int id);

  // Reports to the frame. Renamed (old, new) and deleted (name) answer
  // whether a menu item of that name was found; imported (name) asks for a
  // menu item for a new group (imported, restored or made by a drop); the
  // bool signal clears (false) and restores (true) the pane as the frame's
  // active view while the editor runs.
  sigc::signal<bool(const std::string&, const std::string&)>& signal_group_renamed() {
    return renamed_;
  }
  sigc::signal<bool(const std::string&)>& signal_group_deleted() { return deleted_; }
  sigc::signal<void(const std::string&)>& signal_group_imported() { return imported_; }
  sigc::signal<void(bool)>& signal_active_view() { return active_view_; }

  // What a row of the tree is.
  enum RowKind { kRootRow, kGroupRow, kItemRow, kPlaceholderRow };
  // The tree's columns: the text (a group name, an item's title or address,
  // or the root's text), its picture, the kind of row, an item's address,
  // the text as shown (matches in bold) and the tool tip.
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> image;
    Gtk::TreeModelColumn<int> kind;
    Gtk::TreeModelColumn<Glib::ustring> address;
    Gtk::TreeModelColumn<Glib::ustring> markup;
    Gtk::TreeModelColumn<Glib::ustring> tip;
    Gtk::TreeModelColumn<Glib::ustring> page;  // an item's page name
    Columns() {
      add(name);
      add(image);
      add(kind);
      add(address);
      add(markup);
      add(tip);
      add(page);
    }
  };
  const Columns& columns() const { return columns_; }
  Gtk::TreeView& tree() { return tree_; }
  Glib::RefPtr<Gtk::TreeStore> model() { return store_; }
  Gtk::TreeIter root() const { return root_; }
  // The texts of the root's children, in tree order.
  std::vector<std::string> GroupNames() const;
  // The texts of a group's item rows, in tree order (empty when the group
  // has not been expanded).
  std::vector<std::string> ItemTexts(const std::string& group) const;
  // The group row of that name, or an invalid iterator.
  Gtk::TreeIter FindGroup(const std::string& name) const;
  // A tree item for a group the store has just been given, after the others.
  void AppendGroupItem(const std::string& name);
  // A group the store has just been given joins the tree: after the others,
  // or, while a search is shown, as the search finds it (or not at all).
  void ShowNewGroup(const std::string& name);
  // The image list: 0 is icon 142, 1 icon 141, 2 icon 140, 3 icon 139.
  const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& images() const { return images_; }
  // The pane's dialogs, made when first asked for and kept for the pane's
  // life.
  CGroupListDlg& group_list_dialog();
  CGroupEditorDlg& group_editor();
  CRenameGroupDlg& rename_dialog();
  CImportProgressDlg& progress_dialog();
  CImportPreviewDlg& preview_dialog();
  CBrowserImportDlg& browser_dialog();
  // Popup 0 "Functions" and popup 1 "Add Group" of the context menu.
  Gtk::Menu& context_menu(int popup) { return popup == 0 ? functions_menu_ : add_group_menu_; }

 private:
  // The pictures of the tree's rows, in the order of the icon numbers.
  static std::vector<std::string> ImagePaths();
  // The tree control: the pane acts on a button press after the tree has
  // done its own part (selecting, expanding).
  class GroupTree : public Gtk::TreeView {
   public:
    explicit GroupTree(COneView& pane) : pane_(pane) {}

   protected:
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_key_press_event(GdkEventKey* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                        guint time) override;
    bool on_drag_drop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                      guint time) override;

   private:
    COneView& pane_;
  };

  void OnLeftButtonDown(GdkEventButton* event);
  void OnLeftButtonUp(GdkEventButton* event);

  // Drags (OneViewDrag.cpp). What a drag carries, by the targets it offers.
  enum DragKind { kNoDrag, kItemDrag, kTabDrag };
  static DragKind KindOf(const std::string& target);
  static DragKind KindOffered(const Glib::RefPtr<Gdk::DragContext>& context);
  // Where a drop at (x, y) of the tree goes for a drag of `kind`: the row
  // (a group, or an item with the side of it) shown as the place; false
  // where it cannot go.
  struct DropPlace {
    Gtk::TreeModel::Path row;
    Gtk::TreeViewDropPosition position = Gtk::TREE_VIEW_DROP_INTO_OR_AFTER;
  };
  bool DropPlaceAt(DragKind kind, int x, int y, DropPlace* place);
  void SetUpDrags();
  // A drag of the pressed row begun once the pointer has gone far enough.
  void OnPointerMotion(GdkEventMotion* event);
  void OnDragBegin(const Glib::RefPtr<Gdk::DragContext>& context);
  bool OnDragMotion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y, guint time);
  bool OnDragDrop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y, guint time);
  void OnDragDataGet(const Glib::RefPtr<Gdk::DragContext>& context,
                     Gtk::SelectionData& data, guint info, guint time);
  void OnDragDataReceived(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                          const Gtk::SelectionData& data, guint info, guint time);
  // What a drop does, once the drag is over: an item moved or copied to
  // `index` of group `to` (past the end: last); a tab's page added to a
  // group, or made a new group ("" for the root) under a name the user gives.
  void MoveItem(const std::string& from, const std::string& page, const std::string& to,
                size_t index, bool copy);
  void AddTabPage(const groups::TabPage& page, const std::string& group);
  void SaveTabPageAsGroup(const groups::TabPage& page);
  // A group row about to be expanded gets its items.
  bool OnTestExpandRow(const Gtk::TreeIter& it, const Gtk::TreeModel::Path& path);
  // Fills a group row's children with its items (`items`, or the store's).
  void FillItems(const Gtk::TreeIter& group,
                 const std::optional<std::vector<groups::TitledItem>>& items = std::nullopt);
  void SetRowText(const Gtk::TreeRow& row, const std::string& text);
  // Opens the page of an item row in a new current tab.
  void OpenItem(const Gtk::TreeIter& item);
  void OnSearchChanged();
  bool OnSearchKey(GdkEventKey* event);
  // The tree as the store holds it, without a search.
  void Rebuild();
  // The group that `it` is or belongs to, or an invalid iterator.
  Gtk::TreeIter GroupOf(const Gtk::TreeIter& it);
  void OnRemoveDuplicates();
  void OnRightButtonDown(GdkEventButton* event);
  // The row at the point of a press on the rows, if any.
  bool RowAt(const GdkEventButton* event, Gtk::TreeModel::Path* path);
  // True when this press is the second of a double click.
  bool IsSecondClick(const GdkEventButton* event);
  void OnRowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);

  void OnOrganize();
  void OnDelete();
  void OnRename();
  // Runs the group editor on a group, the pane cleared as the active view
  // meanwhile.
  void RunEditor(const std::string& group);
  // The preview dialog made and its first show worked out in an idle moment
  // while an import reads, so neither holds the window once the plan is
  // there.
  void PreparePreviewSoon();
  void PreparePreview();
  // The file the user picks to import, among the files `patterns` match,
  // shown as `filter_name`; "" when cancelled.
  std::string ChooseOpenFile(const std::string& filter_name, const std::vector<std::string>& patterns);
  // The import's two steps, each off the window's thread with progress and
  // cancel. Reading gives the decoded file, or nothing when the user was
  // told why not or cancelled. Writing stores the items as one change and
  // answers the store's error (kCancelled when the user cancelled).
  std::optional<groups::DecodedGroupFile> ReadImportFile(const std::string& path,
                                                         const std::string& shown_name);
  long WriteImportedGroups(std::vector<groups::GroupWrite> writes, const std::string& shown_name);
  // Shows the plan of `found` and writes what the user chose; tells of a
  // store failure. False when nothing was written.
  bool PreviewAndWrite(std::vector<groups::PlannedGroup> plan, const groups::StoreGroups& store,
                       const std::string& shown_name);
  // Runs the group list in `mode` with an empty name field; the name it was
  // closed with by OK, "" when cancelled.
  std::string ChooseGroupName(CGroupListDlg::Mode mode);
  // The file the user picks to save as, with `extension` appended unless
  // typed; asks before replacing a file. "" when cancelled.
  std::string ChooseSaveFile(const std::string& suggested, const std::string& filter_name,
                             const std::string& extension);
  // Writes `bytes` to `path`, telling the user when it fails.
  void WriteExportFile(const std::string& path, const std::string& bytes);
  void ExportBookmarks(const std::vector<std::string>& groups, const std::string& suggested);
  // The selected item when it is a group, else an invalid iterator.
  Gtk::TreeIter SelectedGroup();
  Gtk::Window* Owner();
  void BuildMenu(Gtk::Menu& menu, int popup);

  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  Gtk::InfoBar undo_bar_;
  sigc::connection fit_undo_bar_;
  Gtk::Label undo_label_;
  Gtk::Button* undo_button_ = nullptr;
  int64_t undo_version_ = 0;
  sigc::connection undo_timeout_;
  Gtk::SearchEntry search_;
  // What short words are sought in, made aside when the box takes the focus.
  groups::SearchPreparer search_preparer_;
  std::vector<std::string> search_words_;
  Gtk::ScrolledWindow scroller_;
  GroupTree tree_{*this};
  IconSource icon_source_;
  // Told to the icon callbacks when the pane goes.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Gtk::TreeIter root_;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> images_;
  Gtk::Menu functions_menu_;
  Gtk::Menu add_group_menu_;
  // Most runs open none of these; building them all with the pane took a
  // good part of the time before the window showed.
  std::unique_ptr<CRenameGroupDlg> rename_dialog_;
  std::unique_ptr<CGroupListDlg> list_dialog_;
  std::unique_ptr<CGroupEditorDlg> editor_;
  std::unique_ptr<CImportProgressDlg> progress_dialog_;
  std::unique_ptr<CImportPreviewDlg> preview_dialog_;
  std::unique_ptr<CBrowserImportDlg> browser_dialog_;
  std::optional<interop::ProfileRoots> profile_roots_;
  std::function<groups::GroupTabTarget*()> tab_target_;

  // The last left press, to tell the second press of a double click.
  guint32 last_press_time_ = 0;
  double last_press_x_ = 0, last_press_y_ = 0;
  bool last_press_was_first_ = false;
  // A group or item pressed: it opens when the button comes up, unless it
  // was dragged meanwhile; where it was pressed. The row being dragged.
  Gtk::TreeRowReference pressed_row_;
  double press_x_ = 0, press_y_ = 0;
  Gtk::TreeRowReference dragged_row_;

  sigc::signal<bool(const std::string&, const std::string&)> renamed_;
  sigc::signal<bool(const std::string&)> deleted_;
  sigc::signal<void(const std::string&)> imported_;
  sigc::signal<void(bool)> active_view_;
};
