// The session as the tab model's observer writes it: when the writes
// happen (once a second at most while tabs change, at once after a close,
// never while nothing changes), what they hold, the closed tabs kept, and
// the store's form of both.
#include "tabs/core/SessionKeeper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "tests/unit/TempDir.h"

namespace {

// A page that shows its address and whatever title the test gives it.
class Page : public CTabPage {
 public:
  explicit Page(std::string address) : address_(std::move(address)) {}
  std::string GetLocationURL() const override { return address_; }
  const std::string& title() const override { return title_; }
  bool IsBusy() const override { return false; }
  void Open(const std::string& address) override { address_ = address; }
  void NotifyAddress() override {}
  void SetCurrent(bool) override {}
  std::string history_state() const override { return "history of " + address_; }

  std::string address_;
  std::string title_;
};

// A clock the test moves, and the one call the keeper may have pending.
class FakeTimer : public CSessionKeeper::Timer {
 public:
  explicit FakeTimer(int64_t& now) : now_(now) {}
  void Start(int ms, std::function<void()> fire) override {
    due_ = now_ + ms;
    fire_ = std::move(fire);
    ++starts;
  }
  void Cancel() override { fire_ = nullptr; }
  bool pending() const override { return fire_ != nullptr; }
  int64_t Now() const override { return now_; }
  // Runs what falls due up to `until`, moving the clock along.
  void RunUntil(int64_t until) {
    while (fire_ && due_ <= until) {
      now_ = due_;
      auto fire = std::move(fire_);
      fire_ = nullptr;
      fire();
    }
    now_ = until;
  }

  int starts = 0;

 private:
  int64_t& now_;
  int64_t due_ = 0;
  std::function<void()> fire_;
};

struct Write {
  int64_t at;
  std::string tabs;  // "a b* c"
  std::vector<std::string> closed;
};

class SessionKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.SetPageFactory([](CTab& tab, CTabStripModel::LoadReason) {
      return std::make_unique<Page>(tab.address());
    });
    model.signal_empty().connect([this] { model.Add("", "about:blank", true); });
    auto fake = std::make_unique<FakeTimer>(now);
    timer = fake.get();
    keeper = std::make_unique<CSessionKeeper>(
        model, std::move(fake),
        [this](const session::Saved& saved, const std::deque<session::ClosedTab>& closed) {
          Write w{now, "", {}};
          for (size_t i = 0; i < saved.tabs.size(); ++i) {
            w.tabs += (i ? " " : "") + saved.tabs[i].address +
                      (int(i) == saved.current ? "*" : "");
          }
          for (const auto& c : closed) {
            w.closed.push_back(c.tab.address + "@" + std::to_string(c.position));
          }
          writes.push_back(w);
          return !store_busy;
        });
  }
  void Open(std::initializer_list<const char*> addresses) {
    for (const char* a : addresses) model.Add("", a, true);
  }

  int64_t now = 0;
  CTabStripModel model;
  FakeTimer* timer = nullptr;
  std::unique_ptr<CSessionKeeper> keeper;
  std::vector<Write> writes;
  // The writer answers that the store was busy.
  bool store_busy = false;
};

TEST_F(SessionKeeperTest, ChangesAreWrittenAtMostOnceASecondAndNothingRunsWhileNothingChanges) {
  Open({"a", "b"});
  keeper->Start({});
  timer->RunUntil(999);
  EXPECT_TRUE(writes.empty()) << "the first write waits a second";
  timer->RunUntil(1000);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].tabs, "a b*");

  // Quiet: no call is pending, however long nothing happens.
  timer->RunUntil(60000);
  EXPECT_FALSE(timer->pending());
  EXPECT_EQ(writes.size(), 1u);
  int starts = timer->starts;

  // A tab opened every 100 ms for three seconds: one write a second, each
  // with the tabs as they are then, the last one with all of them.
  for (int i = 0; i < 30; ++i) {
    Open({"n"});
    timer->RunUntil(now + 100);
  }
  timer->RunUntil(now + 2000);
  ASSERT_GE(writes.size(), 4u);
  for (size_t i = 2; i < writes.size(); ++i) {
    EXPECT_GE(writes[i].at - writes[i - 1].at, CSessionKeeper::kIntervalMs) << "write " << i;
  }
  EXPECT_LE(writes.size(), 5u);
  EXPECT_EQ(std::count(writes.back().tabs.begin(), writes.back().tabs.end(), ' '), 31);
  EXPECT_LE(timer->starts - starts, 4) << "one call started per write, not one per change";
  EXPECT_FALSE(timer->pending());
}

TEST_F(SessionKeeperTest, ACloseIsWrittenAtOnceWithTheClosedTabAndItsPlace) {
  Open({"a", "b", "c"});
  model.Select(1);
  keeper->Start({});
  timer->RunUntil(1000);
  writes.clear();

  model.CloseCurrent();  // b goes, a becomes current
  timer->RunUntil(now);
  ASSERT_EQ(writes.size(), 1u) << "written without waiting";
  EXPECT_EQ(writes[0].tabs, "a* c");
  EXPECT_EQ(writes[0].closed, std::vector<std::string>{"b@1"});
  EXPECT_EQ(keeper->closed().front().tab.history, "history of b");

  // Closing every tab is one write; the start tab that follows is no
  // closed tab, and neither is a blank one when it goes.
  writes.clear();
  model.CloseAll();
  timer->RunUntil(now);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].tabs, "about:blank*");
  EXPECT_EQ(writes[0].closed, (std::vector<std::string>{"a@0", "c@1", "b@1"}));
  model.Add("", "d", true);
  model.set_context(0);
  model.CloseContext();
  timer->RunUntil(now);
  EXPECT_EQ(keeper->closed().size(), 3u);
}

TEST_F(SessionKeeperTest, TheLastTwentyFiveClosedTabsAreKeptNewestFirst) {
  Open({"keep"});
  keeper->Start({{{"from before", "", "", 0, ""}, 0}});
  for (int i = 0; i < 30; ++i) {
    Open({("t" + std::to_string(i)).c_str()});
    model.CloseCurrent();
  }
  ASSERT_EQ(keeper->closed().size(), CSessionKeeper::kMaxClosed);
  EXPECT_EQ(keeper->closed().front().tab.address, "t29");
  EXPECT_EQ(keeper->closed().back().tab.address, "t5");

  session::ClosedTab taken;
  ASSERT_TRUE(keeper->TakeClosed(1, &taken));
  EXPECT_EQ(taken.tab.address, "t28");
  EXPECT_EQ(taken.position, 1);
  EXPECT_EQ(keeper->closed().size(), CSessionKeeper::kMaxClosed - 1);
  EXPECT_FALSE(keeper->TakeClosed(99, &taken));
}

TEST_F(SessionKeeperTest, AStoppedKeeperWritesWhatIsLeftAndNoMore) {
  Open({"a", "b"});
  keeper->Start({});
  keeper->Unlisted(model.tab(0)->id());
  model.set_context(0);
  model.CloseContext();
  keeper->Stop();
  ASSERT_EQ(writes.size(), 1u) << "the close waiting to be written is written";
  EXPECT_EQ(writes[0].tabs, "b*");
  EXPECT_TRUE(writes[0].closed.empty()) << "an unlisted close is no closed tab";
  model.CloseAll();
  timer->RunUntil(now + 5000);
  EXPECT_EQ(writes.size(), 1u);
}

TEST_F(SessionKeeperTest, AWriteTheBusyStoreRefusedIsMadeAgainASecondLater) {
  Open({"a", "b"});
  keeper->Start({});
  store_busy = true;
  timer->RunUntil(1000);
  ASSERT_EQ(writes.size(), 1u);
  // Nothing changes, yet the tabs are not in the store: they are written
  // again each second until the store takes them, and then no more.
  timer->RunUntil(2999);
  EXPECT_EQ(writes.size(), 2u);
  store_busy = false;
  timer->RunUntil(3000);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes.back().tabs, "a b*");
  timer->RunUntil(60000);
  EXPECT_EQ(writes.size(), 3u);
  EXPECT_FALSE(timer->pending());

  // A last write refused as the keeper stops is not made again.
  Open({"c"});
  store_busy = true;
  keeper->Stop();
  EXPECT_EQ(writes.size(), 4u);
  EXPECT_FALSE(timer->pending());
}

// Another process holds the store (a transaction of its own left open).
TEST(SessionStoreTest, AHeldStoreRefusesTheSessionAtOnceWhenToldNotToWait) {
  test::TempDir dir;
  const std::string file = dir.path() + "/registry.db";
  auto store = platform::Registry::Open(file);
  ASSERT_TRUE(store);
  session::Saved before;
  before.tabs = {{"http://before.test/", "", "", 0, ""}};
  before.current = 0;
  ASSERT_EQ(session::Write(*store, before, {}), 0);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  session::Saved after;
  after.tabs = {{"http://after.test/", "", "", 0, ""}};
  after.current = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(session::Write(*store, after, {}, platform::Registry::Wait::kNo), platform::reg::kBusy);
  // The store's own wait for a busy file is five seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(session::ReadSaved(*store), before);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The next write, with the store free again, goes in; and the store waits
  // for busy files again as it did.
  EXPECT_EQ(session::Write(*store, after, {}, platform::Registry::Wait::kNo), 0);
  EXPECT_EQ(session::ReadSaved(*store), after);
}

TEST(SessionStoreTest, TheSessionAndTheClosedTabsComeBackAsWritten) {
  test::TempDir dir;
  auto store = platform::Registry::Open(dir.path() + "/registry.db");
  ASSERT_TRUE(store);
  EXPECT_EQ(session::ReadSaved(*store), session::Saved{});
  EXPECT_FALSE(session::WasRunning(*store));

  session::Saved saved;
  saved.tabs = {{"http://a.test/", "甲", "", 0, ""},
                {"http://b.test/?q=\\x", "", "", 0, ""},
                {"http://c.test/", "C", "", 0, ""}};
  saved.current = 1;
  std::deque<session::ClosedTab> closed = {{{"http://d.test/", "D", "", 0, "AAEC"}, 2},
                                           {{"http://e.test/", "", "", 0, ""}, 0}};
  ASSERT_EQ(session::Write(*store, saved, closed), 0);
  EXPECT_EQ(session::ReadSaved(*store), saved);
  auto back = session::ReadClosed(*store);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].tab.address, "http://d.test/");
  EXPECT_EQ(back[0].tab.title, "D");
  EXPECT_EQ(back[0].tab.history, "AAEC");
  EXPECT_EQ(back[0].position, 2);
  EXPECT_EQ(back[1].tab.address, "http://e.test/");

  // A shorter session replaces the longer one whole.
  saved.tabs.resize(1);
  saved.current = 0;
  ASSERT_EQ(session::Write(*store, saved, {}), 0);
  EXPECT_EQ(session::ReadSaved(*store), saved);
  EXPECT_TRUE(session::ReadClosed(*store).empty());

  ASSERT_EQ(session::SetRunning(*store, true), 0);
  EXPECT_TRUE(session::WasRunning(*store));
  ASSERT_EQ(session::SetRunning(*store, false), 0);
  EXPECT_FALSE(session::WasRunning(*store));
}

}  // namespace
