// The right pane of the main window: the tab view. It owns the browser tab
// strip and offers the frame and the group tree the operations they apply to
// the current tab, the context tab or every tab.
#pragma once

#include <gtkmm.h>

#include <string>

#include "groups/GroupStore.h"
#include "tabs/BrowserTabCtrl.h"

// Opening a group (groups::OpenGroup) acts on the view's strip through the
// view's own OpenTab, CloseAllTabs and CloseFirstTab.
class CTwoView : public Gtk::Box, public groups::GroupTabTarget {
 public:
  CTwoView();

  // The first tab; called once the view is in its window.
  void OnInitialUpdate();

  void OpenTab(const std::string& caption, const std::string& address) override;
  void OpenHomeTab();
  int OpenInBlankTab(const std::string& address);
  void NavigateCurrentTab(const std::string& address);
  // The group tree opens each page of a group this way.
  void OnOpenGroupPage(const std::string& address);

  void CloseCurrentTab();
  void CloseContextTab();
  void CloseAllTabs() override;
  void CloseAllButContextTab();
  void CloseAllButCurrentTab();
  void CloseFirstTab() override;
  void SelectNextTab();
  void SelectPreviousTab();

  std::string GetCurrentAddress();
  std::string GetContextAddress();

  long SaveTabsToGroup(const std::string& name) { return strip_.SaveTabsToGroup(name); }
  long ReplaceGroupWithTabs(const std::string& name) { return strip_.ReplaceGroupWithTabs(name); }
  long AddCurrentTabToGroup(const std::string& name) { return strip_.AddCurrentTabToGroup(name); }

  void GoBack();
  void GoForward();
  void GoHome();
  void GoSearch();
  void StopCurrent();
  void StopContext();
  void StopAll();
  void RefreshCurrent();
  void RefreshContext();
  void RefreshAll();
  void ViewSourceCurrent();
  void ViewSourceContext();
  void FindCurrent();
  void InternetOptionsCurrent();
  void CopyCurrent();
  void PasteCurrent() {}  // pasting into a page is left to the page itself
  void SelectAllCurrent();
  void PrintCurrent();
  void PrintPreviewCurrent();
  void PropertiesCurrent();
  void ZoomCurrent();
  void SaveAsCurrent();
  void MailCurrentPage();

  CBrowserTabCtrl& strip() { return strip_; }
  int tab_count() const { return strip_.tab_count(); }
  int current_tab() const { return strip_.current_tab(); }
  std::string tab_address(int index) const;

 private:
  CBrowserPageDlg* Current() { return strip_.current_page(); }
  CBrowserPageDlg* Context() { return strip_.context_page(); }

  CBrowserTabCtrl strip_;
  std::string last_address_;
};
