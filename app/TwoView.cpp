#include "app/TwoView.h"

#include "groups/GroupStore.h"

CTwoView::CTwoView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  pack_start(strip_, true, true);
  strip_.show();
}

void CTwoView::OnInitialUpdate() { strip_.ResetTabs(); }

void CTwoView::OpenTab(const std::string& caption, const std::string& address) {
  strip_.AddTab(caption, address, true);
}

void CTwoView::OpenHomeTab() {
  strip_.AddTab("", "about:blank", true);
  strip_.Exec(CBrowserTabCtrl::PageTarget::kCurrent, platform::PageCommand::kHome);
}

void CTwoView::OnOpenGroupPage(const std::string& address) { strip_.AddTab("Tess", address, true); }

void CTwoView::OpenGroup(const std::string& name, const std::string& caption) {
  groups::OpenGroup(name, caption, opener_);
  opener_.Run();
}

std::string CTwoView::GetCurrentAddress() {
  last_address_ = strip_.tab_address(strip_.current_tab());
  return last_address_;
}

std::string CTwoView::GetContextAddress() {
  return strip_.model().context_is_tab() ? strip_.tab_address(strip_.context_index())
                                         : std::string();
}
