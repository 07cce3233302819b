#include "tabs/core/TabStripModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "platform/Gbk.h"

namespace {

using Span = CTabStripModel::TabSpan;
using Reason = CTabStripModel::LoadReason;

std::string Name(const std::string& address) {
  if (address.empty()) return "-";
  return address == "about:blank" ? "b" : address;
}

// A page that only remembers what the model asked of it.
class FakePage : public CTabPage {
 public:
  FakePage(std::string location, std::vector<std::string>& log)
      : location_(std::move(location)), log_(log) {}
  std::string GetLocationURL() const override { return location_; }
  const std::string& title() const override { return title_; }
  bool IsBusy() const override { return busy_; }
  void Open(const std::string& address) override {
    if (!address.empty()) location_ = address;
  }
  void NotifyAddress() override { log_.push_back("notify " + Name(location_)); }
  void SetCurrent(bool current) override { current_ = current; }
  bool current() const { return current_; }
  std::string history_state() const override { return history_; }
  bool plays_sound() const override { return sound_; }

  std::string title_;
  std::string history_;
  bool busy_ = false;
  bool sound_ = false;

 private:
  std::string location_;
  std::vector<std::string>& log_;
  bool current_ = false;
};

// A model whose state reads as a string: each tab by its address ("b" for
// about:blank, "-" for none), "*" after the current tab, an unloaded tab in
// parentheses, as in "0 1* (2) 3". What the pages reported and which tabs
// loaded (and why) are logged. The model's clock stands still until a test
// moves `now`.
class Strip {
 public:
  explicit Strip(const std::string& state) {
    model.SetClock([this] { return now; });
    model.SetPageFactory([this](CTab& tab, Reason reason) {
      const char* why = reason == Reason::kShown        ? ""
                        : reason == Reason::kBackground ? " background"
                                                        : " window";
      loads.push_back("load " + Name(tab.address()) + why);
      return std::make_unique<FakePage>(tab.address(), log);
    });
    // The strip answers an empty model with its start tab.
    model.signal_empty().connect([this] { model.Add("", "s", true); });
    std::istringstream in(state);
    std::string word;
    int current = -1;
    while (in >> word) {
      bool unloaded = word.front() == '(';
      if (unloaded) word = word.substr(1, word.size() - 2);
      bool is_current = word.back() == '*';
      if (is_current) word.pop_back();
      std::string address = word == "b" ? "about:blank" : word == "-" ? "" : word;
      model.Insert(std::make_unique<CTab>("", address), model.count(), !unloaded);
      if (is_current) current = model.count() - 1;
    }
    model.Select(current);
    log.clear();
    loads.clear();
  }

  std::string State() const {
    std::string out;
    for (int i = 0; i < model.count(); ++i) {
      CTab& tab = *model.tab(i);
      std::string name = Name(tab.address()) + (i == model.current() ? "*" : "");
      if (!tab.loaded()) name = "(" + name + ")";
      out += (i ? " " : "") + name;
      // Only the current tab's page takes itself for the current one.
      if (auto* page = static_cast<FakePage*>(tab.page())) {
        EXPECT_EQ(page->current(), i == model.current()) << "the page of tab " << i;
      }
    }
    return out;
  }
  std::string Log() const {
    std::string out;
    for (const auto& line : loads) out += (out.empty() ? "" : ", ") + line;
    for (const auto& line : log) out += (out.empty() ? "" : ", ") + line;
    return out;
  }

  std::chrono::steady_clock::time_point now{};
  CTabStripModel model;
  std::vector<std::string> log;
  std::vector<std::string> loads;
};

TEST(TabModelTest, EachCloseLeavesTheRightTabCurrent) {
  enum Op { kCurrent, kContext, kFirst, kAll, kKeepCurrent, kKeepContext, kById };
  struct Case {
    const char* before;
    Op op;
    int context;  // the context index, or the tab asking to close
    const char* after;
    const char* log;  // pages loaded, then what the pages reported
  };
  const Case cases[] = {
      {"0 1 2* 3 4", kCurrent, 0, "0 1* 3 4", "notify 1"},
      {"0* 1 2 3", kCurrent, 0, "1* 2 3", "notify 1"},
      {"0 1 2 3*", kCurrent, 0, "0 1 2*", "notify 2"},
      // Closing the only tab starts over with a start tab.
      {"0*", kCurrent, 0, "s*", "load s"},
      // The context tab's left neighbour becomes current, whichever was.
      {"0 1* 2 3 4", kContext, 3, "0 1 2* 4", "notify 2"},
      {"0 1 2 3* 4", kContext, 0, "1* 2 3 4", "notify 1"},
      {"0 1 2 3 4*", kContext, 4, "0 1 2 3*", "notify 3"},
      {"0*", kContext, 0, "s*", "load s"},
      // A right click past the last tab names no tab: nothing closes.
      {"0 1 2* 3 4", kContext, 5, "0 1 2* 3 4", ""},
      {"0 1 2* 3 4", kFirst, 0, "1 2 3 4*", "notify 4"},
      {"0*", kFirst, 0, "0*", ""},
      {"0 1* 2", kAll, 0, "s*", "load s"},
      {"0 1 2 3 4* 5", kKeepCurrent, 0, "4*", ""},
      {"0 1* 2 3 4 5", kKeepContext, 4, "4*", "notify 4"},
      {"0 1* 2", kKeepContext, 3, "0 1* 2", ""},
      // A page's own close request follows the context rule.
      {"0 1 2 3*", kById, 1, "0* 2 3", "notify 0"},
      // An unloaded tab that becomes current loads first.
      {"0 (1) 2*", kCurrent, 0, "0 1*", "load 1, notify 1"},
      {"(0) 1*", kFirst, 0, "1*", "notify 1"},
      {"1* (2) (3)", kFirst, 0, "(2) 3*", "load 3, notify 3"},
      {"0* (1) (2)", kKeepContext, 2, "2*", "load 2, notify 2"},
      {"(0) 1* (2) 3", kContext, 1, "0* (2) 3", "load 0, notify 0"},
      {"(0) (1) 2*", kAll, 0, "s*", "load s"},
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    strip.model.set_context(c.context);
    switch (c.op) {
      case kCurrent:
        strip.model.CloseCurrent();
        break;
      case kContext:
        strip.model.CloseContext();
        break;
      case kFirst:
        strip.model.CloseFirst();
        break;
      case kAll:
        strip.model.CloseAll();
        break;
      case kKeepCurrent:
        strip.model.CloseAllButCurrent();
        break;
      case kKeepContext:
        strip.model.CloseAllButContext();
        break;
      case kById:
        strip.model.CloseById(strip.model.tab(c.context)->id());
        break;
    }
    EXPECT_EQ(strip.State(), c.after) << c.before << " op " << c.op;
    EXPECT_EQ(strip.Log(), c.log) << c.before << " op " << c.op;
  }
}

// Close All closes the tabs the user was asked about; a tab that came
// while the question was up (an address handed over) stays.
TEST(TabModelTest, CloseAllSparesTabsOpenedWhileTheUserWasAsked) {
  struct Case {
    const char* before;
    int added;  // tabs added after the question, the last one current
    const char* after;
  };
  const Case cases[] = {
      {"0 1* 2", 0, "s*"},
      {"0 1* 2", 1, "x*"},
      {"0 1* 2", 2, "x x*"},
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    std::vector<unsigned> asked = strip.model.TabIds();
    for (int i = 0; i < c.added; ++i) strip.model.Add("", "x", true);
    strip.model.CloseTabsOf(asked);
    EXPECT_EQ(strip.State(), c.after) << c.before << " + " << c.added;
  }
  // A tab the user added in the background stays too; it becomes current.
  Strip strip("0* 1");
  std::vector<unsigned> asked = strip.model.TabIds();
  strip.model.Add("", "x", false);
  strip.model.CloseTabsOf(asked);
  EXPECT_EQ(strip.State(), "x*");
}

TEST(TabModelTest, NewTabsGoRightOfTheCurrentOneAndLoadWhenShown) {
  enum Op { kAdd, kAddBackground, kNext, kPrevious, kSelect, kBlank, kWindow, kLink };
  struct Case {
    const char* before;
    Op op;
    int index;  // the tab selected
    bool lazy;
    const char* after;
    const char* log;
  };
  const Case cases[] = {
      {"0 1* 2", kAdd, 0, true, "0 1 x* 2", "load x"},
      {"0 1* 2", kAddBackground, 0, true, "0 1* (x) 2", ""},
      {"0 1* 2", kAddBackground, 0, false, "0 1* x 2", "load x background"},
      {"0 1 2*", kNext, 0, true, "0* 1 2", "notify 0"},
      {"0* 1 2", kPrevious, 0, true, "0 1 2*", "notify 2"},
      {"0* (1) 2", kNext, 0, true, "0 1* 2", "load 1, notify 1"},
      {"0* (1) (2)", kSelect, 2, true, "0 (1) 2*", "load 2"},
      {"0* 1", kSelect, 1, true, "0 1*", ""},
      // The first blank tab takes the address and becomes current, loaded
      // or not; with none there is nothing to reuse.
      {"0* b 2 b", kBlank, 0, true, "0 x* 2 b", ""},
      {"0* (b) 2", kBlank, 0, true, "0 x* 2", "load x"},
      {"0* 1 2", kBlank, 0, true, "0* 1 2", ""},
      // A window a page asks for lands in a blank tab, else in a new tab in
      // the background; either is loaded for the window.
      {"0 b 2*", kWindow, 0, true, "0 b* 2", ""},
      {"0 (b) 2*", kWindow, 0, true, "0 -* 2", "load - window"},
      {"0* 1", kWindow, 0, true, "0* - 1", "load - window"},
      // A link opened in a new tab waits in the background, even where a
      // blank tab could take it.
      {"0 b 2*", kLink, 0, true, "0 b 2* (x)", ""},
      {"0 1* 2", kLink, 0, false, "0 1* x 2", "load x background"},
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    strip.model.set_lazy(c.lazy);
    switch (c.op) {
      case kAdd:
        strip.model.Add("", "x", true);
        break;
      case kAddBackground:
        strip.model.Add("", "x", false);
        break;
      case kNext:
        strip.model.SelectNext();
        break;
      case kPrevious:
        strip.model.SelectPrevious();
        break;
      case kSelect:
        strip.model.Select(c.index);
        break;
      case kBlank:
        strip.model.OpenInBlankTab("x");
        break;
      case kWindow:
        strip.model.OpenNewWindowTab();
        break;
      case kLink:
        strip.model.OpenLinkTab("x");
        break;
    }
    EXPECT_EQ(strip.State(), c.after) << c.before << " op " << c.op;
    EXPECT_EQ(strip.Log(), c.log) << c.before << " op " << c.op;
  }
}

// Windows a page opens one after another stand after its tab in the order
// opened; once the user has been on another tab, the next one goes right of
// the current tab again.
TEST(TabModelTest, WindowsAPageOpensOneAfterAnotherStandInTheOrderOpened) {
  struct Case {
    const char* before;
    // "w" the current page opens a window, which then loads "w1", "w2"...;
    // "l" it opens a link in a new tab, "l1", "l2"...;
    // "a" a tab opened in the background; "s<i>" tab i is chosen;
    // "x<i>" tab i goes.
    const char* steps;
    const char* after;
  };
  const Case cases[] = {
      {"0 1* 2", "w w w", "0 1* w1 w2 w3 2"},
      {"0*", "w w", "0* w1 w2"},
      {"0 1* 2", "w s0 s1 w", "0 1* w2 w1 2"},
      {"0 1* 2", "w a w", "0 1* (x) w1 w2 2"},
      // The last of them gone, the next follows the one before it.
      {"0 1* 2", "w w x3 w", "0 1* w1 w3 2"},
      // Each page's run is its own.
      {"0* 1", "w s2 w", "0 w1 1* w2"},
      // Links opened in new tabs line up with the windows.
      {"0 1* 2", "l w l", "0 1* (l1) w1 (l2) 2"},
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    std::istringstream in(c.steps);
    std::string step;
    int windows = 0, links = 0;
    while (in >> step) {
      if (step == "w") {
        int at = strip.model.OpenNewWindowTab();
        ASSERT_GE(at, 0) << c.steps;
        strip.model.tab(at)->page()->Open("w" + std::to_string(++windows));
      } else if (step == "l") {
        ASSERT_GE(strip.model.OpenLinkTab("l" + std::to_string(++links)), 0) << c.steps;
      } else if (step == "a") {
        strip.model.Add("", "x", false);
      } else if (step[0] == 's') {
        strip.model.Select(std::stoi(step.substr(1)));
      } else if (step[0] == 'x') {
        strip.model.Discard(std::stoi(step.substr(1)));
      }
    }
    EXPECT_EQ(strip.State(), c.after) << c.before << " then " << c.steps;
  }
}

// A tab dragged along the row moves to the place it is let go; the current
// and the context tab stay the same tabs, and no page loads.
TEST(TabModelTest, AMovedTabTakesItsNewPlaceAndTheCurrentOneStays) {
  struct Case {
    const char* before;
    int from, to;
    int context;  // before the move; -1 none
    const char* after;
    int context_after;
  };
  const Case cases[] = {
      {"0 1* 2 3", 1, 3, -1, "0 2 3 1*", -1},
      {"0 1* 2 3", 3, 0, 2, "3 0 1* 2", 3},
      {"0* (1) 2 3", 1, 2, 1, "0* 2 (1) 3", 2},
      {"0 1 2* 3", 0, 3, 0, "1 2* 3 0", 3},
      {"0 1 2* 3", 3, 1, -1, "0 3 1 2*", -1},
      {"0 1* 2", 1, 1, -1, "0 1* 2", -1},  // onto itself
      {"0 1* 2", 1, 3, -1, "0 1* 2", -1},  // past the end: no tab there
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    if (c.context >= 0) strip.model.set_context(c.context);
    std::vector<std::pair<int, int>> moved;
    strip.model.signal_moved().connect([&](int from, int to) { moved.emplace_back(from, to); });
    strip.model.Move(c.from, c.to);
    EXPECT_EQ(strip.State(), c.after) << c.before << " " << c.from << " to " << c.to;
    if (c.context >= 0) {
      EXPECT_EQ(strip.model.context(), c.context_after) << c.before;
    }
    EXPECT_EQ(moved.size(), std::string(c.before) == c.after ? 0u : 1u) << c.before;
    EXPECT_TRUE(strip.loads.empty()) << c.before;
  }
}

TEST(TabModelTest, TheLimitIsFourHundredSeventyTabsForEveryWayIn) {
  Strip strip("0*");
  while (strip.model.count() < CTabStripModel::kMaxTabs) {
    ASSERT_GE(strip.model.Insert(std::make_unique<CTab>("", "x"), 1, false), 0);
  }
  EXPECT_EQ(strip.model.Add("", "y", true), -1);
  EXPECT_EQ(strip.model.Add("", "y", false), -1);
  EXPECT_EQ(strip.model.Insert(std::make_unique<CTab>("", "y"), 1, false), -1);
  // A page's window is refused rather than given another tab's page.
  EXPECT_EQ(strip.model.OpenNewWindowTab(), -1);
  EXPECT_EQ(strip.model.OpenLinkTab("y"), -1);
  EXPECT_EQ(strip.model.count(), CTabStripModel::kMaxTabs);
  EXPECT_EQ(strip.model.current(), 0);
  EXPECT_EQ(strip.Log(), "");
  // A blank tab still takes the window at the limit.
  strip.model.tab(5)->SetStoredAddress("about:blank");
  EXPECT_EQ(strip.model.OpenNewWindowTab(), 5);
  EXPECT_EQ(strip.model.count(), CTabStripModel::kMaxTabs);
}

TEST(TabModelTest, CaptionsComeFromTheTitleElseTheAddressUnderTheWidthRule) {
  Strip strip("0*");
  int width = 10;
  strip.model.SetCaptionWidth([&] { return width; });
  // A tab that waits to be shown tells what it will show.
  strip.model.Insert(std::make_unique<CTab>("", CTab::Snapshot{"http://a.test/long", "", "", 0, ""}), 1,
                     false);
  strip.model.Insert(std::make_unique<CTab>("", CTab::Snapshot{"http://b.test/", "B page", "", 0, ""}),
                     2, false);
  EXPECT_EQ(strip.model.tab(1)->caption(), "    http://a.te...");
  EXPECT_EQ(strip.model.tab(2)->caption(), "    B page");
  // One that loads at once waits for its page's title.
  strip.model.Add("", "http://c.test/", true);
  EXPECT_EQ(strip.model.tab(1)->caption(), CTabStripModel::kLoadingCaption);
  // Loading keeps the caption until the page names itself.
  strip.model.Select(3);
  EXPECT_EQ(strip.model.tab(3)->caption(), "    B page");
  // Keep-one cuts the kept caption anew, under the width of the moment.
  width = 30;
  strip.model.SetTabCaption(*strip.model.tab(3), "A title longer than ten bytes");
  width = 10;
  strip.model.KeepOnly(3);
  EXPECT_EQ(strip.State(), "http://b.test/*");
  EXPECT_EQ(strip.model.tab(0)->caption(), "    A title lon...");
}

TEST(TabModelTest, AnUnloadedTabKeepsItsPlaceAndWhatItShowed) {
  Strip strip("0* 1 2");
  auto* page = static_cast<FakePage*>(strip.model.tab(1)->page());
  page->title_ = "One";
  page->Open("http://one.test/later");
  strip.model.Unload(0);  // the current tab stays loaded
  strip.model.Unload(1);
  EXPECT_EQ(strip.State(), "0* (http://one.test/later) 2");
  EXPECT_EQ(strip.model.tab(1)->title(), "One");
  strip.model.Select(1);
  EXPECT_EQ(strip.Log(), "load http://one.test/later");
}

TEST(TabModelTest, TabsHiddenLongEnoughAreUnloadedAgain) {
  using namespace std::chrono_literals;
  struct Case {
    const char* before;
    int busy;     // a tab whose page is loading, -1 for none
    int sound;    // a tab whose page plays sound, -1 for none
    int select;   // the tab made current at minute 10, -1 for none
    int minutes;  // when the tabs are asked to go
    const char* after;
    int unloaded;
  };
  const Case cases[] = {
      {"0 1* 2", -1, -1, -1, 30, "(0) 1* (2)", 2},
      {"0 1* 2", -1, -1, -1, 29, "0 1* 2", 0},
      {"(0) 1* 2 (3)", -1, -1, -1, 60, "(0) 1* (2) (3)", 1},
      // The time counts from when a tab was last current, not from its opening.
      {"0* 1 2", -1, -1, 1, 35, "0 1* (2)", 1},
      {"0* 1 2", -1, -1, 1, 40, "(0) 1* (2)", 2},
      // A page that is loading or playing sound stays, and so does one with
      // nothing to load again.
      {"0 1* 2", 2, -1, -1, 60, "(0) 1* 2", 1},
      {"0 1* 2", -1, 0, -1, 60, "0 1* (2)", 1},
      {"- 1*", -1, -1, -1, 60, "- 1*", 0},
  };
  for (const Case& c : cases) {
    Strip strip(c.before);
    std::vector<int> told;
    strip.model.signal_unloaded().connect([&](int i) { told.push_back(i); });
    if (c.busy >= 0) static_cast<FakePage*>(strip.model.tab(c.busy)->page())->busy_ = true;
    if (c.sound >= 0) static_cast<FakePage*>(strip.model.tab(c.sound)->page())->sound_ = true;
    const auto start = strip.now;
    if (c.select >= 0) {
      strip.now = start + 10min;
      strip.model.Select(c.select);
    }
    strip.now = start + std::chrono::minutes(c.minutes);
    EXPECT_EQ(strip.model.UnloadHidden(30min), c.unloaded) << c.before << " at " << c.minutes;
    EXPECT_EQ(strip.State(), c.after) << c.before << " at " << c.minutes;
    EXPECT_EQ(static_cast<int>(told.size()), c.unloaded) << c.before << " at " << c.minutes;
    EXPECT_EQ(strip.Log(), "") << "nothing loads or reports";
  }

  // An unloaded tab keeps what its page showed, with the back and forward list.
  Strip strip("0 1*");
  auto* page = static_cast<FakePage*>(strip.model.tab(0)->page());
  page->title_ = "Zero";
  page->history_ = "list of 0";
  strip.model.SetTabCaption(*strip.model.tab(0), "Zero");
  strip.now += 30min;
  ASSERT_EQ(strip.model.UnloadHidden(30min), 1);
  EXPECT_EQ(strip.model.tab(0)->snapshot(), (CTab::Snapshot{"0", "Zero", "", 0, "list of 0"}));
  EXPECT_EQ(strip.model.tab(0)->caption(), "    Zero");
}

TEST(TabStripModelTest, TheRightButtonNamesTheTabByItsHorizontalExtent) {
  // Three tabs side by side, as the strip lays them out: 10..80, 82..150,
  // 150..230 (the last two touch).
  const std::vector<Span> tabs = {{10, 80}, {82, 150}, {150, 230}};
  struct Case {
    const char* where;
    int x;
    int context;
  };
  const Case cases[] = {
      {"inside tab 0", 11, 0},
      {"middle of tab 1", 120, 1},
      {"inside the last tab", 229, 2},
      {"on tab 0's left edge", 10, 3},
      {"in the gap between tabs 0 and 1", 81, 3},
      {"on tab 0's right edge", 80, 3},
      {"on the line two tabs share", 150, 3},
      {"right of the last tab", 400, 3},
      {"left of the first tab", 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTabStripModel::ContextIndexAt(tabs, c.x), c.context) << c.where;
  EXPECT_EQ(CTabStripModel::ContextIndexAt({}, 50), 0) << "no tabs";
  // A tab scrolled out of sight spans nothing and is never named.
  EXPECT_EQ(CTabStripModel::ContextIndexAt({{0, 0}, {5, 50}}, 0), 2);
  EXPECT_EQ(CTabStripModel::ContextIndexAt({{0, 0}, {5, 50}}, 6), 1);
}

TEST(TabStripModelTest, ATabDrawsAtMostSixtyThreeBytesOfItsCaption) {
  const std::string ascii63(63, 'a');
  EXPECT_EQ(CTabStripModel::DrawnCaption(ascii63), ascii63);
  EXPECT_EQ(CTabStripModel::DrawnCaption(ascii63 + "bc"), ascii63);
  EXPECT_EQ(CTabStripModel::DrawnCaption("    Page"), "    Page");
  // Two bytes a character: 31 whole characters fit, never half of the 32nd.
  std::string cjk;
  for (int i = 0; i < 40; ++i) cjk += "标";
  std::string drawn = CTabStripModel::DrawnCaption(" " + cjk);
  EXPECT_EQ(platform::GbkLength(drawn), 63u);
  drawn = CTabStripModel::DrawnCaption(cjk);
  EXPECT_EQ(platform::GbkLength(drawn), 62u);
  EXPECT_EQ(drawn, cjk.substr(0, 31 * 3));
}

}  // namespace
