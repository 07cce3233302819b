// A control made while the engine was held passes on every event of the
// engine control it is handed, so the page that holds it hears them all.
#include "platform/webcontrol/HeldControl.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;

// Connects a recording handler to nine signals of a held control while it still has no engine,
// then attaches a fake engine and fires one event of each kind at it. The handlers append to one
// shared list in firing order, so an event that is lost, doubled or passed on with other arguments
// makes the single comparison at the end fail.
TEST(HeldControlTest, EveryEventOfTheEngineControlIsPassedOn) {
  platform::HeldControl held;
  std::vector<std::string> heard;
  // The handler outlives this call, so it copies what and refers only to heard, which lives as
  // long as the test: note("title") called with "t" appends "title t".
  auto note = [&](std::string what) { return [&heard, what](const std::string& a) { heard.push_back(what + " " + a); }; };
  held.signal_status_text_change().connect(note("status"));
  held.signal_title_change().connect(note("title"));
  held.signal_before_navigate2().connect(note("before"));
  held.signal_document_complete().connect(note("complete"));
  held.signal_open_link_in_new_tab().connect(note("link"));
  held.signal_progress_change().connect(
      [&](long p, long m) { heard.push_back("progress " + std::to_string(p) + "/" + std::to_string(m)); });
  held.signal_close_request().connect([&] { heard.push_back("close"); });
  held.signal_zoom_request().connect([&](int step) { heard.push_back("zoom " + std::to_string(step)); });
  held.signal_new_window2().connect([&]() -> platform::WebControl* {
    heard.push_back("window");
    return nullptr;
  });

  auto engine = std::make_unique<FakeWebControl>();
  // Taken before the move, after which engine is null and the fake could not be reached.
  FakeWebControl& fake = *engine;
  held.Attach(std::move(engine));
  fake.FireStatus("s");
  fake.FireTitle("t");
  fake.FireBeforeNavigate("http://b.test/");
  fake.FireDocumentComplete("http://c.test/");
  fake.FireOpenLinkInNewTab("http://l.test/");
  fake.FireProgress(3, 10);
  fake.FireClose();
  fake.FireZoomRequest(-1);
  fake.FireNewWindow();
  EXPECT_EQ(heard, (std::vector<std::string>{"status s", "title t", "before http://b.test/",
                                             "complete http://c.test/", "link http://l.test/",
                                             "progress 3/10", "close", "zoom -1", "window"}));
}

}  // namespace
