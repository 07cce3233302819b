// The browser tab strip: the tabs along the bottom of the tab view, each with
// the page it shows. It adds tabs, reuses blank ones, opens the windows pages
// ask for, closes tabs by fixed rules for which tab becomes current next,
// keeps captions in step with page titles under the width setting, and
// reports the current page's state upward. Each tab shows whether its page
// loads and whether the pointer is over it; the right button opens the tab
// menu, which the main frame owns, on the tab under the pointer.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>

#include "tabs/BrowserPageDlg.h"
#include "tabs/BrowserTabLabel.h"
#include "tabs/core/TabStripModel.h"

class CBrowserTabCtrl : public Gtk::Notebook {
 public:
  CBrowserTabCtrl();
  ~CBrowserTabCtrl() override;

  // The command-line address, opened by every start tab of the process.
  static void SetCommandLineAddress(const std::string& address);
  // The product's own site, opened when the start-up setting says "0".
  static const char* ProductSite();

  void ResetTabs();
  // Inserts a tab right of the current one; returns its index, or 0 when the
  // strip is full (the user is told).
  int AddTab(const std::string& caption, const std::string& address, bool select);
  // Navigates the first tab that shows "about:blank" to the address and
  // makes it current; -1 when there is none.
  int OpenInBlankTab(const std::string& address);
  // The page that receives a window a page asked for: a blank tab when there
  // is one, else a new tab in the background.
  CBrowserPageDlg* OpenNewWindowTab();
  void NavigateCurrentTab(const std::string& address);
  void CloseCurrentTab();
  void CloseContextTab();
  void CloseAllTabs();
  void CloseAllButCurrentTab();
  void CloseAllButContextTab();
  void CloseFirstTab();
  void KeepOnlyTab(int index);
  void SelectNextTab();
  void SelectPreviousTab();
  void SetTabCaption(const CBrowserPageDlg* page, const std::string& text);

  // Tab groups (BrowserTabCtrlGroups.cpp): every tab's address saved into a
  // group as items "0", "1", ...; the group replaced by the tabs; the
  // current tab's address added to a group. Each answers the store's first
  // failure (0 when the change was stored).
  long SaveTabsToGroup(const std::string& name);
  long ReplaceGroupWithTabs(const std::string& name);
  long AddCurrentTabToGroup(const std::string& name);
  bool IsCurrentPage(const CBrowserPageDlg* page) const;

  // Closes the tab of a page after the current event has returned (a
  // script's window.close()).
  void PostClosePage(unsigned serial);
  // Keeps a control alive until the main loop is idle again.
  void KeepUntilIdle(std::unique_ptr<platform::WebControl> control);

  const CTabStripModel& model() const { return model_; }
  int tab_count() const { return model_.count(); }
  int current_tab() const { return model_.current(); }
  int context_index() const { return model_.context(); }
  CBrowserPageDlg* page(int index) const { return model_.page(index); }
  CBrowserPageDlg* current_page() const { return model_.page(model_.current()); }
  CBrowserPageDlg* context_page() const {
    return model_.context_is_tab() ? model_.page(model_.context()) : nullptr;
  }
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
  int hover_tab() const { return model_.hover(); }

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

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;

 private:
  // AddTab; a page made to receive a window gets no control of its own,
  // since the engine allows no other view to be made while it asks for one.
  int AddTab(const std::string& caption, const std::string& address, bool select,
             bool make_control);
  // Puts a page into the notebook at `index`, with its caption label.
  void InsertPage(CBrowserPageDlg* page, int index);
  void RemoveTab(int k);
  // Makes tab `index` current and brings its page to front; `focus` also
  // gives the page the keyboard focus.
  void Show(int index, bool focus);
  void OnSwitchPage(Gtk::Widget* page, guint index);
  bool OnBusyTimer();
  // A point of an event on `window` in strip coordinates.
  void StripPoint(GdkWindow* window, double ex, double ey, int& x, int& y) const;
  void SetHover(int index);

  CTabStripModel model_;
  // True while the strip itself changes the current tab; a switch outside
  // such a change comes from the user.
  bool switching_ = false;
  sigc::connection busy_timer_;
  Gtk::Menu* context_menu_ = nullptr;
  std::vector<std::unique_ptr<platform::WebControl>> kept_;
  sigc::signal<void(const std::string&)> address_report_;
  sigc::signal<void(long, long)> progress_report_;
  sigc::signal<void(bool)> busy_report_;
  sigc::signal<void(const std::string&)> status_text_;
  sigc::signal<void(int)> command_;
  sigc::signal<void(const std::string&, const std::string&)> page_visited_;
  sigc::signal<void(const std::string&, const std::string&)> page_titled_;
};
