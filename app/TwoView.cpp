#include "app/TwoView.h"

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
  if (CBrowserPageDlg* page = Current()) page->GoHome();
}

int CTwoView::OpenInBlankTab(const std::string& address) { return strip_.OpenInBlankTab(address); }
void CTwoView::NavigateCurrentTab(const std::string& address) { strip_.NavigateCurrentTab(address); }
void CTwoView::OnOpenGroupPage(const std::string& address) { strip_.AddTab("Tess", address, true); }

void CTwoView::CloseCurrentTab() { strip_.CloseCurrentTab(); }
void CTwoView::CloseContextTab() { strip_.CloseContextTab(); }
void CTwoView::CloseAllTabs() { strip_.CloseAllTabs(); }
void CTwoView::CloseAllButContextTab() { strip_.CloseAllButContextTab(); }
void CTwoView::CloseAllButCurrentTab() { strip_.CloseAllButCurrentTab(); }
void CTwoView::CloseFirstTab() { strip_.CloseFirstTab(); }
void CTwoView::SelectNextTab() { strip_.SelectNextTab(); }
void CTwoView::SelectPreviousTab() { strip_.SelectPreviousTab(); }

std::string CTwoView::GetCurrentAddress() {
  last_address_ = Current() ? Current()->GetLocationURL() : std::string();
  return last_address_;
}

std::string CTwoView::GetContextAddress() {
  return Context() ? Context()->GetLocationURL() : std::string();
}

std::string CTwoView::tab_address(int index) const {
  CBrowserPageDlg* page = strip_.page(index);
  return page ? page->GetLocationURL() : std::string();
}

void CTwoView::GoBack() { if (Current()) Current()->GoBack(); }
void CTwoView::GoForward() { if (Current()) Current()->GoForward(); }
void CTwoView::GoHome() { if (Current()) Current()->GoHome(); }
void CTwoView::GoSearch() { if (Current()) Current()->GoSearch(); }
void CTwoView::StopCurrent() { if (Current()) Current()->Stop(); }
void CTwoView::StopContext() { if (Context()) Context()->Stop(); }
void CTwoView::StopAll() {
  for (int i = 0; i < strip_.tab_count(); ++i) strip_.page(i)->Stop();
}
void CTwoView::RefreshCurrent() { if (Current()) Current()->Refresh(); }
void CTwoView::RefreshContext() { if (Context()) Context()->Refresh(); }
void CTwoView::RefreshAll() {
  for (int i = 0; i < strip_.tab_count(); ++i) strip_.page(i)->Refresh();
}
void CTwoView::ViewSourceCurrent() { if (Current()) Current()->ViewSource(); }
void CTwoView::ViewSourceContext() { if (Context()) Context()->ViewSource(); }
void CTwoView::FindCurrent() { if (Current()) Current()->Find(); }
void CTwoView::InternetOptionsCurrent() { if (Current()) Current()->InternetOptions(); }
void CTwoView::CopyCurrent() { if (Current()) Current()->ExecCommand(platform::olecmd::kCopy); }
void CTwoView::SelectAllCurrent() {
  if (Current()) Current()->ExecCommand(platform::olecmd::kSelectAll);
}
void CTwoView::PrintCurrent() { if (Current()) Current()->ExecCommand(platform::olecmd::kPrint); }
void CTwoView::PrintPreviewCurrent() {
  if (Current()) Current()->ExecCommand(platform::olecmd::kPrintPreview);
}
void CTwoView::PropertiesCurrent() {
  if (Current()) Current()->ExecCommand(platform::olecmd::kProperties);
}
void CTwoView::ZoomCurrent() { if (Current()) Current()->ExecCommand(platform::olecmd::kZoom); }
void CTwoView::SaveAsCurrent() { if (Current()) Current()->ExecCommand(platform::olecmd::kSaveAs); }
void CTwoView::MailCurrentPage() { if (Current()) Current()->MailPage(); }
