// The right pane of the main window: the tab view. It owns the browser tab
// strip and offers the frame and the group tree what they do with tabs
// beyond the strip's own operations: opening tabs and groups, and the
// addresses of the current and the context tab. Page commands go from the
// frame's command rows to the strip's pages directly.
#pragma once

#include <gtkmm.h>

#include <string>

#include "tabs/BrowserTabCtrl.h"
#include "tabs/GroupOpener.h"

class CTwoView : public Gtk::Box {
 public:
  CTwoView();

  // The first tab; called once the view is in its window.
  void OnInitialUpdate();

  void OpenTab(const std::string& caption, const std::string& address);
  void OpenHomeTab();
  // The group tree opens each page of a group this way.
  void OnOpenGroupPage(const std::string& address);
  // Opens a group's pages as the setting "GENERAL\CLOSE" says, in slices
  // of idle time after the first.
  void OpenGroup(const std::string& name, const std::string& caption);
  // What the group tree opens its groups through.
  CGroupOpener& group_opener() { return opener_; }

  std::string GetCurrentAddress();
  std::string GetContextAddress();

  CBrowserTabCtrl& strip() { return strip_; }
  int tab_count() const { return strip_.tab_count(); }
  int current_tab() const { return strip_.current_tab(); }
  std::string tab_address(int index) const { return strip_.tab_address(index); }

 private:
  CBrowserTabCtrl strip_;
  CGroupOpener opener_{strip_};
  std::string last_address_;
};
