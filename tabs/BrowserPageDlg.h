// The page behind one tab: it hosts one web control, keeps the page's
// address and title, turns the control's events into caption updates and
// into reports for the main frame, and offers the navigation and command
// operations that the tab view applies to tabs.
#pragma once

#include <gtkmm.h>

#include <string>

#include "tabs/WebBrowser2.h"

class CBrowserTabCtrl;

class CBrowserPageDlg : public Gtk::Box {
 public:
  // The page of a tab of `strip`, opened on `address`.
  CBrowserPageDlg(CBrowserTabCtrl& strip, std::string creation_caption, std::string address);
  ~CBrowserPageDlg() override;

  // Makes the control and navigates to the page's address; called once the
  // page has its place in the strip.
  void OnInitDialog();

  // Every page has a serial number of its own, never reused, by which a
  // close request that arrives later finds it.
  unsigned serial() const { return serial_; }

  void SetAddress(const std::string& address) { address_ = address; }
  const std::string& address() const { return address_; }
  const std::string& title() const { return title_; }
  const std::string& creation_caption() const { return creation_caption_; }
  int navigation_count() const { return navigation_count_; }

  // Navigates to the page's address, when it has one.
  void NavigateToAddress();
  std::string GetLocationURL() const;
  // Takes the control's address and reports it, current page or not.
  void NotifyAddress();

  void GoBack();
  void GoForward();
  void GoHome();
  void GoSearch();
  void Stop();
  void Refresh();
  bool IsBusy() const;
  void Find();
  void ViewSource();
  void InternetOptions();
  void ExecCommand(int command);
  // Mails the page: its HTML, behind a base tag with its address, goes to
  // the desktop's mail program as an attachment of a new message whose
  // subject is the address. A page without a document is not mailed.
  void MailPage();

  // This page receives a window that `opener`'s page asked for: a control
  // related to the opener takes the place of this page's own. Returns it.
  platform::WebControl* AcceptNewWindow(platform::WebControl& opener);

  CWebBrowser2& browser() { return browser_; }

  // Reports for the main frame.
  sigc::signal<void(const std::string&)>& signal_address_report() { return address_report_; }
  sigc::signal<void(long, long)>& signal_progress_report() { return progress_report_; }
  sigc::signal<void(const std::string&)>& signal_status_text() { return status_text_; }

 private:
  bool IsCurrent() const;
  void BindControl();
  void OnTitleChange(const std::string& title);
  void OnBeforeNavigate(const std::string& address);
  void OnDocumentComplete(const std::string& address);
  platform::WebControl* OnNewWindow();
  void OnCloseRequest();

  CBrowserTabCtrl& strip_;
  unsigned serial_;
  CWebBrowser2 browser_;
  std::string address_;
  std::string title_;
  std::string creation_caption_;
  int navigation_count_ = 0;
  std::vector<sigc::connection> control_events_;
  sigc::signal<void(const std::string&)> address_report_;
  sigc::signal<void(long, long)> progress_report_;
  sigc::signal<void(const std::string&)> status_text_;
};
