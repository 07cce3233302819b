// The history window: days and their pages, the search box, open, delete,
// clearing a time range, and following the history as it changes.
#include "history/HistoryWindow.h"

#include <gdk/gdkkeysyms.h>

#include "history/TypedAddresses.h"
#include "tests/widget/HistoryTest.h"
#include "tests/widget/WidgetTest.h"

namespace {

// Visit times are in seconds, so taking this off a time moves a visit back by 24 hours.
constexpr int64_t kDay = 86400;

class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = history::Now();
    // Yesterday's visits stand around its noon, so that none of them falls
    // on another day however close to midnight the test runs.
    GDateTime* t = g_date_time_new_from_unix_local(now_);
    GDateTime* midnight = g_date_time_new_local(g_date_time_get_year(t), g_date_time_get_month(t),
                                                g_date_time_get_day_of_month(t), 0, 0, 0);
    yesterday_ = g_date_time_to_unix(midnight) - kDay / 2;
    g_date_time_unref(midnight);
    g_date_time_unref(t);
    store().AddVisit("http://alpha.example/", "Alpha", now_);
    store().AddVisit("http://alpha.example/", "Alpha", yesterday_);
    store().AddVisit("http://alpha.example/", "Alpha", yesterday_ - 60);
    store().AddVisit("http://beta.example/", "Beta", yesterday_ + 5);
    store().AddVisit("http://old.example/", "", now_ - 40 * kDay);
    window_ = std::make_unique<CHistoryWindow>(&store());
    window_->signal_open().connect([this](const std::string& a) { opened_.push_back(a); });
    window_->Present(nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return window_->get_mapped(); }));
  }
  history::HistoryStore& store() { return history_.store(); }

  // The list as text: a day's line, then its pages indented.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    const auto& c = window_->columns();
    for (const Gtk::TreeRow& day : window_->rows()->children()) {
      out.push_back(Glib::ustring(day[c.title]));
      for (const Gtk::TreeRow& page : day.children()) {
        out.push_back("  " + Glib::ustring(page[c.title]) + " | " + Glib::ustring(page[c.address]));
      }
    }
    return out;
  }
  // Turns a time into its local calendar date and words it through DayText against now_, so
  // expected lines match whatever day the test runs on.
  std::string Day(int64_t when) {
    GDateTime* t = g_date_time_new_from_unix_local(when);
    gchar* text = g_date_time_format(t, "%Y-%m-%d");
    std::string day = text;
    g_free(text);
    g_date_time_unref(t);
    return CHistoryWindow::DayText(day, now_);
  }
  // The indices go from the top level down: {1} is the second day, {1, 1} the second page under
  // it. What was selected before is cleared, so buttons react to this row alone.
  void Select(std::vector<int> indices) {
    Gtk::TreeModel::Path path;
    for (int i : indices) path.push_back(i);
    window_->list().get_selection()->unselect_all();
    window_->list().get_selection()->select(path);
  }

  test::ScopedStore store_;
  test::ScopedHistory history_;
  int64_t now_ = 0;
  int64_t yesterday_ = 0;
  std::unique_ptr<CHistoryWindow> window_;
  std::vector<std::string> opened_;
};

TEST_F(HistoryWindowTest, PagesStandUnderTheirDaysNewestFirst) {
  EXPECT_EQ(window_->get_title(), "历史记录");
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         Day(now_), "  Alpha | http://alpha.example/", Day(yesterday_),
                         "  Beta | http://beta.example/", "  Alpha | http://alpha.example/",
                         Day(now_ - 40 * kDay), "  http://old.example/ | http://old.example/"}));
  EXPECT_EQ(Day(now_).rfind("今天 - ", 0), 0u);
  EXPECT_EQ(Day(yesterday_).rfind("昨天 - ", 0), 0u);
  EXPECT_EQ(CHistoryWindow::DayText("2024-05-02", now_), "2024年5月2日 星期四");
  EXPECT_FALSE(window_->off_label().get_visible());
  // Nothing chosen: nothing to open or delete.
  EXPECT_FALSE(window_->open_button().get_sensitive());
  EXPECT_FALSE(window_->delete_button().get_sensitive());

  window_->search_entry().set_text("bet");
  ASSERT_TRUE(test::PumpUntil([&] { return Shown().size() == 2; }));
  EXPECT_EQ(Shown(), (std::vector<std::string>{Day(yesterday_), "  Beta | http://beta.example/"}));
  window_->search_entry().set_text("");
  ASSERT_TRUE(test::PumpUntil([&] { return Shown().size() == 7; }));

  // A visit made while the window is open shows in it.
  store().AddVisit("http://new.example/", "New", now_ + 1);
  ASSERT_TRUE(test::PumpUntil([&] { return Shown().size() == 8; }));
  EXPECT_EQ(Shown()[1], "  New | http://new.example/");

  // Esc puts the window away.
  test::SendKey(*window_, GDK_KEY_Escape);
  EXPECT_TRUE(test::PumpUntil([&] { return !window_->get_visible(); }));
}

TEST_F(HistoryWindowTest, ChosenPagesOpenAndDeleteByTheirDay) {
  Select({0, 0});
  EXPECT_TRUE(window_->open_button().get_sensitive());
  window_->open_button().clicked();
  EXPECT_EQ(opened_, std::vector<std::string>{"http://alpha.example/"});
  // A double click or Enter on a page opens it too.
  Gtk::TreeModel::Path beta;
  beta.push_back(1);
  beta.push_back(0);
  // The activation names its own row: Alpha is still the selected one, yet Beta must open.
  window_->list().row_activated(beta, *window_->list().get_column(0));
  EXPECT_EQ(opened_.back(), "http://beta.example/");

  // Alpha's line of yesterday: its two visits go, today's stays.
  Select({1, 1});
  window_->delete_button().clicked();
  auto alpha = store().Find("http://alpha.example/");
  ASSERT_TRUE(alpha);
  // Deletion goes by page and day: of Alpha's three visits the two of yesterday go and 3 - 2 = 1
  // is left.
  EXPECT_EQ(alpha->visit_count, 1);
  EXPECT_EQ(alpha->last_visit, now_);
  EXPECT_EQ(Shown()[3], "  Beta | http://beta.example/");
  ASSERT_EQ(Shown().size(), 6u);

  // A day's line, with the Delete key: the whole day.
  Select({1});
  // A day has no address to open, but its visits can be deleted.
  EXPECT_FALSE(window_->open_button().get_sensitive());
  EXPECT_TRUE(window_->delete_button().get_sensitive());
  // Keys go to the focused widget, so the list has to hold the focus for Delete to reach it.
  window_->list().grab_focus();
  test::SendKey(*window_, GDK_KEY_Delete);
  // Beta's only visit was on that day, so the page itself leaves the store.
  EXPECT_FALSE(store().Find("http://beta.example/"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{Day(now_), "  Alpha | http://alpha.example/",
                                               Day(now_ - 40 * kDay),
                                               "  http://old.example/ | http://old.example/"}));
}

TEST_F(HistoryWindowTest, ClearingTakesTheChosenRangeOrEverything) {
  history::RecordTypedAddress("http://typed.example/");
  std::vector<std::string> ranges;
  for (const Gtk::TreeRow& row : window_->range_box().get_model()->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    ranges.push_back(text);
  }
  EXPECT_EQ(ranges,
            (std::vector<std::string>{"最近一小时", "最近一天", "最近一周", "最近四周", "全部"}));
  EXPECT_EQ(window_->range_box().get_active_row_number(), 0);
  window_->clear_button().clicked();  // the last hour: today's visit of Alpha
  auto alpha = store().Find("http://alpha.example/");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->visit_count, 2);
  EXPECT_EQ(Shown().front(), Day(yesterday_));

  window_->range_box().set_active(3);  // four weeks: all but the old page
  window_->clear_button().clicked();
  EXPECT_EQ(store().PageCount(), 1);
  EXPECT_FALSE(history::ReadTypedAddresses().empty());

  window_->range_box().set_active(4);  // everything, and the typed addresses
  window_->clear_button().clicked();
  EXPECT_EQ(store().PageCount(), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(history::ReadTypedAddresses().empty());
}

TEST_F(HistoryWindowTest, SaysSoWhenTheHistoryIsOff) {
  platform::Key key;
  platform::Store().CreateKey(
      platform::Hive::LocalMachine,
      platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + history::kHistoryOption),
      &key);
  platform::Store().SetValue(key, "0", "0");
  // The window is already open; presenting it again must pick up the changed switch and show the
  // label that is hidden by default.
  window_->Present(nullptr);
  EXPECT_TRUE(window_->off_label().get_visible());
}

}  // namespace
