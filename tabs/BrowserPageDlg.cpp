#include "tabs/BrowserPageDlg.h"

#include <unistd.h>

#include <glib.h>

#include "platform/Mail.h"
#include "platform/MessageBox.h"
#include "tabs/PageHtml.h"
#include "tabs/PageMailer.h"

namespace {

// A "javascript:" address runs a script in the page shown; it loads no
// document of its own.
bool IsScriptAddress(const std::string& address) {
  size_t start = address.find_first_not_of(" \t\r\n");
  return start != std::string::npos &&
         g_ascii_strncasecmp(address.c_str() + start, "javascript:", 11) == 0;
}

}  // namespace

CBrowserPageDlg::CBrowserPageDlg(std::string creation_caption, std::string address,
                                 bool make_control)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      address_(std::move(address)),
      creation_caption_(std::move(creation_caption)),
      make_control_(make_control) {
  pack_start(browser_, true, true);
  browser_.show();
  browser_.signal_control_changed().connect(sigc::mem_fun(*this, &CBrowserPageDlg::BindControl));
}

CBrowserPageDlg::~CBrowserPageDlg() {
  release_kept_.disconnect();
  for (auto& c : control_events_) c.disconnect();
}

void CBrowserPageDlg::OnInitDialog() {
  navigation_count_ = 0;
  if (!make_control_) return;
  browser_.CreateControl();
  std::string history = std::move(history_);
  history_.clear();
  platform::WebControl* control = browser_.control();
  if (!history.empty() && control && control->RestoreSessionState(history, address_)) return;
  NavigateToAddress();
}

bool CBrowserPageDlg::plays_sound() const {
  platform::WebControl* control = browser_.control();
  return control && control->PlaysSound();
}

std::string CBrowserPageDlg::history_state() const {
  platform::WebControl* control = browser_.control();
  return control ? control->SessionState() : std::string();
}

void CBrowserPageDlg::SetCurrent(bool current) {
  bool became = current && !current_;
  current_ = current;
  if (became) status_text_.emit(IsBusy() && !status_.empty() ? status_ : _("完成"));
}

void CBrowserPageDlg::BindControl() {
  for (auto& c : control_events_) c.disconnect();
  control_events_.clear();
  platform::WebControl* control = browser_.control();
  if (!control) return;
  control_events_ = {
      control->signal_status_text_change().connect([this](const std::string& text) {
        activity_.emit();
        status_ = text;
        if (current_) status_text_.emit(text);
      }),
      control->signal_title_change().connect(sigc::mem_fun(*this, &CBrowserPageDlg::OnTitleChange)),
      control->signal_before_navigate2().connect(
          sigc::mem_fun(*this, &CBrowserPageDlg::OnBeforeNavigate)),
      control->signal_document_complete().connect(
          sigc::mem_fun(*this, &CBrowserPageDlg::OnDocumentComplete)),
      control->signal_progress_change().connect([this](long position, long maximum) {
        activity_.emit();
        if (current_) progress_report_.emit(position, maximum);
      }),
      control->signal_new_window2().connect(sigc::mem_fun(*this, &CBrowserPageDlg::OnNewWindow)),
      control->signal_close_request().connect([this] { close_request_.emit(); }),
      control->signal_open_link_in_new_tab().connect(
          [this](const std::string& address) { open_link_.emit(address); }),
  };
}

void CBrowserPageDlg::NavigateToAddress() {
  platform::WebControl* control = browser_.control();
  if (address_.empty() || !control) return;
  bool shown = !control->LocationURL().empty();
  control->Navigate(address_);
  // Nothing will load and name the page, so the tab shows the address
  // rather than the loading caption for good.
  if (!shown && IsScriptAddress(address_)) caption_.emit(address_);
}

void CBrowserPageDlg::Open(const std::string& address) {
  SetAddress(address);
  NavigateToAddress();
}

std::string CBrowserPageDlg::GetLocationURL() const {
  platform::WebControl* control = browser_.control();
  return control ? control->LocationURL() : std::string();
}

bool CBrowserPageDlg::IsBusy() const {
  platform::WebControl* control = browser_.control();
  return control && control->Busy();
}

void CBrowserPageDlg::NotifyAddress() {
  address_ = GetLocationURL();
  address_report_.emit(address_);
}

void CBrowserPageDlg::OnTitleChange(const std::string& title) {
  title_ = title;
  caption_.emit(title);
  address_ = GetLocationURL();
  if (current_) address_report_.emit(address_);
  platform::WebControl* control = browser_.control();
  if (control && !control->ShowsOwnPage()) titled_.emit(address_, title_);
}

void CBrowserPageDlg::OnBeforeNavigate(const std::string& address) {
  activity_.emit();
  if (navigation_count_ == 0) {
    // The first navigation of a burst: a page that has shown something takes
    // the new address; one that never loaded keeps the address it was opened
    // with. A new page load may tell of the tab limit again.
    if (!GetLocationURL().empty()) address_ = address;
    limit_told_ = false;
    if (current_) address_report_.emit(address_);
  }
  ++navigation_count_;
}

void CBrowserPageDlg::OnDocumentComplete(const std::string& address) {
  if (navigation_count_ > 0) --navigation_count_;
  address_ = GetLocationURL();
  if (current_) address_report_.emit(address_);
  caption_.emit(title_);
  // The top document, not a frame's nor the control's own page, is a visit.
  platform::WebControl* control = browser_.control();
  if (address != address_ || !control) return;
  std::optional<platform::PageCommand> after_load = after_load_;
  after_load_.reset();
  if (control->ShowsOwnPage()) return;
  visited_.emit(address_, title_);
  if (after_load) Exec(*after_load);
}

platform::WebControl* CBrowserPageDlg::OnNewWindow() {
  platform::WebControl* opener = browser_.control();
  if (!opener) return nullptr;
  CBrowserPageDlg* target = window_target_.emit();
  return target ? target->AcceptNewWindow(*opener) : nullptr;
}

bool CBrowserPageDlg::TakeLimitNotice() {
  if (limit_told_) return false;
  limit_told_ = true;
  return true;
}

platform::WebControl* CBrowserPageDlg::AcceptNewWindow(platform::WebControl& opener) {
  std::unique_ptr<platform::WebControl> related = opener.CreateRelated();
  if (!related) return nullptr;
  platform::WebControl* raw = related.get();
  // When the opener is this page's own control (a blank tab whose page
  // opens a window), it must outlive this call: the engine is still inside
  // its event.
  if (&opener == browser_.control()) KeepUntilIdle(browser_.TakeControl());
  browser_.ReplaceControl(std::move(related));
  return raw;
}

void CBrowserPageDlg::KeepUntilIdle(std::unique_ptr<platform::WebControl> control) {
  if (!control) return;
  kept_.push_back(std::move(control));
  if (!release_kept_.connected()) {
    release_kept_ = Glib::signal_idle().connect([this] {
      kept_.clear();
      return false;
    });
  }
}

void CBrowserPageDlg::Exec(platform::PageCommand command) {
  using platform::PageCommand;
  platform::WebControl* control = browser_.control();
  switch (command) {
    case PageCommand::kStop:
      return Stop();
    case PageCommand::kMail:
      return MailPage();
    default:
      break;
  }
  if (!control) return;
  switch (command) {
    case PageCommand::kBack:
      return control->GoBack();
    case PageCommand::kForward:
      return control->GoForward();
    case PageCommand::kHome:
      return control->GoHome();
    case PageCommand::kSearch:
      return control->GoSearch();
    case PageCommand::kRefresh:
      return control->Refresh();
    default:
      return control->Exec(command);
  }
}

void CBrowserPageDlg::Stop() {
  navigation_count_ = 0;
  after_load_.reset();
  if (platform::WebControl* control = browser_.control()) control->Stop();
  caption_.emit(title_);
}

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
    std::string path =
        platform::WriteMailFile(page_html::MailFileContents(address, collected), ".htm");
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
