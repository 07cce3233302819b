// The right pane of the main window: the tab view. It owns the tab strip
// along its bottom edge and offers the frame and the group tree the
// operations they apply to tabs.
//
// Until the browser page exists, a tab shows the address it was opened with.
#pragma once

#include <gtkmm.h>

#include <string>

class CTwoView : public Gtk::Box {
 public:
  CTwoView();

  // Opens a new tab right of the current one and makes it current.
  void OpenTab(const std::string& caption, const std::string& address);
  void CloseAllTabs();
  std::string GetCurrentAddress();

  int tab_count() const { return strip_.get_n_pages(); }
  int current_tab() const { return strip_.get_current_page(); }
  std::string tab_address(int index) const;
  Gtk::Notebook& strip() { return strip_; }

 private:
  Gtk::Notebook strip_;
  std::string last_address_;
};
