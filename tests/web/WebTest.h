// Shared pieces of the web tests: a window holding a real control and
// recording its events (the tests' stand-in for a browser page), running
// script in a page, pointer events, and second starts of the program.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Modal.h"
#include "platform/webcontrol/PageBar.h"
#include "platform/webcontrol/WebKitControl.h"
#include "tests/widget/WidgetTest.h"

namespace webtest {

// Waits for network answers, so a little longer than the widget tests.
constexpr int kWait = 20000;

// The events one control raised, in order.
struct Events {
  std::vector<std::string> titles;
  std::vector<std::string> statuses;
  std::vector<std::string> before_navigate;
  std::vector<std::string> document_complete;
  std::vector<std::pair<long, long>> progress;
  int close_requests = 0;
  void Clear() { *this = Events(); }
};

class Page {
 public:
  explicit Page(std::unique_ptr<platform::WebControl> control = platform::MakeWebKitControl())
      : control_(std::move(control)) {
    window_.set_default_size(800, 600);
    window_.add(control_->widget());
    window_.show_all();
    Connect();
  }
  ~Page() {
    for (auto& c : connections_) c.disconnect();
  }

  platform::WebControl& control() { return *control_; }
  platform::WebKitControl& web() { return dynamic_cast<platform::WebKitControl&>(*control_); }
  WebKitWebView* view() { return web().web_view(); }
  Gtk::Window& window() { return window_; }

  // Puts `control` in place of the page's own, as a page does when a new
  // window reuses it.
  void Swap(std::unique_ptr<platform::WebControl> control) {
    for (auto& c : connections_) c.disconnect();
    connections_.clear();
    window_.remove();
    control_ = std::move(control);
    window_.add(control_->widget());
    control_->widget().show();
    Connect();
  }

  std::string title() { return Text(webkit_web_view_get_title(view())); }
  bool WaitTitle(const std::string& expected, int ms = kWait) {
    return test::PumpUntil([&] { return title() == expected; }, ms);
  }
  bool WaitTitleContaining(const std::string& part, int ms = kWait) {
    return test::PumpUntil([&] { return title().find(part) != std::string::npos; }, ms);
  }
  bool WaitIdle(int ms = kWait) {
    return test::PumpUntil([&] { return !control_->Busy(); }, ms);
  }
  // Navigates and waits until the page carries `expected` as its title.
  bool Load(const std::string& url, const std::string& expected) {
    control_->Navigate(url);
    return WaitTitle(expected);
  }

  Events events;
  // Answers signal_new_window2; null refuses the window.
  std::function<platform::WebControl*()> on_new_window;

  static std::string Text(const char* text) { return text ? text : ""; }

 private:
  void Connect() {
    platform::WebControl& c = *control_;
    connections_ = {
        c.signal_title_change().connect(
            [this](const std::string& t) { events.titles.push_back(t); }),
        c.signal_status_text_change().connect(
            [this](const std::string& t) { events.statuses.push_back(t); }),
        c.signal_before_navigate2().connect(
            [this](const std::string& u) { events.before_navigate.push_back(u); }),
        c.signal_document_complete().connect(
            [this](const std::string& u) { events.document_complete.push_back(u); }),
        c.signal_progress_change().connect(
            [this](long p, long m) { events.progress.emplace_back(p, m); }),
        c.signal_close_request().connect([this] { ++events.close_requests; }),
        c.signal_new_window2().connect([this]() -> platform::WebControl* {
          return on_new_window ? on_new_window() : nullptr;
        }),
    };
  }

  Gtk::Window window_;
  std::unique_ptr<platform::WebControl> control_;
  std::vector<sigc::connection> connections_;
};

// The bar named `name` ("popup-bar", "hang-bar") over the page, while it is
// shown; null otherwise.
platform::PageBar* ShownBar(Page& page, const std::string& name);

// Lets the scripts of every site open windows without a click (the Internet
// options' setting), for tests of what happens to the windows pages open.
void AllowScriptWindows();

// Runs `script` in the page's main world and returns its value as text
// ("error: ..." when it threw).
std::string Eval(WebKitWebView* view, const std::string& script);

// Clicks at (x, y) of the view as the pointer would: a motion, a press and
// a release of `button` (the first by default), with the keys `state` held.
void Click(WebKitWebView* view, double x, double y, guint button = 1,
           GdkModifierType state = GdkModifierType(0));
// Moves the pointer to (x, y) of the view.
void PointAt(WebKitWebView* view, double x, double y);

// Answers every dialog with `answer` while it lives.
class Responder {
 public:
  explicit Responder(platform::ModalResponder answer)
      : previous_(platform::SetModalResponder(std::move(answer))) {}
  ~Responder() { platform::SetModalResponder(previous_); }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

 private:
  platform::ModalResponder previous_;
};

// Presses the button labelled `label` of a dialog a responder answers; a
// missing button fails the test and closes the dialog, so nothing hangs.
inline void Press(Gtk::Dialog& dialog, const std::string& label) {
  if (Gtk::Button* button = platform::FindButton(dialog, label)) {
    button->clicked();
    return;
  }
  ADD_FAILURE() << "no button \"" << label << "\" in \"" << dialog.get_title() << "\"";
  dialog.response(Gtk::RESPONSE_DELETE_EVENT);
}

// Every widget below `root`, the internal ones of the engine's view too.
std::vector<GtkWidget*> AllWidgets(GtkWidget* root);

// The entry of the child processes some tests start (a second start of the
// program): `mode` says what it does; it prints its finding on stdout.
int ChildMain(const std::string& mode);
constexpr const char* kChildVariable = "VEXTRAMO_WEB_TEST_CHILD";
// Runs this test program again in `mode` with `env` added to its
// environment, waits for it (a minute at most) and returns its stdout; its
// exit status goes to `status` and its stderr to `err`.
std::string RunChild(const std::string& mode,
                     const std::vector<std::pair<std::string, std::string>>& env, int* status,
                     std::string* err = nullptr);

}  // namespace webtest
