// The page behind one loaded tab: it hosts one web control, keeps the
// page's address and title, turns the control's events into reports (the
// caption its tab should show, and, while it is the current page, the
// address, progress and status text for the main frame), and carries out
// the page commands of the frame's command rows. It reports up by signals
// and never calls the tab strip.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/webcontrol/PageCommand.h"
#include "tabs/WebBrowser2.h"
#include "tabs/core/TabPage.h"

class CBrowserPageDlg : public Gtk::Box, public CTabPage {
 public:
  // A page opened on `address`. With `make_control` clear the page waits
  // for the control of a window a page asked for (AcceptNewWindow).
  CBrowserPageDlg(std::string creation_caption, std::string address, bool make_control = true);
  ~CBrowserPageDlg() override;

  // Makes the control and navigates to the page's address; called once the
  // page has its place in the strip.
  void OnInitDialog();

  void SetAddress(const std::string& address) { address_ = address; }
  const std::string& address() const { return address_; }
  const std::string& creation_caption() const { return creation_caption_; }
  int navigation_count() const { return navigation_count_; }
  bool current() const { return current_; }

  // CTabPage.
  std::string GetLocationURL() const override;
  const std::string& title() const override { return title_; }
  bool IsBusy() const override;
  void Open(const std::string& address) override;
  void NotifyAddress() override;
  // A page that becomes current shows its state in the status bar: what it
  // last said while it loads, else that it is done.
  void SetCurrent(bool current) override;
  std::string history_state() const override;
  bool plays_sound() const override;

  // The back and forward list the page opens with (a closed tab's, again),
  // in place of a plain navigation to its address.
  void SetHistory(std::string history) { history_ = std::move(history); }

  // Navigates to the page's address, when it has one.
  void NavigateToAddress();
  // A page command of the frame's command rows.
  void Exec(platform::PageCommand command);
  // Carries out `command` once the load under way has shown its top
  // document (a tab that loads because of the command); a stop, or a load
  // that ends on an error page, drops it.
  void ExecAfterLoad(platform::PageCommand command) { after_load_ = command; }
  // Stops loading: the navigation count goes to 0 and the tab is captioned
  // with the stored title again.
  void Stop();
  // Mails the page: its HTML, behind a base tag with its address, goes to
  // the desktop's mail program as an attachment of a new message whose
  // subject is the address. A page without a document is not mailed.
  void MailPage();

  // This page receives a window that `opener`'s page asked for: a control
  // related to the opener takes the place of this page's own. Returns it.
  platform::WebControl* AcceptNewWindow(platform::WebControl& opener);
  // Whether to tell the user that a window this page asked for was refused
  // at the tab limit: once per page load.
  bool TakeLimitNotice();

  CWebBrowser2& browser() { return browser_; }

  // Reports of the current page for the main frame.
  sigc::signal<void(const std::string&)>& signal_address_report() { return address_report_; }
  sigc::signal<void(long, long)>& signal_progress_report() { return progress_report_; }
  sigc::signal<void(const std::string&)>& signal_status_text() { return status_text_; }
  // The caption the page's tab should show (a title, or the address).
  sigc::signal<void(const std::string&)>& signal_caption() { return caption_; }
  // The page began or went on loading.
  sigc::signal<void()>& signal_activity() { return activity_; }
  // A page asks for a window: the handler answers with the page that is
  // to receive it, or null to refuse it.
  sigc::signal<CBrowserPageDlg*()>& signal_window_target() { return window_target_; }
  // A script asked to close the page's window.
  sigc::signal<void()>& signal_close_request() { return close_request_; }
  // The user opens a link of the page in a new tab: its address.
  sigc::signal<void(const std::string&)>& signal_open_link() { return open_link_; }
  // The page finished loading its top document (address, title), or named
  // itself later (the engine may tell the title after the load).
  sigc::signal<void(const std::string&, const std::string&)>& signal_visited() { return visited_; }
  sigc::signal<void(const std::string&, const std::string&)>& signal_titled() { return titled_; }
  // A command for the main window (Ctrl+N in the page).
  sigc::signal<void(int)>& signal_command() { return browser_.signal_command(); }

 private:
  void BindControl();
  void OnTitleChange(const std::string& title);
  void OnBeforeNavigate(const std::string& address);
  void OnDocumentComplete(const std::string& address);
  platform::WebControl* OnNewWindow();
  // A control replaced while it is raising an event lives until the main
  // loop is idle again.
  void KeepUntilIdle(std::unique_ptr<platform::WebControl> control);

  CWebBrowser2 browser_;
  std::string address_;
  std::string title_;
  std::string creation_caption_;
  std::string history_;
  bool make_control_;
  int navigation_count_ = 0;
  bool current_ = false;
  std::string status_;  // the control's last status text
  bool limit_told_ = false;
  std::optional<platform::PageCommand> after_load_;
  std::vector<sigc::connection> control_events_;
  std::vector<std::unique_ptr<platform::WebControl>> kept_;
  sigc::connection release_kept_;
  sigc::signal<void(const std::string&)> address_report_;
  sigc::signal<void(long, long)> progress_report_;
  sigc::signal<void(const std::string&)> status_text_;
  sigc::signal<void(const std::string&)> caption_;
  sigc::signal<void()> activity_;
  sigc::signal<CBrowserPageDlg*()> window_target_;
  sigc::signal<void()> close_request_;
  sigc::signal<void(const std::string&)> open_link_;
  sigc::signal<void(const std::string&, const std::string&)> visited_;
  sigc::signal<void(const std::string&, const std::string&)> titled_;
};
