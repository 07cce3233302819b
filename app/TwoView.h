// The right pane of the main window: the tab view. It owns the browser tab
// strip and offers the frame and the group tree what they do with tabs
// beyond the strip's own operations: opening tabs and groups, and the
// addresses of the current and the context tab. Page commands go from the
// frame's command rows to the strip's pages directly.
//
// It also keeps the session: the open tabs go to the store as they change,
// closed tabs can be opened again, and after a run that did not end
// normally a bar over the pages offers its tabs back.
#pragma once

#include <gtkmm.h>

#include <string>

#include "platform/webcontrol/PageBar.h"
#include "tabs/BrowserTabCtrl.h"
#include "tabs/GroupOpener.h"
#include "tabs/core/SessionKeeper.h"

class CTwoView : public Gtk::Box {
 public:
  CTwoView();
  ~CTwoView() override;

  // The first tabs: the former session's when the start-up setting says so,
  // else the start tab (with the offer of the former session's tabs when
  // that run did not end normally). From then on the session is kept.
  void OnInitialUpdate();
  // The window closes normally: the session is written as it is now, and
  // the next start finds the program ended.
  void EndSession();
  bool started() const { return keeper_.watching(); }

  void OpenTab(const std::string& caption, const std::string& address);
  void OpenHomeTab();
  // The group tree opens each page of a group this way.
  void OnOpenGroupPage(const std::string& address);
  // Opens a group's pages as the setting "GENERAL\CLOSE" says, in slices
  // of idle time after the first.
  void OpenGroup(const std::string& name, const std::string& caption);
  // What the group tree opens its groups through.
  CGroupOpener& group_opener() { return opener_; }

  // Opens closed tab `index` (0 the last closed) again; false when there is none.
  bool ReopenClosedTab(size_t index = 0);
  // The offered tabs of the former session come back (the bar's button).
  void RestoreOfferedSession();
  CSessionKeeper& session() { return keeper_; }
  // The bar that offers the former session's tabs.
  platform::PageBar& restore_bar() { return restore_bar_; }

  std::string GetCurrentAddress();
  std::string GetContextAddress();

  CBrowserTabCtrl& strip() { return strip_; }
  int tab_count() const { return strip_.tab_count(); }
  int current_tab() const { return strip_.current_tab(); }
  std::string tab_address(int index) const { return strip_.tab_address(index); }

 private:
  platform::PageBar restore_bar_;
  CBrowserTabCtrl strip_;
  CGroupOpener opener_{strip_};
  CSessionKeeper keeper_;
  bool WriteSession(const session::Saved& saved, const std::deque<session::ClosedTab>& closed);

  // The tabs the bar offers.
  session::Saved offered_;
  // The window is going: the last session write waits for a busy store.
  bool ending_ = false;
  std::string last_address_;
};
