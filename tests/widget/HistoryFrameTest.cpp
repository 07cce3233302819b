// The history in the main window: visits recorded as pages finish, the
// typed-address list filled from the address boxes, 转到 → 历史记录 and its
// keys, and the options dialog's switch.
#include <gdk/gdkkeysyms.h>

#include "frame/MainFrame.h"
#include "history/HistoryWindow.h"
#include "history/TypedAddresses.h"
#include "res/resource.h"
#include "settings/OptionsDlg.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/widget/HistoryTest.h"
#include "tests/widget/WidgetTest.h"

namespace {

using test::FakeWebControl;

void SetOption(const char* option_key, const std::string& token) {
  platform::Key k;
  platform::Store().CreateKey(
      platform::Hive::LocalMachine,
      platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key), &k);
  for (const char* n : {"0", "1"}) platform::Store().DeleteValue(k, n);
  if (!token.empty()) platform::Store().SetValue(k, token, token);
}

class HistoryFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    strip().AddTab("", "http://one.test/", true);
    test::Pump(30);
  }
  CBrowserTabCtrl& strip() { return frame_->GetTabView()->strip(); }
  FakeWebControl* Current() {
    return dynamic_cast<FakeWebControl*>(strip().current_page()->browser().control());
  }
  // The current page loads `address` and names itself `title`.
  void Load(const std::string& address, const std::string& title) {
    FakeWebControl* page = Current();
    page->location = address;
    page->FireBeforeNavigate(address);
    if (!title.empty()) page->FireTitle(title);
    page->FireDocumentComplete(address);
  }
  int64_t Visits(const std::string& address) {
    auto page = history_.store().Find(address);
    return page ? page->visit_count : 0;
  }

  test::ScopedStore store_;
  test::ScopedHistory history_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(HistoryFrameTest, PagesThatFinishLoadingAreVisitsWithTheirTitles) {
  Load("http://a.example/", "Page A");
  EXPECT_EQ(Visits("http://a.example/"), 1);
  EXPECT_EQ(history_.store().TitleOf("http://a.example/"), "Page A");
  // A frame inside it completing is no visit of its own.
  Current()->FireDocumentComplete("http://ads.example/frame");
  EXPECT_EQ(Visits("http://ads.example/frame"), 0);
  EXPECT_EQ(Visits("http://a.example/"), 1);
  // The engine may tell the title after the load.
  Load("http://b.example/", "");
  Current()->FireTitle("Page B");
  EXPECT_EQ(history_.store().TitleOf("http://b.example/"), "Page B");
  // A page of any tab counts, current or not.
  FakeWebControl* background = Current();
  strip().AddTab("", "http://c.test/", true);
  background->location = "http://d.example/";
  background->FireDocumentComplete("http://d.example/");
  EXPECT_EQ(Visits("http://d.example/"), 1);
  // The control's own error page for an address is no visit, nor is its title.
  Current()->own_page = true;
  Load("http://a.example/", "无法打开网页");
  EXPECT_EQ(Visits("http://a.example/"), 1);
  EXPECT_EQ(history_.store().TitleOf("http://a.example/"), "Page A");
  Current()->own_page = false;
  // With the history off, nothing is kept.
  SetOption(history::kHistoryOption, "0");
  Load("http://e.example/", "Page E");
  EXPECT_EQ(Visits("http://e.example/"), 0);
  SetOption(history::kHistoryOption, "1");
  Load("http://e.example/", "Page E");
  EXPECT_EQ(Visits("http://e.example/"), 1);
}

TEST_F(HistoryFrameTest, WhatIsTypedAndOpenedJoinsTheTypedAddresses) {
  struct Case {
    const char* open_url;  // the address bar's setting
    const char* history;   // the history switch
    const char* typed;
    std::vector<std::string> list;
  };
  const Case cases[] = {
      {"0", "", "typed.example", {"http://typed.example"}},
      {"1", "1", "  http://Second.example/x ", {"http://Second.example/x", "http://typed.example"}},
      {"0", "", "typed.example", {"http://typed.example", "http://Second.example/x"}},
      // Nothing opens: nothing is recorded.
      {"", "", "third.example", {"http://typed.example", "http://Second.example/x"}},
      {"0", "0", "third.example", {"http://typed.example", "http://Second.example/x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetOption(settings::key::kOpenUrl, c.open_url);
    SetOption(history::kHistoryOption, c.history);
    frame_->address_bar().SetAddressText(c.typed);
    frame_->OnCommand(res::IDOK_ADDRESS);
    EXPECT_EQ(history::ReadTypedAddresses(), c.list);
  }
  // The drop-down list is read once, at start: a new window lists them.
  CAddressBar later;
  std::vector<std::string> list;
  for (const Gtk::TreeRow& row : later.address_box().get_model()->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    list.push_back(text);
  }
  EXPECT_EQ(list, (std::vector<std::string>{"address", "http://Second.example/x",
                                            "http://typed.example"}));
}

TEST_F(HistoryFrameTest, CtrlShiftHOpensTheHistoryWindowWhoseChoicesOpenTabs) {
  Gtk::MenuItem* item = frame_->menus().Item(res::ID_GO_HISTORY);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(test::MenuItemText(*item), "历史记录(H)");
  // The last item of 转到, after a line.
  Gtk::Menu* go = frame_->menus().Popup(frame_->menu_bar(), 3);
  ASSERT_NE(go, nullptr);
  std::vector<Gtk::Widget*> items = go->get_children();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items.back(), item);
  EXPECT_NE(dynamic_cast<Gtk::SeparatorMenuItem*>(items[items.size() - 2]), nullptr);

  // Ctrl+H stays the home page.
  test::SendKey(*frame_, GDK_KEY_h, GDK_CONTROL_MASK);
  const auto& calls = Current()->calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "GoHome"), 1);
  EXPECT_EQ(frame_->history_window(), nullptr);
  test::SendKey(*frame_, GDK_KEY_H, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_NE(frame_->history_window(), nullptr);
  EXPECT_TRUE(test::PumpUntil([&] { return frame_->history_window()->get_visible(); }));

  history_.store().AddVisit("http://seen.example/", "Seen", history::Now());
  frame_->history_window()->Refresh();
  const int before = strip().tab_count();
  Gtk::TreeModel::Path path;
  path.push_back(0);
  path.push_back(0);
  frame_->history_window()->list().row_activated(path,
                                                 *frame_->history_window()->list().get_column(0));
  ASSERT_EQ(strip().tab_count(), before + 1);
  EXPECT_EQ(Current()->calls.front(), "Navigate http://seen.example/");
}

TEST_F(HistoryFrameTest, TurningTheHistoryOffOnTheFirstOptionsPageClearsIt) {
  Load("http://a.example/", "Page A");
  history::RecordTypedAddress("http://typed.example/");
  COptionsDlg dialog;
  Gtk::CheckButton* box = nullptr;
  auto previous = platform::SetModalResponder([&](Gtk::Dialog& d) {
    box = platform::FindWidget<Gtk::CheckButton>(
        d, [](Gtk::CheckButton& b) { return b.get_label().find("记录浏览历史") == 0; });
    ASSERT_NE(box, nullptr);
    // A fresh store keeps the history.
    EXPECT_TRUE(box->get_active());
    box->set_active(false);
    platform::FindButton(d, "应用")->clicked();
  });
  EXPECT_EQ(dialog.DoModal(frame_.get()), COptionsDlg::kOk);
  EXPECT_EQ(settings::ReadOption(history::kHistoryOption), "0");
  EXPECT_EQ(history_.store().PageCount(), 0);
  EXPECT_TRUE(history::ReadTypedAddresses().empty());
  Load("http://b.example/", "Page B");
  EXPECT_EQ(history_.store().PageCount(), 0);

  // On again: shown unchecked, kept from now on.
  platform::SetModalResponder([&](Gtk::Dialog& d) {
    EXPECT_FALSE(box->get_active());
    box->set_active(true);
    platform::FindButton(d, "应用")->clicked();
  });
  EXPECT_EQ(dialog.DoModal(frame_.get()), COptionsDlg::kOk);
  platform::SetModalResponder(previous);
  EXPECT_EQ(settings::ReadOption(history::kHistoryOption), "1");
  Load("http://b.example/", "Page B");
  EXPECT_EQ(history_.store().PageCount(), 1);
}

}  // namespace
