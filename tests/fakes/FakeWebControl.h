// A scripted web control for tests of the tab rules: it records what it is
// asked to do, takes the address it is sent to at once, and raises the
// engine's events when the test says so.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/webcontrol/WebControl.h"

namespace test {

class FakeWebControl : public platform::WebControl {
 public:
  FakeWebControl() { Live().push_back(this); }
  ~FakeWebControl() override {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  }

  // Every fake that exists, oldest first.
  static std::vector<FakeWebControl*>& Live() {
    static std::vector<FakeWebControl*> live;
    return live;
  }
  static std::unique_ptr<platform::WebControl> Make() { return std::make_unique<FakeWebControl>(); }

  Gtk::Widget& widget() override { return widget_; }
  void GoBack() override { calls.push_back("GoBack"); }
  void GoForward() override { calls.push_back("GoForward"); }
  void GoHome() override {
    calls.push_back("GoHome");
    location = home;
  }
  void GoSearch() override { calls.push_back("GoSearch"); }
  void Navigate(const std::string& address) override {
    calls.push_back("Navigate " + address);
    location = platform::NormalizeTypedAddress(address);
    // The page that loads takes its site's zoom, as the engine's does.
    zoom = SiteZoomOf(location);
  }
  double ZoomLevel() const override { return zoom; }
  void SetZoomLevel(double level) override { zoom = level; }
  void FireZoomRequest(int step) { signal_zoom_request().emit(step); }
  void Refresh() override { calls.push_back("Refresh"); }
  void Stop() override {
    calls.push_back("Stop");
    busy = false;
  }
  bool HasDocument() const override { return !location.empty(); }
  std::string LocationURL() const override { return location; }
  bool Busy() const override { return busy; }
  bool ShowsOwnPage() const override { return own_page; }
  void Exec(platform::PageCommand command) override { calls.push_back("Exec " + Name(command)); }
  // Answers on the main loop with `script_result`, as the engine does.
  void RunScript(const std::string& script, ScriptDone done) override {
    calls.push_back("RunScript");
    scripts.push_back(script);
    std::weak_ptr<int> alive = alive_;
    ScriptResult answer = script_result;
    Glib::signal_idle().connect_once([alive, answer, done] {
      if (!alive.expired()) done(answer);
    });
  }
  std::unique_ptr<platform::WebControl> CreateRelated() override {
    auto related = std::make_unique<FakeWebControl>();
    related->opener = this;
    return related;
  }

  // How the calls name the control's commands.
  static std::string Name(platform::PageCommand command) {
    using platform::PageCommand;
    switch (command) {
      case PageCommand::kSaveAs: return "SaveAs";
      case PageCommand::kPrint: return "Print";
      case PageCommand::kPrintPreview: return "PrintPreview";
      case PageCommand::kProperties: return "Properties";
      case PageCommand::kCopy: return "Copy";
      case PageCommand::kSelectAll: return "SelectAll";
      case PageCommand::kZoom: return "Zoom";
      case PageCommand::kFind: return "Find";
      case PageCommand::kViewSource: return "ViewSource";
      case PageCommand::kInternetOptions: return "InternetOptions";
      default: return "command " + std::to_string(static_cast<int>(command));
    }
  }

  // The engine's events.
  void FireTitle(const std::string& t) { signal_title_change().emit(t); }
  void FireBeforeNavigate(const std::string& a) { signal_before_navigate2().emit(a); }
  void FireDocumentComplete(const std::string& a) { signal_document_complete().emit(a); }
  void FireProgress(long p, long m) { signal_progress_change().emit(p, m); }
  void FireStatus(const std::string& t) { signal_status_text_change().emit(t); }
  platform::WebControl* FireNewWindow() { return signal_new_window2().emit(); }
  void FireClose() { signal_close_request().emit(); }
  void FireOpenLinkInNewTab(const std::string& a) { signal_open_link_in_new_tab().emit(a); }

  std::vector<std::string> calls;
  std::string location;
  std::string home = "about:blank";
  bool busy = false;
  double zoom = 1.0;
  bool own_page = false;  // an error page of the control's own is shown
  FakeWebControl* opener = nullptr;
  // What RunScript answers, and the scripts it was given.
  ScriptResult script_result;
  std::vector<std::string> scripts;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Focusable and typed into, so a test can see which keys reach the page.
  Gtk::Entry widget_;
};

}  // namespace test
