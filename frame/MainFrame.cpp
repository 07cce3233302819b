#include "frame/MainFrame.h"

#include <cmath>
#include <filesystem>

#include "app/AboutDlg.h"
#include "app/MorlentApp.h"
#include "app/SingleInstance.h"
#include "favorites/AddFavoriteDlg.h"
#include "favorites/Favorites.h"
#include "favorites/OrganizeFavoritesDlg.h"
#include "frame/FavoritesMenu.h"
#include "frame/WebLinks.h"
#include "groups/GroupStore.h"
#include "history/History.h"
#include "history/HistoryWindow.h"
#include "history/SiteZoom.h"
#include "platform/I18n.h"
#include "platform/Mail.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Paths.h"
#include "platform/Url.h"
#include "platform/webcontrol/WebControl.h"
#include "res/Menus.h"
#include "res/StringTable.h"
#include "res/Strings.h"
#include "res/resource.h"
#include "settings/OptionsDlg.h"
#include "settings/SettingsStore.h"

namespace {

namespace key = settings::key;
using namespace res;

// Without an application object the current directory stands in.
std::string AppDir() {
  CMorlentApp* app = CMorlentApp::Get();
  return app ? app->app_dir() : std::string("./");
}

}  // namespace

using PageTarget = CBrowserTabCtrl::PageTarget;
using platform::PageCommand;

// One row per command id; the favorites and group ranges are served before
// these tables are looked at. The frame's own handlers first.
const CMainFrame::CommandEntry CMainFrame::kCommands[] = {
    {ID_FILE_NEW_BUTTON, &CMainFrame::OnFileNew},
    {ID_FILE_NEW_BLANK, &CMainFrame::OnFileNewBlank},
    {ID_FILE_NEW_HOME, &CMainFrame::OnFileNewHome},
    {ID_FILE_NEW_CURRENT, &CMainFrame::OnFileNewCurrent},
    {ID_FILE_OPEN_ADDRESS, &CMainFrame::OnFileOpenAddress},
    {IDC_BAR_OPEN, &CMainFrame::OnFileOpenAddress},
    {ID_FILE_OPEN, &CMainFrame::OnFileOpen},
    {ID_FILE_CLOSE_ALL, &CMainFrame::OnFileCloseAll},
    {IDC_CLOSE_ALL, &CMainFrame::OnFileCloseAll},
    {ID_FILE_PRINT_SETUP, &CMainFrame::OnFilePrintSetup},
    {ID_FILE_MAIL_LINK, &CMainFrame::OnFileMailLink},
    {IDC_BAR_MAIL_LINK, &CMainFrame::OnFileMailLink},
    {ID_APP_EXIT, &CMainFrame::OnAppExit},
    {ID_APP_ABOUT, &CMainFrame::OnAppAbout},
    // Pasting into a page is left to the page itself.
    {ID_EDIT_PASTE, &CMainFrame::OnEditPaste},
    {ID_VIEW_GROUP_PANE, &CMainFrame::OnViewGroupPane},
    {ID_VIEW_ADDRESS_BAR, &CMainFrame::OnViewAddressBar},
    {ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar},
    {ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar},
    {ID_NEXT_PANE, &CMainFrame::OnNextPane},
    {ID_PREV_PANE, &CMainFrame::OnNextPane},
    {ID_TOOLS_OPTIONS, &CMainFrame::OnToolsOptions},
    {ID_GROUP_SAVE_TABS, &CMainFrame::OnGroupSaveTabs},
    {IDC_BAR_SAVE_GROUP, &CMainFrame::OnGroupSaveTabs},
    {ID_GROUP_ADD_CURRENT, &CMainFrame::OnGroupAddCurrent},
    {ID_GROUP_ORGANIZE, &CMainFrame::OnGroupOrganize},
    {ID_GROUP_IMPORT, &CMainFrame::OnGroupImport},
    // Export belongs to the group tree: it works while the tree is the
    // active view.
    {ID_GROUP_EXPORT, &CMainFrame::OnGroupExport},
    {ID_GROUP_IMPORT_BOOKMARKS, &CMainFrame::OnGroupImportBookmarks},
    {ID_GROUP_EXPORT_ALL_BOOKMARKS, &CMainFrame::OnGroupExportAllBookmarks},
    {ID_TOOLS_IMPORT_BROWSERS, &CMainFrame::OnToolsImportBrowsers},
    {ID_TOOLS_DOWNLOADS, &CMainFrame::OnToolsDownloads},
    {IDOK_ADDRESS, &CMainFrame::OnAddressEnter},
    {IDC_GO, &CMainFrame::OnAddressGo},
    {ID_FAVORITES_ADD, &CMainFrame::OnFavoritesAdd},
    {ID_TAB_ADD_FAVORITE, &CMainFrame::OnTabAddFavorite},
    {ID_FAVORITES_ORGANIZE, &CMainFrame::OnFavoritesOrganize},
    {IDC_BAR_ORGANIZE_FAVORITES, &CMainFrame::OnFavoritesOrganize},
    {ID_GO_HISTORY, &CMainFrame::OnGoHistory},
    {ID_GROUP_FIND, &CMainFrame::OnGroupFind},
    {ID_GROUP_RECENTLY_DELETED, &CMainFrame::OnGroupRecentlyDeleted},
    {ID_GO_FOCUS_ADDRESS, &CMainFrame::OnGoFocusAddress},
    {ID_VIEW_FULL_SCREEN, &CMainFrame::OnViewFullScreen},
    {ID_VIEW_ZOOM_IN, &CMainFrame::OnViewZoomIn},
    {ID_VIEW_ZOOM_OUT, &CMainFrame::OnViewZoomOut},
    {ID_VIEW_ZOOM_RESET, &CMainFrame::OnViewZoomReset},
    {ID_FILE_REOPEN_TAB, &CMainFrame::OnFileReopenTab},
};

// Rows that are one operation of the tab strip.
const CMainFrame::StripCommandEntry CMainFrame::kStripCommands[] = {
    {ID_FILE_CLOSE_TAB, &CBrowserTabCtrl::CloseCurrentTab},
    {IDC_CLOSE_TAB, &CBrowserTabCtrl::CloseCurrentTab},
    {ID_TAB_CLOSE, &CBrowserTabCtrl::CloseContextTab},
    {ID_FILE_CLOSE_OTHERS, &CBrowserTabCtrl::CloseAllButCurrentTab},
    {ID_TAB_CLOSE_OTHERS, &CBrowserTabCtrl::CloseAllButContextTab},
    {ID_GO_NEXT_TAB, &CBrowserTabCtrl::SelectNextTab},
    {IDC_BAR_NEXT_TAB, &CBrowserTabCtrl::SelectNextTab},
    {ID_GO_PREVIOUS_TAB, &CBrowserTabCtrl::SelectPreviousTab},
    {IDC_BAR_PREVIOUS_TAB, &CBrowserTabCtrl::SelectPreviousTab},
};

// Rows that are a page command on the current page, the context tab's page
// or every page.
const CMainFrame::PageCommandEntry CMainFrame::kPageCommands[] = {
    {ID_FILE_SAVE_AS, PageTarget::kCurrent, PageCommand::kSaveAs},
    {IDC_BAR_SAVE_AS, PageTarget::kCurrent, PageCommand::kSaveAs},
    // The document has nothing of its own to save; saving means the page.
    {ID_FILE_SAVE, PageTarget::kCurrent, PageCommand::kSaveAs},
    {ID_FILE_PRINT, PageTarget::kCurrent, PageCommand::kPrint},
    {ID_FILE_PRINT_PREVIEW, PageTarget::kCurrent, PageCommand::kPrintPreview},
    {ID_FILE_PROPERTIES, PageTarget::kCurrent, PageCommand::kProperties},
    {ID_FILE_MAIL_PAGE, PageTarget::kCurrent, PageCommand::kMail},
    {IDC_BAR_MAIL_PAGE, PageTarget::kCurrent, PageCommand::kMail},
    // Cut copies, as the layout has it.
    {ID_EDIT_CUT, PageTarget::kCurrent, PageCommand::kCopy},
    {ID_EDIT_COPY, PageTarget::kCurrent, PageCommand::kCopy},
    {ID_EDIT_SELECT_ALL, PageTarget::kCurrent, PageCommand::kSelectAll},
    {ID_EDIT_FIND, PageTarget::kCurrent, PageCommand::kFind},
    {ID_VIEW_STOP, PageTarget::kCurrent, PageCommand::kStop},
    {ID_TAB_STOP, PageTarget::kContext, PageCommand::kStop},
    {ID_VIEW_REFRESH, PageTarget::kCurrent, PageCommand::kRefresh},
    {ID_TAB_REFRESH, PageTarget::kContext, PageCommand::kRefresh},
    {ID_VIEW_STOP_ALL, PageTarget::kAll, PageCommand::kStop},
    {ID_VIEW_REFRESH_ALL, PageTarget::kAll, PageCommand::kRefresh},
    {ID_VIEW_SOURCE, PageTarget::kCurrent, PageCommand::kViewSource},
    {IDC_BAR_VIEW_SOURCE, PageTarget::kCurrent, PageCommand::kViewSource},
    {ID_TAB_VIEW_SOURCE, PageTarget::kContext, PageCommand::kViewSource},
    {ID_GO_BACK, PageTarget::kCurrent, PageCommand::kBack},
    {ID_GO_FORWARD, PageTarget::kCurrent, PageCommand::kForward},
    {ID_GO_HOME, PageTarget::kCurrent, PageCommand::kHome},
    {IDC_BAR_HOME, PageTarget::kCurrent, PageCommand::kHome},
    {ID_GO_SEARCH, PageTarget::kCurrent, PageCommand::kSearch},
    {ID_TOOLS_INTERNET_OPTIONS, PageTarget::kCurrent, PageCommand::kInternetOptions},
};

CMainFrame::CMainFrame(bool menus_later)
    : menus_([this](int id) { OnCommand(id); }, [this](const std::string& p) { SetStatusText(p); }) {
  set_title(doc_.FrameCaption());
  set_default_size(1024, 720);
  Gdk::Geometry hints{};
  hints.min_width = 710;
  hints.min_height = 500;
  set_geometry_hints(*this, hints, Gdk::HINT_MIN_SIZE);

  CBrowserTabCtrl& strip = two_view_.strip();
  strip.signal_busy_report().connect(sigc::mem_fun(*this, &CMainFrame::OnBusyReport));
  strip.signal_address_report().connect(sigc::mem_fun(*this, &CMainFrame::OnAddressReport));
  strip.signal_progress_report().connect(sigc::mem_fun(*this, &CMainFrame::OnProgressReport));
  strip.signal_status_text().connect(sigc::mem_fun(*this, &CMainFrame::OnStatusTextReport));
  // Every page that finishes loading is a visit of the browsing history.
  // Its file opens on first use, which may be in an engine's event: what
  // went wrong is told from the main loop.
  history::OpenHistory([](const std::string& text) {
    Glib::signal_idle().connect_once([text] {
      platform::MessageBox(nullptr, text, "", platform::mb::kOk | platform::mb::kIconExclamation);
    });
  });
  strip.signal_page_visited().connect(sigc::ptr_fun(&history::RecordVisit));
  strip.signal_page_titled().connect(sigc::ptr_fun(&history::RecordTitle));
  // Pages take the zoom kept for their site as they load.
  platform::WebControl::SetZoomSource(&history::ZoomFor);
  // Commands from pages (Ctrl+N) arrive once the page's event has returned,
  // as a posted command would.
  strip.signal_command().connect([this](int id) {
    Glib::signal_idle().connect_once(sigc::track_obj([this, id] { OnCommand(id); }, *this));
  });

  // The start tab first. In the program its page waits for the engine,
  // which is made once the window is on the screen.
  two_view_.OnInitialUpdate();

  // The menus get the pictures of tool bar 165 and the shortcut names of
  // the accelerator table.
  BuildAccelerators();
  cool_menus_.AttachToFrame(*this, [this] { return &accelerators_; });
  cool_menus_.AddToolbarImages(IDR_MENU_IMAGES);
  menus_.SetMenuManager(&cool_menus_);
  BuildMenus(menus_later);
  layout_.pack_start(menu_bar_, false, false);
  BuildBars();
  layout_.pack_start(bands_, false, false);

  splitter_.CreateStatic(one_view_, 150, two_view_);
  layout_.pack_start(splitter_, true, true);
  one_view_.SetTabTarget(
      [this]() -> groups::GroupTabTarget* { return &GetTabView()->group_opener(); });
  one_view_.signal_group_renamed().connect(sigc::mem_fun(*this, &CMainFrame::OnGroupRenamed));
  one_view_.signal_group_deleted().connect(sigc::mem_fun(*this, &CMainFrame::OnGroupDeleted));
  one_view_.signal_group_imported().connect(sigc::mem_fun(*this, &CMainFrame::AppendGroupMenuItem));
  one_view_.signal_active_view().connect(
      [this](bool active) { SetActiveView(active ? &one_view_ : nullptr); });
  one_view_.SetIconSource(
      [](const std::string& address, std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done) {
        platform::LookUpSiteIcon(address, [done](GdkPixbuf* icon) {
          done(Glib::wrap(icon, true));
        });
      });
  one_view_.OnInitialUpdate();
  TrackActiveView();

  status_bar_.SetIndicators({"", kIndicatorPane1});
  layout_.pack_start(status_bar_, false, false);
  add(layout_);

  settings::CreateOptionKeys();
  // Pages mailed by a run that ended without removing them.
  platform::RemoveLeftoverMailFiles();
  show_all_children();
  ApplyStartupLayout();
  maximize();
}

CMainFrame::~CMainFrame() = default;

COpenAddressDlg& CMainFrame::open_address_dialog() {
  if (!open_address_) open_address_ = std::make_unique<COpenAddressDlg>();
  return *open_address_;
}

void CMainFrame::BuildBars() {
  tool_bar_.LoadToolBar(MainToolBar());
  close_bar_ = std::make_unique<CCloseBar>(AppDir());
  // The four bars send their commands to the same place, so a button does the same as the menu
  // item with its id.
  for (sigc::signal<void(int)>* source :
       {&tool_bar_.signal_command(), &address_bar_.signal_command(), &button_bar_.signal_command(),
        &close_bar_->signal_command()}) {
    source->connect([this](int id) { OnCommand(id); });
  }
  // A tool bar prompt covers the page's status text for a while; when it ends, ShowPageStatus puts
  // the kept text back.
  tool_bar_.signal_prompt().connect([this](const std::string& p) { SetStatusText(p); });
  tool_bar_.signal_prompt_end().connect(sigc::mem_fun(*this, &CMainFrame::ShowPageStatus));
  tool_bar_.set_hexpand(true);
  button_bar_.set_hexpand(true);
  address_bar_.set_hexpand(true);
  // The arguments are column, row, width and height in cells. The close bar stands at the left
  // over rows 0 and 1, beside the tool bar and the button bar, and the address bar fills row 2
  // across both columns.
  bands_.attach(*close_bar_, 0, 0, 1, 2);
  bands_.attach(tool_bar_, 1, 0, 1, 1);
  bands_.attach(button_bar_, 1, 1, 1, 1);
  bands_.attach(address_bar_, 0, 2, 2, 1);
}

void CMainFrame::BuildMenus(bool later) {
  // What the menus get once filled is given then, so that a later fill
  // costs the window nothing before it shows.
  menus_.signal_filled().connect(sigc::mem_fun(*this, &CMainFrame::OnMenusFilled));
  if (later) {
    menus_.FillBarLater(menu_bar_, MainMenu());
  } else {
    menus_.Fill(menu_bar_, MainMenu());
  }
  menus_.SetChecked(ID_VIEW_TOOLBAR, true);
  menus_.SetChecked(ID_VIEW_STATUS_BAR, true);
  // The tab menu belongs to the frame, so its commands come here.
  tab_menu_.attach_to_widget(*this);
  menus_.Fill(tab_menu_, TabMenu());
  two_view_.strip().SetContextMenu(&tab_menu_);
  // A group dragged from the tree onto the tab row opens as a click on it.
  two_view_.strip().signal_group_dropped().connect(
      [this](const std::string& name) { one_view_.OpenGroupAsClicked(name); });
  two_view_.session().signal_closed_changed().connect(
      sigc::mem_fun(*this, &CMainFrame::FillRecentClosedMenu));
  if (!later) OnMenusFilled();
}

void CMainFrame::OnMenusFilled() {
  // A separator at the end of the favorites menu and of the group menu;
  // favorites and groups follow them.
  for (int popup : {4, 5}) {
    if (Gtk::Menu* menu = menus_.Popup(menu_bar_, popup)) {
      auto* sep = Gtk::make_managed<Gtk::SeparatorMenuItem>();
      menu->append(*sep);
      sep->show();
    }
  }
  BuildFavoritesMenu();
  FillRecentClosedMenu();
  BuildGroupMenu();
}

void CMainFrame::FinishStart() {
  menus_.EnsureFilled();
  if (focus_page_later_) focus_page_later_ = !FocusStartPage();
}

void CMainFrame::FillRecentClosedMenu() {
  // Filled with the menus when they are not yet.
  if (!menus_.filled()) return;
  Gtk::MenuItem* reopen = menus_.Item(ID_FILE_REOPEN_TAB);
  auto* menu = reopen ? dynamic_cast<Gtk::Menu*>(reopen->get_parent()) : nullptr;
  if (!menu) return;
  for (Gtk::MenuItem* item : recent_closed_items_) delete item;
  recent_closed_items_.clear();
  const auto& closed = two_view_.session().closed();
  reopen->set_sensitive(!closed.empty());
  if (closed.empty()) return;
  auto* sep = new Gtk::SeparatorMenuItem();
  menu->append(*sep);
  sep->show();
  recent_closed_items_.push_back(sep);
  int id = ID_RECENT_CLOSED_FIRST;
  for (const session::ClosedTab& c : closed) {
    if (id > ID_RECENT_CLOSED_LAST) break;
    // Each closed tab by its title, else its address, shown as it is.
    Gtk::MenuItem* item =
        CMenuBuilder::MakeNameItem(c.tab.title.empty() ? c.tab.address : c.tab.title, id);
    item->set_tooltip_text(c.tab.address);
    item->signal_activate().connect([this, id] { OnCommand(id); });
    menu->append(*item);
    item->show();
    recent_closed_items_.push_back(item);
    ++id;
  }
}

// Tells the user when the folder cannot be had, so callers need only stop on an empty path. The
// message has no owner window because the constructor also comes through here.
std::string CMainFrame::FavoritesPath() {
  std::string path = favorites::FolderPath();
  if (path.empty()) {
    platform::MessageBox(nullptr, "SHGetSpecialFolderLocation :: failed", "",
                         platform::mb::kOk | platform::mb::kIconExclamation);
  }
  return path;
}

void CMainFrame::BuildFavoritesMenu() {
  std::string folder = FavoritesPath();
  Gtk::Menu* menu = menus_.Popup(menu_bar_, 4);
  if (folder.empty() || !menu) return;
  int next_id = ID_FAVORITES_FIRST;
  favorites::Menu read = favorites::ReadMenu(folder, next_id);
  // Only the address map is moved out of `read`; its entries are still needed for the fill that
  // follows. OnCommand later finds a favorite's address in this map by the id of its item.
  favorites_ = std::move(read.addresses);
  FillFavoritesMenu(*menu, read.entries, [this](int id) { OnCommand(id); });
  if (read.truncated) {
    // Both ends of the range are usable ids, hence the + 1: a range from 31024 to 41024 holds
    // 10001 ids.
    platform::MessageBox(nullptr,
                         platform::Compose(_("收藏夹中的链接超过 %1 个，其余的链接没有列在收藏菜单中。"),
                                           {std::to_string(ID_FAVORITES_LAST - ID_FAVORITES_FIRST + 1)}),
                         "", platform::mb::kOk | platform::mb::kIconInformation);
  }
}

void CMainFrame::BuildGroupMenu() {
  // The start-up fill takes the counter's value, then raises it.
  group_id_counter_ = ID_GROUP_FIRST;
  // Afterwards the counter stands one past the last id used. With three groups the ids are
  // ID_GROUP_FIRST to ID_GROUP_FIRST + 2 and the counter is at + 3; the next group raises it first
  // and gets + 4.
  for (const std::string& name : groups::ListGroups()) {
    AddGroupMenuItem(group_id_counter_, name);
    ++group_id_counter_;
  }
}

void CMainFrame::AppendGroupMenuItem(const std::string& name) {
  // Later additions raise the counter, then take it.
  ++group_id_counter_;
  AddGroupMenuItem(group_id_counter_, name);
}

// Adds one group to the menu and to group_menu_, which ties the id to the group's name and its
// item. An id past the range adds nothing, but has the user told once.
void CMainFrame::AddGroupMenuItem(int id, const std::string& name) {
  if (id > ID_GROUP_LAST) {
    // No item that would do nothing when chosen; the window may not be up
    // yet while the menu is first filled.
    if (!told_group_menu_full_) {
      // The flag is set only when the message is shown, so several such calls can be waiting after
      // a start with many groups. TellGroupMenuFull tests the flag again and lets one through.
      Glib::signal_idle().connect_once(sigc::mem_fun(*this, &CMainFrame::TellGroupMenuFull));
    }
    return;
  }
  Gtk::Menu* menu = menus_.Popup(menu_bar_, 5);
  if (!menu) return;
  // The name as it is: no mnemonic.
  Gtk::MenuItem* item = CMenuBuilder::MakeNameItem(name, id);
  // The handler holds the id and not the name, so it goes on working after the group is renamed.
  item->signal_activate().connect([this, id] { OnCommand(id); });
  menu->append(*item);
  item->show();
  group_menu_[id] = {name, item};
}

void CMainFrame::TellGroupMenuFull() {
  if (told_group_menu_full_) return;
  // Set before the box opens: a modal box runs the main loop, and the other waiting calls would
  // otherwise open boxes of their own.
  told_group_menu_full_ = true;
  platform::MessageBox(this,
                       _("分组菜单最多只能列出 500 个分组, 新的分组不会再加入菜单.\n"
                         "它们仍然列在分组栏中, 可以在那里打开."),
                       _("Vextramo 警告   "), platform::mb::kOk | platform::mb::kIconInformation);
}

// Searches by name, since the map is keyed by id. The id stays the same, and because OnCommand
// takes the name from the entry, the item opens the group under its new name. False means that no
// item had the old name, as for a group that found no room in the menu.
bool CMainFrame::OnGroupRenamed(const std::string& old_name, const std::string& new_name) {
  for (auto& [id, entry] : group_menu_) {
    if (entry.name != old_name) continue;
    entry.name = new_name;
    CMenuBuilder::SetNameItemText(*entry.item, new_name);
    return true;
  }
  return false;
}

bool CMainFrame::OnGroupDeleted(const std::string& name) {
  for (auto it = group_menu_.begin(); it != group_menu_.end(); ++it) {
    if (it->second.name != name) continue;
    // Deleting the item takes it out of the menu. Its id is not given out again, because the
    // counter only rises after the start.
    delete it->second.item;
    group_menu_.erase(it);
    return true;
  }
  return false;
}

void CMainFrame::TrackActiveView() {
  // A press anywhere in a pane makes it the active view, before the pane
  // itself handles the press.
  for (Gtk::Widget* pane :
       {static_cast<Gtk::Widget*>(&one_view_), static_cast<Gtk::Widget*>(&two_view_)}) {
    auto press = Gtk::GestureMultiPress::create(*pane);
    press->set_propagation_phase(Gtk::PHASE_CAPTURE);
    // Button 0 makes the gesture listen to every mouse button and not just the first.
    press->set_button(0);
    press->signal_pressed().connect([this, pane](int, double, double) { SetActiveView(pane); });
    // The widget does not own a gesture made for it; the reference kept here is what keeps it
    // alive.
    view_presses_.push_back(press);
  }
  // Neither pane is active at first, so the export button starts greyed.
  SetActiveView(nullptr);
}

// Records the active pane, or null for none, and lets the export button be pressed only while that
// is the group pane. OnGroupExport makes the same test for the ways to the command other than the
// button.
void CMainFrame::SetActiveView(Gtk::Widget* view) {
  active_view_ = view;
  if (Gtk::ToolButton* export_button = tool_bar_.Button(ID_GROUP_EXPORT)) {
    export_button->set_sensitive(view == &one_view_);
  }
}

void CMainFrame::BuildAccelerators() {
  accelerators_ = MainAccelerators();
  // The table has to be filled before the router is made from it. The router also gets OnCommand's
  // result, which is false for an id that nothing serves.
  keys_ = std::make_unique<CKeyRouter>(*this, accelerators_, [this](int id) { return OnCommand(id); });
}

void CMainFrame::ApplyStartupLayout() {
  // The group pane is hidden at start only when the setting says "0".
  if (settings::ReadOption(key::kVisible) == "0") {
    // The tab view is now the first shown column; the flag has to change along with this, because
    // GetTabView picks its column by it.
    splitter_.HideColumn(0);
    group_pane_shown_ = false;
  } else {
    group_pane_shown_ = true;
  }
  std::string address_bar = settings::ReadOption(key::kViewAddressBar);
  // An empty or unknown value counts as shown, as for the group pane.
  if (address_bar == "0") {
    address_bar_shown_ = false;
    menus_.SetChecked(ID_VIEW_ADDRESS_BAR, false);
    ApplyAddressBarLayout();
  } else {
    address_bar_shown_ = true;
    // Only a stored "1" marks the shown bar with a check.
    menus_.SetChecked(ID_VIEW_ADDRESS_BAR, address_bar == "1");
  }
}

// Both bars get the same flag, because the button bar has address controls of its own that serve
// while the address bar is hidden. OnAddressEnter and OnGoFocusAddress choose between the two by
// this flag.
void CMainFrame::ApplyAddressBarLayout() {
  address_bar_.set_visible(address_bar_shown_);
  button_bar_.ShowButtons(address_bar_shown_);
}

// The column number counts shown columns: the tab view is 1 beside the group pane and 0 when that
// is hidden. The cast gives null if the pane found there is not the tab view, so group_pane_shown_
// must agree with the splitter at every call.
CTwoView* CMainFrame::GetTabView() {
  return dynamic_cast<CTwoView*>(splitter_.GetPane(0, group_pane_shown_ ? 1 : 0));
}

void CMainFrame::SetStatusText(const std::string& text) { status_bar_.SetPaneText(0, text); }

void CMainFrame::OnStatusTextReport(const std::string& text) {
  // Kept so that ShowPageStatus can bring it back after a prompt has covered the pane.
  page_status_ = text;
  SetStatusText(text);
}

void CMainFrame::ShowPageStatus() { SetStatusText(page_status_.empty() ? _("完成") : page_status_); }

void CMainFrame::OnBusyReport(bool busy) {
  // The start tab can report before BuildBars has made the close bar.
  if (!close_bar_) return;
  if (busy) {
    close_bar_->StartAnimation();
  } else {
    close_bar_->StopAnimation();
  }
}

void CMainFrame::OnAddressReport(const std::string& address) {
  // Another tab's address always replaces the box's text; the current
  // page's own moves leave what the user is typing there alone.
  CTwoView* view = GetTabView();
  CTab* tab = view ? view->strip().model().current_tab() : nullptr;
  unsigned id = tab ? tab->id() : 0;
  if (id != reported_tab_) {
    reported_tab_ = id;
    address_bar_.SetAddressText(address);
    button_bar_.SetAddressText(address);
  } else {
    address_bar_.ShowPageAddress(address);
    button_bar_.ShowPageAddress(address);
  }
  ShowZoom();
}

// A direction of 0 goes back to 1.0; another one asks NextZoomStep for the level after the current
// one. The level is kept for the site and not for the tab, so all open tabs of the same site
// change together.
void CMainFrame::ZoomCurrent(int direction) {
  CBrowserTabCtrl& strip = GetTabView()->strip();
  CBrowserPageDlg* current = strip.current_page();
  platform::WebControl* control = current ? current->browser().control() : nullptr;
  // There may be no current page, or a page whose web control is not there yet; then nothing
  // changes.
  if (!control) return;
  const std::string site = history::ZoomSite(current->GetLocationURL());
  const double level =
      direction == 0 ? 1.0 : history::NextZoomStep(control->ZoomLevel(), direction);
  if (site.empty()) {
    // A page of no site (about:blank) is zoomed alone, and nothing is kept.
    control->SetZoomLevel(level);
  } else {
    // Stored before ShowZoom runs, because for a page with a site ShowZoom takes the level from
    // the store and not from the control.
    history::SetZoomFor(current->GetLocationURL(), level);
    // The current page is among these tabs, so it needs no call of its own.
    for (int i = 0; i < strip.tab_count(); ++i) {
      CBrowserPageDlg* page = strip.page(i);
      platform::WebControl* other = page ? page->browser().control() : nullptr;
      if (other && history::ZoomSite(page->GetLocationURL()) == site) other->SetZoomLevel(level);
    }
  }
  ShowZoom();
}

// Shows the level of the current page, or nothing at 1.0. The text goes to the progress bar once
// that exists, since the bar lies over the status pane. Without a page or control the level counts
// as 1.0.
void CMainFrame::ShowZoom() {
  CBrowserPageDlg* current = GetTabView() ? GetTabView()->strip().current_page() : nullptr;
  platform::WebControl* control = current ? current->browser().control() : nullptr;
  double level = 1.0;
  if (control) {
    // The site's level is what the page shows once it has loaded.
    const std::string address = current->GetLocationURL();
    level = history::ZoomSite(address).empty() ? control->ZoomLevel() : history::ZoomFor(address);
  }
  // Levels are fractions, so 1.0 is met with a tolerance: 1.004 shows nothing, 1.01 shows a text.
  const std::string text = std::abs(level - 1.0) < 0.005
                               ? std::string()
                               : platform::Compose(_("缩放 %1"), {history::ZoomText(level)});
  // Once the progress bar is over the pane, the level is its message, with
  // the bar right of it.
  if (progress_bar_.exists()) {
    progress_bar_.SetMessage(text);
  } else {
    status_bar_.SetPaneText(1, text.empty() ? std::string(kIndicatorPane1) : text);
  }
}

void CMainFrame::OnProgressReport(long position, long maximum) {
  // The progress bar is made by the first report and used again by the later ones.
  if (!progress_bar_.exists()) {
    // The pane's own text stays under the bar; the zoom is the bar's message.
    status_bar_.SetPaneText(1, kIndicatorPane1);
    progress_bar_.Create("", 100, 5000, true, 1);
    progress_bar_.SetStep(50);
    // Moves the level from the pane to the new bar, which has just been created without a message.
    ShowZoom();
  }
  // The range is set with each report, before the position, because the maximum can differ from
  // one report to the next.
  progress_bar_.SetRange(0, static_cast<int>(maximum), 50);
  progress_bar_.SetPos(static_cast<int>(position));
}

// Answers whether OnCommand would take the id, without running anything. It repeats OnCommand's
// ranges and tables, so a new range has to be added in both places; a new table row is found by
// both without further work.
bool CMainFrame::HasHandler(int id) const {
  // One test from the first favorite to the last group covers both ranges.
  if (id >= ID_FAVORITES_FIRST && id <= ID_GROUP_LAST) return true;
  if (id >= ID_GO_TAB_FIRST && id <= ID_GO_LAST_TAB) return true;
  if (id >= ID_TRANSLATE_FIRST && id <= ID_TRANSLATE_LAST) return true;
  if (id >= ID_RECENT_CLOSED_FIRST && id <= ID_RECENT_CLOSED_LAST) return true;
  if (HelpLinkOption(id)) return true;
  for (const CommandEntry& entry : kCommands) {
    if (entry.id == id) return true;
  }
  for (const StripCommandEntry& entry : kStripCommands) {
    if (entry.id == id) return true;
  }
  for (const PageCommandEntry& entry : kPageCommands) {
    if (entry.id == id) return true;
  }
  return false;
}

// Runs the command and returns whether the id is one the frame serves. An id inside a range counts
// as served even if nothing stands behind it, such as a group deleted since, so the caller does
// not look further. The ranges come first because their ids have no rows in the tables.
bool CMainFrame::OnCommand(int id) {
  CTwoView* view = GetTabView();
  if (id >= ID_FAVORITES_FIRST && id <= ID_FAVORITES_LAST) {
    if (auto it = favorites_.find(id); it != favorites_.end()) view->OpenTab("", it->second);
    return true;
  }
  if (id >= ID_TRANSLATE_FIRST && id <= ID_TRANSLATE_LAST) {
    // An empty request means there is nothing to translate, and no tab is opened.
    std::string request = TranslationRequest(view->GetCurrentAddress(), id);
    if (!request.empty()) view->OpenTab("", request);
    return true;
  }
  // Reopening changes the list of closed tabs, which makes FillRecentClosedMenu delete the item
  // whose handler led here. The idle call lets that handler return first.
  if (id >= ID_RECENT_CLOSED_FIRST && id <= ID_RECENT_CLOSED_LAST) {
    // The item's tab is opened again; the menu is filled anew without it.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, id] { GetTabView()->ReopenClosedTab(size_t(id - ID_RECENT_CLOSED_FIRST)); },
        *this));
    return true;
  }
  if (id >= ID_GROUP_FIRST && id <= ID_GROUP_LAST) {
    auto it = group_menu_.find(id);
    // The name is looked up at this moment, so a renamed group is opened by its present name.
    if (it != group_menu_.end()) view->OpenGroup(it->second.name, "");
    return true;
  }
  if (id >= ID_GO_TAB_FIRST && id <= ID_GO_LAST_TAB) {
    // SelectNumber counts from 1: the first id of the range gives 1, the fourth gives 4.
    view->strip().model().SelectNumber(id - ID_GO_TAB_FIRST + 1);
    return true;
  }
  // The help commands are known by having an option name; null means that the id is not one of
  // them.
  if (const char* option = HelpLinkOption(id)) {
    view->OpenTab("", HelpLink(option));
    return true;
  }
  // The three tables are searched from the top and the first row with the id wins, so a second row
  // for the same id would never run.
  for (const CommandEntry& entry : kCommands) {
    if (entry.id == id) {
      (this->*entry.handler)();
      return true;
    }
  }
  for (const StripCommandEntry& entry : kStripCommands) {
    if (entry.id == id) {
      (view->strip().*entry.operation)();
      return true;
    }
  }
  // The row says both what to do and to which pages; the strip works out the pages.
  for (const PageCommandEntry& entry : kPageCommands) {
    if (entry.id == id) {
      view->strip().Exec(entry.target, entry.command);
      return true;
    }
  }
  return false;
}

// The option chooses what a new tab holds: "0" a blank page, "1" the current address, "2" the home
// page. With another value no tab is opened.
void CMainFrame::OnFileNew() {
  std::string token = settings::ReadOption(key::kBrowserTabs);
  if (token == "0") {
    OnFileNewBlank();
  } else if (token == "1") {
    OnFileNewCurrent();
  } else if (token == "2") {
    OnFileNewHome();
  }
}

void CMainFrame::OnFileNewBlank() {
  address_bar_.SetAddressText("about:blank");
  GetTabView()->OpenTab("", "about:blank");
  // A blank tab waits for an address: the address box takes the keys, as
  // in other browsers (not over a page that has the whole screen).
  if (!full_screen_) OnGoFocusAddress();
}

void CMainFrame::OnFileNewHome() { GetTabView()->OpenHomeTab(); }

void CMainFrame::OnFileNewCurrent() {
  CTwoView* view = GetTabView();
  view->OpenTab("", view->GetCurrentAddress());
}

void CMainFrame::OnFileOpenAddress() {
  COpenAddressDlg& open_address = open_address_dialog();
  open_address.address.clear();
  for (;;) {
    if (open_address.DoModal(this) != platform::id::kOk) return;
    if (!platform::NormalizeTypedAddress(open_address.address).empty()) break;
    // Blanks alone are no address: the dialog asks again with an empty box.
    open_address.address.clear();
  }
  address_bar_.SetAddressText(open_address.address);
  GetTabView()->OpenTab("", open_address.address);
}

void CMainFrame::OnFileOpen() {
  // Opening a document means opening a local file as a page.
  Gtk::FileChooserDialog chooser(*this, _("打开"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("打开"), Gtk::RESPONSE_OK);
  chooser.set_default_response(Gtk::RESPONSE_OK);
  if (platform::RunModal(chooser) != Gtk::RESPONSE_OK) return;
  // The chooser gives a file URI and not a path, so it can be opened as an address like the
  // others.
  std::string uri = chooser.get_uri();
  if (!uri.empty()) GetTabView()->OpenTab("", uri);
}

void CMainFrame::OnFileCloseAll() {
  std::string token = settings::ReadOption(key::kConfirmCloseAll);
  // The tabs the user is asked about: an address handed over while the box
  // is up opens a tab that the answer does not close.
  std::vector<unsigned> asked = GetTabView()->strip().model().TabIds();
  if (token == "1") {
    if (platform::MessageBox(this, _("你想要关闭全部的浏览器窗口吗 ?"), "Confirmation",
                             platform::mb::kOkCancel | platform::mb::kIconQuestion) !=
        platform::id::kOk) {
      return;
    }
  } else if (token != "0") {
    return;
  }
  GetTabView()->strip().CloseTabsOf(asked);
}

void CMainFrame::OnFilePrintSetup() {
  auto setup =
      Gtk::run_page_setup_dialog(*this, Gtk::PageSetup::create(), Gtk::PrintSettings::create());
  (void)setup;
}

// The address is encoded because characters such as "&" have a meaning in a mailto link: in
// "?a=1&b=2" the "&" would end the subject and begin another field.
void CMainFrame::OnFileMailLink() {
  // The desktop's mail handler gets a message whose subject is the address.
  platform::LaunchDefaultHandler("mailto:?subject=" +
                                 platform::PercentEncode(GetTabView()->GetCurrentAddress()));
}

// The menu command takes the page in front, the tab menu the tab it was opened on, which need not
// be the same.
void CMainFrame::OnFavoritesAdd() { AddFavorite(GetTabView()->GetCurrentAddress()); }
void CMainFrame::OnTabAddFavorite() { AddFavorite(GetTabView()->GetContextAddress()); }

void CMainFrame::AddFavorite(const std::string& address) {
  // The menu is not rebuilt: the new favorite shows from the next start.
  std::string folder = FavoritesPath();
  if (folder.empty()) return;
  CAddFavoriteDlg dialog(folder, address);
  dialog.DoModal(this);
}

void CMainFrame::OnFavoritesOrganize() {
  std::string folder = FavoritesPath();
  if (folder.empty()) return;
  COrganizeFavoritesDlg dialog(folder);
  dialog.DoModal(this);
}

// Leaves by the same way as the window's close button, so the same setting decides whether the
// user is asked.
void CMainFrame::OnAppExit() { OnClose(); }
void CMainFrame::OnEditPaste() {}

void CMainFrame::OnAppAbout() {
  // The picture has words on it: a translation names a picture of its own,
  // and the original stands in while that one is missing.
  std::string picture = platform::FindDataFile(AppDir(), _("vextramoabout.gif"));
  std::error_code ec;
  // The form with an error code does not throw; a path that cannot be checked counts as missing
  // and leads to the untranslated picture.
  if (!std::filesystem::exists(picture, ec)) {
    picture = platform::FindDataFile(AppDir(), "vextramoabout.gif");
  }
  CAboutDlg about(picture, this);
  platform::RunModal(about);
}

void CMainFrame::OnViewGroupPane() {
  if (group_pane_shown_) {
    splitter_.HideColumn(0);
    group_pane_shown_ = false;
    // A hidden pane cannot stay the active view. The flag is already changed here, so GetTabView
    // looks in the column where the tabs now are.
    if (active_view_ == &one_view_) SetActiveView(GetTabView());
  } else {
    splitter_.ShowColumn();
    group_pane_shown_ = true;
  }
}

// Switches the address bar and stores the new state when the store holds "0" or "1". With another
// value only the window changes and nothing is written. The write comes first, so that a failure
// leaves bar, check and flag as they were.
void CMainFrame::OnViewAddressBar() {
  std::string token = settings::ReadOption(key::kViewAddressBar);
  if (token == "0" || token == "1") {
    std::string next = token == "0" ? "1" : "0";
    if (long e = settings::WriteOption(key::kViewAddressBar, {"0", "1"}, next, next)) {
      // The bar stays as the store still says.
      platform::ShowStoreFailure(this, _("地址栏的显示设置没有保存, 地址栏保持原样。"), e);
      return;
    }
    // A stored "1" counts as shown, whatever the flag says, so the flip that follows hides the
    // bar. With "0" stored the flag is flipped as it stands: after a start with "0" it is false
    // and becomes true.
    if (token == "1") address_bar_shown_ = true;
  }
  address_bar_shown_ = !address_bar_shown_;
  menus_.SetChecked(ID_VIEW_ADDRESS_BAR, address_bar_shown_);
  ApplyAddressBarLayout();
}

// Changes the bar for this run only; no option is written. The check follows the bar's real state.
void CMainFrame::OnViewToolBar() {
  tool_bar_.set_visible(!tool_bar_.get_visible());
  menus_.SetChecked(ID_VIEW_TOOLBAR, tool_bar_.get_visible());
}

void CMainFrame::OnViewStatusBar() {
  status_bar_.set_visible(!status_bar_.get_visible());
  menus_.SetChecked(ID_VIEW_STATUS_BAR, status_bar_.get_visible());
}

void CMainFrame::OnNextPane() {
  // With two panes, next and previous are the same: the other one.
  Gtk::Widget* focus = get_focus();
  // The focus can be on the group pane itself or on a widget at any depth in it; both count as
  // being there.
  bool in_tree = focus && (focus == &one_view_ || focus->is_ancestor(one_view_));
  // With the group pane hidden there is no other pane to go to, so the focus goes to the tabs.
  if (in_tree || !group_pane_shown_) {
    GetTabView()->child_focus(Gtk::DIR_TAB_FORWARD);
    SetActiveView(GetTabView());
  } else {
    one_view_.tree().grab_focus();
    SetActiveView(&one_view_);
  }
}

void CMainFrame::OnToolsOptions() {
  if (!options_) {
    options_ = std::make_unique<COptionsDlg>();
    options_->signal_show_go_button().connect(
        [this](bool show) { address_bar_.ShowGoButton(show); });
  }
  options_->DoModal(this);
  // The memory watch follows its setting as the dialog left it.
  GetTabView()->strip().WatchMemory();
}

void CMainFrame::OnGroupSaveTabs() {
  // The counter moves on even when the dialog is cancelled.
  ++group_id_counter_;
  std::string name = one_view_.ChooseGroupForSave();
  if (name.empty()) return;
  CTwoView* view = GetTabView();
  // An existing group keeps its menu item and its items become the open
  // tabs; a new one gets its tree and menu items once the store holds it.
  bool exists = groups::GroupExists(name);
  long e = exists ? view->strip().ReplaceGroupWithTabs(name) : view->strip().SaveTabsToGroup(name);
  if (e) {
    platform::ShowStoreFailure(this, platform::Compose(_("打开的标签没有保存为分组“%1”。"), {name}), e);
    return;
  }
  if (!exists) {
    one_view_.ShowNewGroup(name);
    AddGroupMenuItem(group_id_counter_, name);
  } else {
    one_view_.RefreshGroup(name);
    one_view_.OfferUndo(platform::Compose(_("已用打开的标签替换分组: %1"), {name}));
  }
}

void CMainFrame::OnGroupFind() {
  // The search box is in the group pane, which has to be on the screen before the box can take the
  // focus.
  if (!group_pane_shown_) OnViewGroupPane();
  one_view_.FocusSearch();
}

void CMainFrame::OnGroupRecentlyDeleted() { one_view_.ShowRecentlyDeleted(); }

void CMainFrame::OnGroupAddCurrent() {
  std::string name = one_view_.ChooseGroupForAdd();
  if (name.empty()) return;
  // The tree is refreshed only once the tab is stored; an error leaves it as it was.
  if (long e = GetTabView()->strip().AddCurrentTabToGroup(name)) {
    platform::ShowStoreFailure(this, platform::Compose(_("当前标签没有添加到分组“%1”。"), {name}), e);
    return;
  }
  one_view_.RefreshGroup(name);
}

void CMainFrame::OnGroupOrganize() { one_view_.OrganizeGroups(); }
void CMainFrame::OnGroupImport() { one_view_.ImportGroupFile(); }

void CMainFrame::OnGroupImportBookmarks() { one_view_.ImportBookmarkFile(); }

void CMainFrame::OnGroupExportAllBookmarks() { one_view_.ExportAllBookmarks(); }

void CMainFrame::OnToolsImportBrowsers() { one_view_.ImportFromBrowsers(); }

// Closing the downloads window only hides it; the downloads go on and can
// be watched and cancelled here again.
void CMainFrame::OnToolsDownloads() { platform::ShowDownloadsWindow(); }

void CMainFrame::OnGroupExport() {
  // The command can come from the menu or a key while the tool bar button is greyed, so the active
  // view is tested here too.
  if (active_view_ == &one_view_) one_view_.ExportGroupFile();
}

void CMainFrame::OnAddressEnter() {
  // A chosen list entry counts before what is typed.
  const CAddressControls& box =
      address_bar_shown_ ? address_bar_.controls() : button_bar_.address_controls();
  // With an empty selection the typed text is used.
  std::string text = box.GetSelectedText();
  if (text.empty()) text = box.GetEditText();
  OpenAddressFromBar(text, true);
}

// The Go button belongs to the address bar, so its box is read directly and the typed text is
// taken without a look at the list.
void CMainFrame::OnAddressGo() { OpenAddressFromBar(address_bar_.controls().GetEditText(), false); }

void CMainFrame::OpenAddressFromBar(const std::string& text, bool enter) {
  // Blanks alone count as an empty address, which does nothing.
  if (platform::NormalizeTypedAddress(text).empty()) return;
  std::string token = settings::ReadOption(key::kOpenUrl);
  CTwoView* view = GetTabView();
  if (token != "0" && token != "1") return;
  // What the user typed and opened joins the typed-address list.
  history::NoteTypedAddress(platform::NormalizeTypedAddress(text));
  if (token == "0") {
    view->strip().NavigateCurrentTab(text);
  } else if (!enter || view->strip().OpenInBlankTab(text) == -1) {
    view->OpenTab("", text);
  }
}

void CMainFrame::OnGoHistory() {
  // The window is made once and shown again later, so its open signal has one handler, which puts
  // a chosen address into a new tab.
  if (!history_window_) {
    history_window_ = std::make_unique<CHistoryWindow>(history::Installed());
    history_window_->signal_open().connect(
        [this](const std::string& address) { GetTabView()->OpenTab("", address); });
  }
  history_window_->Present(this);
}

void CMainFrame::on_show() {
  // Showing puts the focus on the first widget that takes it, a tool bar
  // button, when nothing has it yet. The window opens with the keys in the
  // current page instead; a page still waiting for the engine takes them
  // once the start is finished. A box or the tree that has them keeps them.
  CFrameWnd::on_show();
  if (shown_once_) return;
  shown_once_ = true;
  focus_page_later_ = !FocusStartPage();
}

bool CMainFrame::FocusStartPage() {
  Gtk::Widget* focus = get_focus();
  if (focus && !dynamic_cast<Gtk::Button*>(focus)) return true;
  CTwoView* view = GetTabView();
  return view && view->strip().FocusCurrentPage();
}

void CMainFrame::OnGoFocusAddress() {
  // The address bar's box, or the button bar's while the bar is hidden.
  CAddressControls& controls =
      address_bar_shown_ ? address_bar_.controls() : button_bar_.address_controls();
  // Full screen hides the bands that hold both address boxes, and a hidden box cannot take the
  // focus, so the bars are brought back first.
  if (full_screen_) OnViewFullScreen();
  Gtk::Entry* entry = controls.address_box().get_entry();
  if (!entry) return;
  entry->grab_focus();
  // An end of -1 stands for the end of the text, so all of it is selected and typing replaces it.
  entry->select_region(0, -1);
}

void CMainFrame::OnViewFullScreen() {
  // The page takes the screen: the menu bar, the bars and the status bar
  // go, the tabs stay; the same key brings everything back.
  full_screen_ = !full_screen_;
  // Noted only on the way in, before the bar is hidden. On the way out it is shown again only if
  // it was visible then, so a status bar the user had switched off stays off.
  if (full_screen_) status_bar_before_full_screen_ = status_bar_.get_visible();
  menu_bar_.set_visible(!full_screen_);
  bands_.set_visible(!full_screen_);
  status_bar_.set_visible(!full_screen_ && status_bar_before_full_screen_);
  menus_.SetChecked(ID_VIEW_FULL_SCREEN, full_screen_);
  if (full_screen_) {
    fullscreen();
  } else {
    unfullscreen();
  }
}
// Index 0 is the first closed tab, the same one that heads the list in the menu.
void CMainFrame::OnFileReopenTab() { GetTabView()->ReopenClosedTab(0); }

void CMainFrame::OnHandOff() {
  std::string address = CSingleInstance::ReadHandOffAddress();
  CTwoView* view = GetTabView();
  if (view && view->strip().model().full()) {
    // The later start waits for this call to return, not for the user to
    // read the limit message: the message comes once it has its answer,
    // one for addresses that arrive together.
    if (!limit_pending_) {
      limit_pending_ = true;
      Glib::signal_idle().connect_once(sigc::track_obj(
          [this] {
            limit_pending_ = false;
            if (CTwoView* shown = GetTabView()) shown->strip().TellLimit();
          },
          *this));
    }
  } else if (view) {
    view->OpenTab("", address);
  }
  CSingleInstance::WriteHandOffAddress("");
}

bool CMainFrame::on_delete_event(GdkEventAny*) {
  OnClose();
  return true;  // the window goes only through OnClose
}

void CMainFrame::OnClose() {
  std::string token = settings::ReadOption(key::kConfirmShutdown);
  if (token == "1") {
    if (platform::MessageBox(this, _("您真的想退出 Vextramo 吗?    "), _("Vextramo 关闭选项    "),
                             platform::mb::kOkCancel | platform::mb::kIconQuestion) !=
        platform::id::kOk) {
      return;
    }
  } else if (token != "0") {
    return;  // no valid setting: the window stays open
  }
  CloseForGood();
}

void CMainFrame::EndAtOnce() { CloseForGood(); }

void CMainFrame::CloseForGood() {
  if (CTwoView* view = GetTabView()) {
    // The session is kept as it is now; the tabs closing with the window
    // are none of it.
    view->EndSession();
    view->strip().CloseAllTabs();
  }
  hide();
  signal_closed().emit();
}
