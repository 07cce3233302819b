// The tab strip's part in tab groups: the addresses its tabs show, loaded
// or not, written into the group store.
#include "groups/GroupStore.h"
#include "tabs/BrowserTabCtrl.h"

namespace {

// The wait cursor over the strip's window while the store is written; a
// large group can take a moment.
class WaitCursor {
 public:
  explicit WaitCursor(Gtk::Widget& widget) {
    Gtk::Widget* top = widget.get_toplevel();
    if (top && top->get_realized()) window_ = top->get_window();
    if (!window_) return;
    previous_ = window_->get_cursor();
    window_->set_cursor(Gdk::Cursor::create(window_->get_display(), "wait"));
    window_->get_display()->flush();
  }
  ~WaitCursor() {
    if (window_) window_->set_cursor(previous_);
  }

 private:
  Glib::RefPtr<Gdk::Window> window_;
  Glib::RefPtr<Gdk::Cursor> previous_;
};

std::vector<std::string> TabAddresses(const CBrowserTabCtrl& strip) {
  std::vector<std::string> addresses;
  addresses.reserve(strip.tab_count());
  // A tab that has not loaded yet knows the address it will show.
  for (int i = 0; i < strip.tab_count(); ++i) addresses.push_back(strip.tab_address(i));
  return addresses;
}

}  // namespace

long CBrowserTabCtrl::SaveTabsToGroup(const std::string& name) {
  WaitCursor wait(*this);
  return groups::SaveTabsToGroup(name, TabAddresses(*this));
}

long CBrowserTabCtrl::ReplaceGroupWithTabs(const std::string& name) {
  WaitCursor wait(*this);
  return groups::ReplaceGroupWithTabs(name, TabAddresses(*this));
}

long CBrowserTabCtrl::AddCurrentTabToGroup(const std::string& name) {
  WaitCursor wait(*this);
  CBrowserPageDlg* page = current_page();
  return page ? groups::AddTabToGroup(name, page->GetLocationURL()) : 0;
}
