// The browser tab strip: the tabs along the bottom of the tab view, each
// with the page it shows once it has loaded. The rules (where tabs go, which
// is current after a close, the limit, blank-tab reuse, captions) are the
// tab model's; the strip gives the model its pages, draws what the model
// says, shows the limit message, hands the pages' reports upward, and turns
// clicks and the right button into the model's operations. Each tab shows
// whether its page loads and whether the pointer is over it; the right
// button opens the tab menu, which the main frame owns, on the tab under
// the pointer. A tab dragged out of the row carries its page (to the group
// tree); a group dropped on the tab row is handed up to be opened.
#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/I18n.h"
#include "platform/MemoryPressure.h"
#include "platform/webcontrol/PageCommand.h"
#include "tabs/BrowserPageDlg.h"
#include "tabs/BrowserTabLabel.h"
#include "tabs/core/Session.h"
#include "tabs/core/TabStripModel.h"

class CBrowserTabCtrl : public Gtk::Notebook {
 public:
  CBrowserTabCtrl();
  ~CBrowserTabCtrl() override;

  // The command-line address, opened by every start tab of the process.
  static void SetCommandLineAddress(const std::string& address);
  static const std::string& CommandLineAddress();
  // The product's own site, opened when the start-up setting says "0".
  static const char* ProductSite();
  // The text of the limit message.
  static constexpr const char* kLimitMessage = N_("你已经超过了列表界限了         .");
  static constexpr const char* kLimitCaption = N_("Vextramo 警告   ");

  void ResetTabs();
  // Inserts a tab right of the current one; returns its index, or 0 when the
  // strip is full (the user is told). A tab added without `select` waits
  // unloaded until it is first shown, unless the setting says to load
  // every tab at once.
  int AddTab(const std::string& caption, const std::string& address, bool select);
  // Navigates the first tab that shows "about:blank" to the address and
  // makes it current; -1 when there is none.
  int OpenInBlankTab(const std::string& address);
  // The page that receives a window a page asked for: a blank tab when there
  // is one, else a new tab in the background; null at the tab limit.
  CBrowserPageDlg* OpenNewWindowTab();
  void NavigateCurrentTab(const std::string& address);
  void CloseCurrentTab() { model_.CloseCurrent(); }
  void CloseContextTab() { model_.CloseContext(); }
  void CloseAllTabs() { model_.CloseAll(); }
  void CloseTabsOf(const std::vector<unsigned>& ids) { model_.CloseTabsOf(ids); }
  void CloseAllButCurrentTab() { model_.CloseAllButCurrent(); }
  void CloseAllButContextTab() { model_.CloseAllButContext(); }
  void CloseFirstTab() { model_.CloseFirst(); }
  void KeepOnlyTab(int index) { model_.KeepOnly(index); }
  void SelectNextTab() { model_.SelectNext(); }
  void SelectPreviousTab() { model_.SelectPrevious(); }

  // The pages a page command acts on.
  enum class PageTarget { kCurrent, kContext, kAll };
  // Carries out a page command on the current page, the context tab's page
  // or every page in tab order. A tab that has not loaded has no page: a
  // refresh loads it, view source loads it and shows the source once it
  // has loaded, any other command passes it by.
  void Exec(PageTarget target, platform::PageCommand command);
  // Loads every tab that has not loaded yet, in the background.
  void LoadAll();

  // Tab groups (BrowserTabCtrlGroups.cpp): every tab's address saved into a
  // group as items "0", "1", ...; the group replaced by the tabs; the
  // current tab's address added to a group. Each answers the store's first
  // failure (0 when the change was stored).
  long SaveTabsToGroup(const std::string& name);
  long ReplaceGroupWithTabs(const std::string& name);
  long AddCurrentTabToGroup(const std::string& name);

  // The tabs of a former session, after the open ones: unloaded but for the
  // one that becomes current (unless the setting loads every tab). With
  // `replace_start_tab`, a start tab that is the only tab and still shows
  // what it opened with gives them its place, and `on_discard` hears its id
  // first. Tabs past the limit are left out.
  // Whether the strip holds only its start tab, still as it was opened.
  bool OnlyStartTab() const;
  void RestoreTabs(const session::Saved& saved, bool replace_start_tab,
                   const std::function<void(unsigned)>& on_discard = {});
  // Opens a closed tab again, current, at its old place (or the end), with
  // its back and forward list. Returns its index, or -1 at the limit (the
  // user is told).
  int ReopenTab(const session::ClosedTab& closed);

  // Tells the user that the tab limit has been reached, with `not_opened`
  // of a group's pages or of the former session's tabs left out (0: a
  // single tab).
  enum class Omitted { kGroupPages, kSessionTabs };
  void TellLimit(int not_opened = 0, Omitted what = Omitted::kGroupPages);
  // Whether tabs opened in the background wait until first shown (the
  // setting, read anew each time).
  static bool LoadsWhenShown();

  // How long a tab must have been hidden before a memory warning unloads it.
  static constexpr std::chrono::minutes kUnloadAfterHidden{30};
  // Listens to the system's memory warnings while the setting says to
  // unload long-hidden tabs, and not at all while it does not; the setting
  // is read at each call (when the tabs start, after the options dialog).
  // `monitor` stands in for the system's monitor.
  void WatchMemory(GMemoryMonitor* monitor = nullptr);
  bool watching_memory() const { return memory_ != nullptr; }

  CTabStripModel& model() { return model_; }
  const CTabStripModel& model() const { return model_; }
  // Gives the keyboard focus to the current page; false when it cannot take
  // it (no page, or nothing in it that takes the focus yet).
  bool FocusCurrentPage();

  int tab_count() const { return model_.count(); }
  int current_tab() const { return model_.current(); }
  int context_index() const { return model_.context(); }
  // The page of tab `index`; null for a tab that has not loaded.
  CBrowserPageDlg* page(int index) const;
  CBrowserPageDlg* current_page() const { return page(model_.current()); }
  CBrowserPageDlg* context_page() const {
    return model_.context_is_tab() ? page(model_.context()) : nullptr;
  }
  // The address tab `index` shows, loaded or not.
  std::string tab_address(int index) const;
  // The title tab `index` shows, loaded or not ("" before it has one).
  std::string tab_title(int index) const;
  std::string caption(int index) const;
  // Sets the context tab from a point in the strip, as the right button does:
  // the tab whose horizontal extent holds the point, or the tab count when
  // there is none.
  void SetContextFromPoint(int x, int y);
  // The tab whose rectangle holds a point of the strip, or -1.
  int TabAt(int x, int y) const;
  // The rectangle of tab `index` in strip coordinates; empty while the tab
  // has no place on screen.
  Gdk::Rectangle TabRect(int index) const;
  CBrowserTabLabel* TabLabel(int index) const;
  // The tab drawn in the hover colour, -1 when none.
  int hover_tab() const { return hover_; }
  // Whether the one-second busy report runs (only while a page loads).
  bool busy_timer_running() const { return busy_timer_.connected(); }

  // The menu the right button opens over the tab row; it belongs to the
  // main frame, which receives its commands.
  void SetContextMenu(Gtk::Menu* menu) { context_menu_ = menu; }

  // Reports for the main frame.
  sigc::signal<void(const std::string&)>& signal_address_report() { return address_report_; }
  sigc::signal<void(long, long)>& signal_progress_report() { return progress_report_; }
  sigc::signal<void(bool)>& signal_busy_report() { return busy_report_; }
  sigc::signal<void(const std::string&)>& signal_status_text() { return status_text_; }
  sigc::signal<void(int)>& signal_command() { return command_; }
  // A page of any tab finished loading its top document (address, title),
  // or named itself later (the engine may tell the title after the load).
  sigc::signal<void(const std::string&, const std::string&)>& signal_page_visited() {
    return page_visited_;
  }
  sigc::signal<void(const std::string&, const std::string&)>& signal_page_titled() {
    return page_titled_;
  }
  // A group (by name) was dropped on the tab row.
  sigc::signal<void(const std::string&)>& signal_group_dropped() { return group_dropped_; }
  // Whether the tab row is drawn as the place where a dragged group goes.
  bool drop_highlighted() const { return drop_highlight_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  // A tab dragged out of the row (BrowserTabCtrlDrag.cpp).
  void on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) override;
  void on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context, Gtk::SelectionData& data,
                        guint info, guint time) override;
  void on_drag_end(const Glib::RefPtr<Gdk::DragContext>& context) override;

  // A group dragged onto the row.
  bool on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                      guint time) override;
  void on_drag_leave(const Glib::RefPtr<Gdk::DragContext>& context, guint time) override;
  bool on_drag_drop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                    guint time) override;
  void on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                             const Gtk::SelectionData& data, guint info, guint time) override;

 private:
  // The widgets of one tab: the pane the notebook shows (the tab's page
  // once it has loaded) and the tab's face.
  struct Face {
    std::unique_ptr<Gtk::Box> pane;
    CBrowserTabLabel* label;  // the notebook's
  };

  // The model's page factory.
  std::unique_ptr<CTabPage> MakePage(CTab& tab, CTabStripModel::LoadReason reason);
  void BindPage(CBrowserPageDlg& page, unsigned id);
  // What the model tells.
  void OnTabInserted(int index);
  void OnTabRemoved(int index, CTab& tab);
  void OnTabMoved(int from, int to);
  void OnTabLoaded(int index);
  void OnTabUnloaded(int index);
  void OnCurrentChanged(int index);
  // The start tab, whenever the strip has lost its last tab.
  void StartOver();
  // Whether the keyboard focus is lost or in a page other than the current
  // one, as it is after that page was closed or hidden.
  bool FocusLeftInPages();
  void OnSwitchPage(Gtk::Widget* page, guint index);
  CBrowserPageDlg* OnWindowTarget(CBrowserPageDlg& opener);
  // Closes the tab with `id` after the current event has returned (a
  // script's window.close()).
  void PostClose(unsigned id);
  void OnPageActivity();
  bool OnBusyTimer();
  // Memory runs short: tabs hidden long enough go unloaded, keeping their
  // place, caption and back and forward list.
  void OnMemoryWarning();
  // A point of an event on `window` in strip coordinates.
  void StripPoint(GdkWindow* window, double ex, double ey, int& x, int& y) const;
  // Whether the strip's point (x, y) lies on the current tab's page, whose
  // clicks are the page's, not the tab row's.
  bool OnPage(int x, int y) const;
  void SetHover(int index);
  // Drags (BrowserTabCtrlDrag.cpp): set up in the constructor; a drag
  // begun once the pointer has moved far enough from a press on a tab.
  void SetUpDrags();
  void MaybeStartTabDrag(GdkEventMotion* event, int x, int y);
  // Whether a point of the strip is on the tab row (below the pages).
  bool InTabRow(int x, int y) const;
  // Where the tab row begins, below the current tab's page; -1 without one.
  int TabRowTop() const;
  // Whether the drag offers `target` (a group, a tab).
  static bool Offers(const Glib::RefPtr<Gdk::DragContext>& context, const char* target);
  // Whether the drag is one of this strip's own tabs.
  bool DragsOwnTab(const Glib::RefPtr<Gdk::DragContext>& context);
  // Where a tab of the strip let go at (x, y) of the row goes: the place of
  // the tab there, the last place right of the last tab.
  int MoveTarget(int x, int y) const;
  void SetDropHighlight(bool on);
  // While a drag of this program's own data is under way the pages are
  // closed to it: the engine answers only drags it can read, and would
  // keep one of ours waiting for an answer, so that it never reaches the
  // tab row or the group tree. Told of every drag's beginning and end.
  static gboolean OnAnyDrag(GSignalInvocationHint* hint, guint count, const GValue* params,
                            gpointer strip);
  void ClosePagesToDrops(bool closed);

  CTabStripModel model_;
  std::vector<Face> faces_;
  // True while the strip itself changes the notebook's pages; a switch
  // outside such a change comes from the user.
  bool switching_ = false;
  // The tab StartOver opened last, and the address it opened.
  unsigned start_tab_id_ = 0;
  std::string start_address_;
  int selected_ = -1;
  int hover_ = -1;
  sigc::connection busy_timer_;
  std::unique_ptr<platform::MemoryPressure> memory_;
  Gtk::Menu* context_menu_ = nullptr;
  // A left press on a tab, where a drag of it may begin; the tab being
  // dragged (its id, 0 when none).
  bool pressed_on_tab_ = false;
  int press_x_ = 0, press_y_ = 0;
  unsigned pressed_tab_id_ = 0;
  unsigned drag_tab_id_ = 0;
  bool drop_highlight_ = false;
  gulong drag_begin_hook_ = 0, drag_end_hook_ = 0;
  // The pages' drop sites closed to the drag under way, with their targets.
  struct ClosedSite {
    GObject* view;
    GtkTargetList* targets;
  };
  std::vector<ClosedSite> closed_to_drops_;
  sigc::signal<void(const std::string&)> address_report_;
  sigc::signal<void(long, long)> progress_report_;
  sigc::signal<void(bool)> busy_report_;
  sigc::signal<void(const std::string&)> status_text_;
  sigc::signal<void(int)> command_;
  sigc::signal<void(const std::string&, const std::string&)> page_visited_;
  sigc::signal<void(const std::string&, const std::string&)> page_titled_;
  sigc::signal<void(const std::string&)> group_dropped_;
};
