#include "tabs/BrowserPageDlg.h"

#include <unistd.h>

#include "platform/Mail.h"
#include "platform/MessageBox.h"
#include "tabs/BrowserTabCtrl.h"
#include "tabs/PageHtml.h"
#include "tabs/PageMailer.h"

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
  platform::WebControl* control = browser_.control();
  if (control && !control->ShowsOwnPage()) strip_.signal_page_titled().emit(address_, title_);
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

void CBrowserPageDlg::OnDocumentComplete(const std::string& address) {
  if (navigation_count_ > 0) --navigation_count_;
  address_ = GetLocationURL();
  if (IsCurrent()) address_report_.emit(address_);
  strip_.SetTabCaption(this, title_);
  // The top document, not a frame's nor the control's own page, is a visit.
  platform::WebControl* control = browser_.control();
  if (address == address_ && control && !control->ShowsOwnPage()) {
    strip_.signal_page_visited().emit(address_, title_);
  }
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

void CBrowserPageDlg::MailPage() {
  platform::WebControl* control = browser_.control();
  if (!control || !control->HasDocument()) return;
  // The engine answers later; what follows needs nothing of this page but
  // its address as it is now.
  control->RunScript(page_html::kCollectScript, [address = address_](const auto& result) {
    auto say = [](const std::string& text) {
      platform::MessageBox(nullptr, text, "", platform::mb::kOk | platform::mb::kIconExclamation);
    };
    page_html::Collected collected = page_html::Decode(result);
    if (collected.failure != page_html::Failure::kNone) {
      say(page_html::FailureText(collected.failure));
      return;
    }
    std::string path = platform::WriteMailFile(page_html::MailFileContents(address, collected), ".htm");
    if (path.empty()) {
      say("unable to save the temp file");
      return;
    }
    CPageMailer mailer;
    mailer.subject = address;
    mailer.AddAttachment(path);
    // The mail program reads the file after it has been handed over, so it
    // stays until the program ends, unless nobody is going to read it.
    if (!mailer.Send(0, [path](bool ok) {
          if (!ok) unlink(path.c_str());
        })) {
      unlink(path.c_str());
    }
  });
}
