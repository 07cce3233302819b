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

std::vector<groups::TabPage> TabPages(const CBrowserTabCtrl& strip) {
  std::vector<groups::TabPage> pages;
  pages.reserve(strip.tab_count());
  // A tab that has not loaded yet knows the address and title it will show.
  for (int i = 0; i < strip.tab_count(); ++i) {
    pages.push_back({strip.tab_address(i), strip.tab_title(i)});
  }
  return pages;
}

}  // namespace

long CBrowserTabCtrl::SaveTabsToGroup(const std::string& name) {
  WaitCursor wait(*this);
  return groups::SaveTabPagesToGroup(name, TabPages(*this));
}

long CBrowserTabCtrl::ReplaceGroupWithTabs(const std::string& name) {
  WaitCursor wait(*this);
  return groups::ReplaceGroupWithTabPages(name, TabPages(*this));
}

long CBrowserTabCtrl::AddCurrentTabToGroup(const std::string& name) {
  WaitCursor wait(*this);
  CBrowserPageDlg* page = current_page();
  if (!page) return 0;
  return groups::AddTabPageToGroup(name, {page->GetLocationURL(), tab_title(current_tab())});
}
