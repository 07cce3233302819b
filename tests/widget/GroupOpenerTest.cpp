// Opening a tab group into the strip: only the tab that ends current loads,
// the others wait until they are shown (unless the setting says to load
// them all), a large group opens in slices with its current tab first, and
// the tab limit is told once with the number of pages left out.
#include "tabs/GroupOpener.h"

#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;
namespace key = settings::key;

void Set(const char* option_key, const std::string& token) {
  settings::WriteOption(option_key, settings::OldNames(option_key), token, token);
}

void Clear(const char* option_key) {
  platform::Key k;
  platform::Store().CreateKey(
      platform::Hive::LocalMachine,
      platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key), &k);
  for (const char* name : {"0", "1"}) platform::Store().DeleteValue(k, name);
}

FakeWebControl* Fake(CBrowserPageDlg* page) {
  return page ? dynamic_cast<FakeWebControl*>(page->browser().control()) : nullptr;
}

class GroupOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBrowserTabCtrl::SetCommandLineAddress("");
    window_.set_default_size(800, 600);
    window_.add(strip_);
    window_.show_all();
    strip_.ResetTabs();  // the start tab on about:blank
    test::Pump(20);
  }
  // A group of pages "http://gN.test/".
  static void StoreGroup(const std::string& name, int items) {
    std::vector<groups::GroupItem> list;
    for (int i = 0; i < items; ++i) {
      list.push_back({std::to_string(i), "http://g" + std::to_string(i) + ".test/"});
    }
    ASSERT_EQ(groups::WriteGroupItems(name, list), 0);
  }
  void OpenAndWait(const std::string& name) {
    groups::OpenGroup(name, "Tess", opener_);
    opener_.Run();
    ASSERT_TRUE(test::PumpUntil([&] { return !opener_.busy(); }, 20000));
  }
  // The strip as a string: each tab by its address ("b" for about:blank,
  // "gN" for a group's page), "*" after the current tab, a tab that has not
  // loaded in parentheses.
  std::string State() {
    std::string out;
    for (int i = 0; i < strip_.tab_count(); ++i) {
      std::string address = strip_.tab_address(i);
      std::string name = address == "about:blank" ? "b" : address.substr(7, address.find('.') - 7);
      if (i == strip_.current_tab()) name += "*";
      if (!strip_.page(i)) name = "(" + name + ")";
      out += (i ? " " : "") + name;
    }
    return out;
  }

  test::ScopedStore store_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
  CGroupOpener opener_{strip_};
};

TEST_F(GroupOpenerTest, OnlyTheTabThatEndsCurrentLoadsUnlessTheSettingSaysAll) {
  StoreGroup("Four", 4);
  struct Case {
    const char* close;
    const char* load_when_shown;
    const char* state;
  };
  const Case cases[] = {
      {"0", "1", "b (g0) (g1) (g2) g3*"},
      {"1", "1", "(g0) (g1) (g2) g3*"},
      {"1", "", "(g0) (g1) (g2) g3*"},  // nothing stored: on
      {"1", "0", "g0 g1 g2 g3*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("close ") + c.close + " load when shown " + c.load_when_shown);
    strip_.ResetTabs();
    Set(key::kClose, c.close);
    if (*c.load_when_shown) {
      Set(key::kLoadWhenShown, c.load_when_shown);
    } else {
      Clear(key::kLoadWhenShown);
    }
    OpenAndWait("Four");
    EXPECT_EQ(State(), c.state);
  }
  // A tab that waits is captioned with its address and knows what it was
  // opened with; showing it loads it, and its page reports its address.
  Set(key::kLoadWhenShown, "1");
  Set(key::kClose, "0");
  strip_.ResetTabs();
  OpenAndWait("Four");
  EXPECT_EQ(strip_.caption(1), "    http://g0.test/");
  EXPECT_EQ(strip_.model().tab(1)->creation_caption(), "Tess");
  std::vector<std::string> reports;
  strip_.signal_address_report().connect([&](const std::string& a) { reports.push_back(a); });
  strip_.set_current_page(2);  // as a click on the tab does
  ASSERT_NE(strip_.page(2), nullptr);
  EXPECT_EQ(Fake(strip_.page(2))->calls, std::vector<std::string>{"Navigate http://g1.test/"});
  EXPECT_EQ(State(), "b (g0) g1* (g2) g3");
  EXPECT_EQ(reports, std::vector<std::string>{"http://g1.test/"});
  // Saved as a group, the tabs that have not loaded keep their addresses.
  strip_.SaveTabsToGroup("Again");
  std::vector<std::string> saved;
  for (const groups::GroupItem& item : groups::ReadGroupItems("Again"))
    saved.push_back(item.address);
  EXPECT_EQ(saved, (std::vector<std::string>{"about:blank", "http://g0.test/", "http://g1.test/",
                                             "http://g2.test/", "http://g3.test/"}));
}

TEST_F(GroupOpenerTest, ALargeGroupOpensInSlicesWithItsCurrentTabFirst) {
  StoreGroup("Large", 400);
  Set(key::kClose, "0");
  groups::OpenGroup("Large", "", opener_);
  opener_.Run();
  // The window gets back to its events before every tab is there; the tab
  // that ends current is there already, loaded.
  EXPECT_TRUE(opener_.busy());
  EXPECT_LT(strip_.tab_count(), 401);
  ASSERT_NE(strip_.current_page(), nullptr);
  EXPECT_EQ(strip_.tab_address(strip_.current_tab()), "http://g399.test/");
  ASSERT_TRUE(test::PumpUntil([&] { return !opener_.busy(); }, 20000));
  ASSERT_EQ(strip_.tab_count(), 401);
  for (int i = 1; i <= 400; ++i) {
    EXPECT_EQ(strip_.tab_address(i), "http://g" + std::to_string(i - 1) + ".test/") << i;
  }
  EXPECT_EQ(strip_.current_tab(), 400);
  int loaded = 0;
  for (int i = 0; i < strip_.tab_count(); ++i) loaded += strip_.page(i) != nullptr;
  EXPECT_EQ(loaded, 2) << "the start tab and the group's current tab";
}

TEST_F(GroupOpenerTest, AGroupPastTheLimitStopsThereAndTellsOnceHowManyWereLeftOut) {
  struct Case {
    const char* close;
    int items;
    int tabs;      // tabs open afterwards
    int left_out;  // 0: nothing told
  };
  const Case cases[] = {
      {"0", 480, 470, 11},  // beside the start tab
      {"1", 480, 470, 10},  // the start tab makes way for the group
      {"0", 469, 470, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("close ") + c.close + ", " + std::to_string(c.items) + " items");
    strip_.ResetTabs();
    StoreGroup("Big" + std::to_string(c.items), c.items);
    Set(key::kClose, c.close);
    test::BoxRecorder boxes;
    OpenAndWait("Big" + std::to_string(c.items));
    EXPECT_EQ(strip_.tab_count(), c.tabs);
    if (c.left_out == 0) {
      EXPECT_TRUE(boxes.shown().empty());
      continue;
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Vextramo 警告   ");
    EXPECT_EQ(boxes.shown()[0].text, "你已经超过了列表界限了         .\n分组中有 " +
                                         std::to_string(c.left_out) + " 个网页没有打开.");
    // The last page that fitted is current.
    EXPECT_EQ(strip_.tab_address(strip_.current_tab()),
              "http://g" + std::to_string(c.items - c.left_out - 1) + ".test/");
  }
}

}  // namespace
