// The program's one top-level window: the menu bar, the tool bar, the close
// bar, the button bar and the address bar above the split client area (the
// group tree on the left, the tab view on the right), and the status bar with
// its progress bar. Every command arrives at OnCommand as an id; commands
// that act on pages reach them through the tab view, and the pages' reports
// arrive through the tab strip.
#pragma once

#include <gtkmm.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameWnd.h"
#include "app/MorlentDoc.h"
#include "app/PaneSplitter.h"
#include "app/TwoView.h"
#include "bars/AddressBar.h"
#include "bars/ButtonBar.h"
#include "bars/CloseBar.h"
#include "chrome/CoolMenuManager.h"
#include "chrome/FrameToolBar.h"
#include "chrome/OpenAddressDlg.h"
#include "chrome/ProgressBar.h"
#include "chrome/StatusBar.h"
#include "chrome/KeyRouter.h"
#include "frame/MenuBuilder.h"
#include "groups/OneView.h"

class CHistoryWindow;
class COptionsDlg;

class CMainFrame : public CFrameWnd {
 public:
  // With `menus_later` the menus of the menu bar are filled by FinishStart
  // (or when the user first comes to the bar), so the window shows sooner.
  explicit CMainFrame(bool menus_later = false);
  ~CMainFrame() override;

  // The tab view: column 1 while the group pane is shown, column 0 while it
  // is hidden.
  CTwoView* GetTabView();
  // Shows the text in status pane 0 at once.
  void SetStatusText(const std::string& text);
  std::string status_text() const { return status_bar_.GetPaneText(0); }

  // Runs a command id as a menu, tool bar button, bar button or accelerator
  // would. Returns false when no handler serves the id.
  bool OnCommand(int id);
  // Whether a handler serves the id (the table, the dynamic ranges, or an id
  // that is served by design with no effect).
  bool HasHandler(int id) const;

  void OnHandOff() override;
  void FinishStart() override;
  // Reports of the current page, through the tab strip.
  void OnBusyReport(bool busy);
  void OnAddressReport(const std::string& address);
  void OnProgressReport(long position, long maximum);
  // The current page's status text; the status bar goes back to it when a
  // tool bar button's prompt ends.
  void OnStatusTextReport(const std::string& text);

  // The group menu. A group added while the program runs gets the next id;
  // the tree pane's reports rename or remove the first item of a name and
  // answer whether one was found.
  void AppendGroupMenuItem(const std::string& name);
  bool OnGroupRenamed(const std::string& old_name, const std::string& new_name);
  bool OnGroupDeleted(const std::string& name);
  struct GroupMenuEntry {
    std::string name;
    Gtk::MenuItem* item;
  };
  // Group command id to its menu entry, in id order.
  const std::map<int, GroupMenuEntry>& group_menu_entries() const { return group_menu_; }
  int group_id_counter() const { return group_id_counter_; }
  // The pane last clicked into (the group tree or the tab view), or null;
  // the tool bar's export works only while it is the group tree.
  Gtk::Widget* active_view() const { return active_view_; }
  void SetActiveView(Gtk::Widget* view);

  bool group_pane_shown() const { return group_pane_shown_; }
  bool full_screen() const { return full_screen_; }
  bool address_bar_shown() const { return address_bar_shown_; }
  CPaneSplitter& splitter() { return splitter_; }
  COneView& group_tree() { return one_view_; }
  Gtk::MenuBar& menu_bar() { return menu_bar_; }
  CMenuBuilder& menus() { return menus_; }
  Gtk::Menu& tab_menu() { return tab_menu_; }
  CFrameToolBar& tool_bar() { return tool_bar_; }
  CAddressBar& address_bar() { return address_bar_; }
  CButtonBar& button_bar() { return button_bar_; }
  CCloseBar& close_bar() { return *close_bar_; }
  // Made when first opened.
  COpenAddressDlg& open_address_dialog();
  CStatusBar& status_bar() { return status_bar_; }
  CProgressBar& progress_bar() { return progress_bar_; }
  // Made at its first opening; null before.
  CHistoryWindow* history_window() { return history_window_.get(); }
  // The items of the recently closed tabs, newest first.
  const std::vector<Gtk::MenuItem*>& recent_closed_items() const { return recent_closed_items_; }
  // The address of each favorites menu id, as read at start.
  const std::map<int, std::string>& favorites() const { return favorites_; }

 protected:
  bool on_delete_event(GdkEventAny* event) override;
  void on_show() override;
  // Puts the keys in the current page unless a box or the tree has them;
  // false when the page cannot take them yet.
  bool FocusStartPage();

 private:
  struct CommandEntry {
    int id;
    void (CMainFrame::*handler)();
  };
  struct StripCommandEntry {
    int id;
    void (CBrowserTabCtrl::*operation)();
  };
  struct PageCommandEntry {
    int id;
    CBrowserTabCtrl::PageTarget target;
    platform::PageCommand command;
  };
  static const CommandEntry kCommands[];
  static const StripCommandEntry kStripCommands[];
  static const PageCommandEntry kPageCommands[];

  void BuildBars();
  // The menu bar's menus are filled now, or with `later` by FinishStart.
  void BuildMenus(bool later);
  void BuildAccelerators();
  void ApplyStartupLayout();
  void BuildGroupMenu();
  // Puts an item for a group at the end of the group menu, unless the id is
  // past the group range: then the user is told, once, that the menu is
  // full (the tree still lists the group).
  void AddGroupMenuItem(int id, const std::string& name);
  void TellGroupMenuFull();
  void TrackActiveView();
  void ApplyAddressBarLayout();
  // The page's last status text, or "完成" when it gave none.
  void ShowPageStatus();
  // Closes the window when the shutdown setting allows it.
  void OnClose();
  void EndAtOnce() override;
  // Ends the session and closes the window for good.
  void CloseForGood();

  // Command handlers.
  void OnFileNew();
  void OnFileNewBlank();
  void OnFileNewHome();
  void OnFileNewCurrent();
  void OnFileOpenAddress();
  void OnFileOpen();
  void OnFileCloseAll();
  void OnFilePrintSetup();
  void OnFileMailLink();
  void OnAppExit();
  void OnAppAbout();
  void OnEditPaste();
  void OnViewGroupPane();
  void OnViewAddressBar();
  void OnViewToolBar();
  void OnViewStatusBar();
  void OnNextPane();
  void OnToolsOptions();
  void OnGroupSaveTabs();
  void OnGroupAddCurrent();
  void OnGroupOrganize();
  void OnGroupImport();
  void OnGroupExport();
  void OnGroupImportBookmarks();
  void OnGroupExportAllBookmarks();
  void OnToolsImportBrowsers();
  void OnToolsDownloads();
  void OnGroupFind();
  void OnGroupRecentlyDeleted();
  void OnAddressEnter();
  void OnAddressGo();
  void OpenAddressFromBar(const std::string& text, bool enter);
  void OnFavoritesAdd();
  void OnTabAddFavorite();
  void OnFavoritesOrganize();
  void OnGoHistory();
  void OnGoFocusAddress();
  void OnViewFullScreen();
  void OnViewZoomIn() { ZoomCurrent(1); }
  void OnViewZoomOut() { ZoomCurrent(-1); }
  void OnViewZoomReset() { ZoomCurrent(0); }
  // Zooms the current page a step in (1) or out (-1), or back to its
  // actual size (0); the level is kept for the page's site and given to
  // every tab of that site.
  void ZoomCurrent(int direction);
  // Status pane 1 shows the current page's zoom while it is not 100 %.
  void ShowZoom();
  void OnFileReopenTab();
  // Lists the closed tabs in their submenu of 文件 again.
  void FillRecentClosedMenu();
  // What the menu bar's menus get once they are filled: the favorites, the
  // groups, the closed tabs.
  void OnMenusFilled();

  // The Favorites folder; "" (after saying so) when it cannot be had.
  std::string FavoritesPath();
  void BuildFavoritesMenu();
  void AddFavorite(const std::string& address);

  CMorlentDoc doc_;
  // Outlives the menus it serves.
  CCoolMenuManager cool_menus_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL};
  Gtk::MenuBar menu_bar_;
  CMenuBuilder menus_;
  // The accelerator table as bound, which the menus show and the key
  // router follows.
  std::vector<res::Accelerator> accelerators_;
  std::unique_ptr<CKeyRouter> keys_;
  // Menu 148, opened by the right button over the tab row.
  Gtk::Menu tab_menu_;
  // The bands: the close bar left of the tool bar row and the button bar
  // row, the address bar in its own row below.
  Gtk::Grid bands_;
  CFrameToolBar tool_bar_;
  CAddressBar address_bar_;
  // The tab whose address the boxes were last given.
  unsigned reported_tab_ = 0;
  CButtonBar button_bar_;
  std::unique_ptr<CCloseBar> close_bar_;
  CPaneSplitter splitter_;
  COneView one_view_;
  CTwoView two_view_;
  CStatusBar status_bar_;
  CProgressBar progress_bar_{&status_bar_};
  std::unique_ptr<COpenAddressDlg> open_address_;
  // Made at its first opening and kept for the run.
  std::unique_ptr<COptionsDlg> options_;
  std::unique_ptr<CHistoryWindow> history_window_;
  bool group_pane_shown_ = true;
  bool full_screen_ = false;
  bool shown_once_ = false;  // the first show has placed the keyboard focus
  bool focus_page_later_ = false;  // the start page could not take the focus yet
  // A tab limit message for a later start's address is waiting to be shown.
  bool limit_pending_ = false;
  bool status_bar_before_full_screen_ = true;
  bool address_bar_shown_ = true;
  std::map<int, std::string> favorites_;
  std::string page_status_;
  int group_id_counter_ = 0;
  std::map<int, GroupMenuEntry> group_menu_;
  bool told_group_menu_full_ = false;
  Gtk::Widget* active_view_ = nullptr;
  std::vector<Glib::RefPtr<Gtk::GestureMultiPress>> view_presses_;
  std::vector<Gtk::MenuItem*> recent_closed_items_;
};
