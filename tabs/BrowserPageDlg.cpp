#include "tabs/BrowserPageDlg.h"

#include "tabs/BrowserTabCtrl.h"

namespace {
unsigned g_next_serial = 1;
}

CBrowserPageDlg::CBrowserPageDlg(CBrowserTabCtrl& strip, std::string creation_caption,
                                 std::string address)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      strip_(strip),
      serial_(g_next_serial++),
      address_(std::move(address)),
      creation_caption_(std::move(creation_caption)) {
  pack_start(browser_, true, true);
  browser_.show();
  browser_.signal_control_changed().connect(sigc::mem_fun(*this, &CBrowserPageDlg::BindControl));
  browser_.signal_command().connect([this](int id) { strip_.signal_command().emit(id); });
}

void CBrowserPageDlg::OnInitDialog() {
  navigation_count_ = 0;
  browser_.CreateControl();
  NavigateToAddress();
}

CBrowserPageDlg::~CBrowserPageDlg() {
  for (auto& c : control_events_) c.disconnect();
}

void CBrowserPageDlg::BindControl() {
  for (auto& c : control_events_) c.disconnect();
  control_events_.clear();
  platform::WebControl* control = browser_.control();
  if (!control) return;
  control_events_ = {
      control->signal_status_text_change().connect([this](const std::string& text) {
        if (IsCurrent()) status_text_.emit(text);
      }),
      control->signal_title_change().connect(sigc::mem_fun(*this, &CBrowserPageDlg::OnTitleChange)),
      control->signal_before_navigate2().connect(
          sigc::mem_fun(*this, &CBrowserPageDlg::OnBeforeNavigate)),
      control->signal_document_complete().connect(
          sigc::mem_fun(*this, &CBrowserPageDlg::OnDocumentComplete)),
      control->signal_progress_change().connect([this](long position, long maximum) {
        if (IsCurrent()) progress_report_.emit(position, maximum);
      }),
      control->signal_new_window2().connect(sigc::mem_fun(*this, &CBrowserPageDlg::OnNewWindow)),
      control->signal_close_request().connect(
          sigc::mem_fun(*this, &CBrowserPageDlg::OnCloseRequest)),
  };
}

bool CBrowserPageDlg::IsCurrent() const { return strip_.IsCurrentPage(this); }

void CBrowserPageDlg::NavigateToAddress() {
  if (!address_.empty()) browser_.Navigate(address_);
}

std::string CBrowserPageDlg::GetLocationURL() const { return browser_.GetLocationURL(); }

void CBrowserPageDlg::NotifyAddress() {
  address_ = GetLocationURL();
  address_report_.emit(address_);
}

void CBrowserPageDlg::OnTitleChange(const std::string& title) {
  title_ = title;
  strip_.SetTabCaption(this, title);
  address_ = GetLocationURL();
  if (IsCurrent()) address_report_.emit(address_);
}

void CBrowserPageDlg::OnBeforeNavigate(const std::string& address) {
  if (navigation_count_ == 0) {
    // The first navigation of a burst: a page that has shown something takes
    // the new address; one that never loaded keeps the address it was opened
    // with.
    if (!GetLocationURL().empty()) address_ = address;
    if (IsCurrent()) address_report_.emit(address_);
  }
  ++navigation_count_;
}

void CBrowserPageDlg::OnDocumentComplete(const std::string&) {
  if (navigation_count_ > 0) --navigation_count_;
  address_ = GetLocationURL();
  if (IsCurrent()) address_report_.emit(address_);
  strip_.SetTabCaption(this, title_);
}

platform::WebControl* CBrowserPageDlg::OnNewWindow() {
  platform::WebControl* opener = browser_.control();
  if (!opener) return nullptr;
  CBrowserPageDlg* target = strip_.OpenNewWindowTab();
  return target ? target->AcceptNewWindow(*opener) : nullptr;
}

platform::WebControl* CBrowserPageDlg::AcceptNewWindow(platform::WebControl& opener) {
  std::unique_ptr<platform::WebControl> related = opener.CreateRelated();
  if (!related) return nullptr;
  platform::WebControl* raw = related.get();
  // When the opener is this page's own control (tab 0 at the tab limit),
  // it must outlive this call: the engine is still inside its event.
  if (&opener == browser_.control()) {
    strip_.KeepUntilIdle(browser_.TakeControl());
  }
  browser_.ReplaceControl(std::move(related));
  return raw;
}

void CBrowserPageDlg::OnCloseRequest() {
  // The close happens after the control's event has returned.
  strip_.PostClosePage(serial_);
}

void CBrowserPageDlg::GoBack() { browser_.GoBack(); }
void CBrowserPageDlg::GoForward() { browser_.GoForward(); }
void CBrowserPageDlg::GoHome() { browser_.GoHome(); }
void CBrowserPageDlg::GoSearch() { browser_.GoSearch(); }

void CBrowserPageDlg::Stop() {
  navigation_count_ = 0;
  browser_.Stop();
  strip_.SetTabCaption(this, title_);
}

void CBrowserPageDlg::Refresh() { browser_.Refresh(); }
bool CBrowserPageDlg::IsBusy() const { return browser_.GetBusy(); }

void CBrowserPageDlg::Find() {
  if (browser_.HasDocument()) browser_.ExecDocumentCommand(platform::doccmd::kFind);
}
void CBrowserPageDlg::ViewSource() {
  if (browser_.HasDocument()) browser_.ExecDocumentCommand(platform::doccmd::kViewSource);
}
void CBrowserPageDlg::InternetOptions() {
  if (browser_.HasDocument()) browser_.ExecDocumentCommand(platform::doccmd::kInternetOptions);
}
void CBrowserPageDlg::ExecCommand(int command) { browser_.ExecWB(command); }
