// The history database: visits kept and counted, pages found for
// completion, hosts completed, visits listed by day, deleted and cleared,
// and files that are damaged or made by a later program.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "history/Frecency.h"
#include "history/HistoryStore.h"
#include "tests/unit/TempDir.h"

namespace {

using namespace history;

// Equals a local day in these tests, because the zone they set has no summer time.
constexpr int64_t kDay = 86400;

// Local midnight of a date, with the test's time zone.
int64_t Midnight(int year, int month, int day) {
  // Starting from zeros leaves hour, minute and second at midnight.
  std::tm tm{};
  // The tm structure counts years from 1900 and months from 0, so May 2024 is 124 and 4.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // A negative value lets mktime work out for itself whether summer time applies.
  tm.tm_isdst = -1;
  // mktime reads the current zone, so this has to be called after SetUp has set it.
  return static_cast<int64_t>(std::mktime(&tm));
}

// Opens a real database file for each test. The file, not memory, is needed because some tests
// close it, reopen it or read its bytes.
class HistoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Days are local days; a zone east of UTC tells them from UTC days.
    setenv("TZ", "CST-8", 1);
    // Makes the C library take up the changed variable. The sign in TZ is the reverse of the usual
    // one: "CST-8" is eight hours ahead of UTC.
    tzset();
    store_ = HistoryStore::Open(File());
    ASSERT_TRUE(store_);
  }
  std::string File() const { return dir_.path() + "/vextramo/history.db"; }
  // The old store is closed first. A plain assignment would open the file a second time while the
  // first connection still held it.
  void Reopen() {
    store_.reset();
    store_ = HistoryStore::Open(File());
    ASSERT_TRUE(store_);
  }
  std::vector<std::string> Addresses(const std::vector<HistoryStore::Page>& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(p.address);
    return out;
  }

  // Declared before the store so that it is destroyed after it: the database is closed before its
  // folder is removed.
  test::TempDir dir_;
  std::unique_ptr<HistoryStore> store_;
};

TEST_F(HistoryStoreTest, VisitsAreCountedWithTheirLastTimeAndTitleAndLastAcrossRuns) {
  const int64_t t = Midnight(2024, 5, 1) + 3600;
  EXPECT_TRUE(store_->AddVisit("http://a.example/", "A page", t));
  EXPECT_TRUE(store_->AddVisit("http://a.example/", "", t + 60));  // keeps the title
  // A visit may arrive out of order. It counts, but the last visit stays at the later time, and an
  // address given as a title does not replace a real one.
  EXPECT_TRUE(store_->AddVisit("http://a.example/", "http://a.example/",
                               t - 60));  // older, address as title
  EXPECT_TRUE(store_->AddVisit("http://b.example/", "http://b.example/", t));
  for (const char* refused : {"about:blank", "data:text/html,x", "javascript:void(0)"}) {
    EXPECT_FALSE(store_->AddVisit(refused, "x", t)) << refused;
  }
  // From here the values come from the file, not from anything held in memory.
  Reopen();
  auto a = store_->Find("http://a.example/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->title, "A page");
  EXPECT_EQ(a->visit_count, 3);
  EXPECT_EQ(a->last_visit, t + 60);
  // Taken at t, the three visits weigh 1, a little more than 1 for the one 60 seconds ahead, and a
  // little less for the one 60 seconds back.
  EXPECT_NEAR(ScoreAt(a->frecency, t), 1.0 + std::exp2(60 / kHalfLife) + std::exp2(-60 / kHalfLife),
              1e-9);
  EXPECT_EQ(store_->TitleOf("http://b.example/"), "");
  // An unknown page and a page without a title give the same empty answer.
  EXPECT_EQ(store_->TitleOf("http://never.example/"), "");
  // The refused addresses must not have left pages behind.
  EXPECT_EQ(store_->PageCount(), 2);
  // A new title replaces the old one and is found by it.
  store_->AddVisit("http://a.example/", "Renamed", t + 120);
  EXPECT_EQ(store_->TitleOf("http://a.example/"), "Renamed");
  EXPECT_EQ(Addresses(store_->Match(ParseQuery("renamed"), 5)),
            std::vector<std::string>{"http://a.example/"});
  // The word "page" stood only in the old title, so finding it would mean that the search index
  // still held that title.
  EXPECT_TRUE(store_->Match(ParseQuery("a page"), 5).empty());
}

// The plain rule in Matches, applied to every page, serves as the reference for the store's
// search, which has to give the same pages in the same order whatever route it takes.
TEST_F(HistoryStoreTest, MatchFindsWhatTheRulesMatchMostFrecentFirst) {
  // Pages with words of an address-like mix, some with Chinese titles;
  // enough that common terms go past the index's cap.
  std::mt19937 random(7);
  const std::vector<std::string> words = {"news", "mail",  "git",   "hub",  "docs", "wiki", "shop",
                                          "map",  "photo", "video", "新闻", "体育", "ab",   "q"};
  auto word = [&] { return words[random() % words.size()]; };
  const int64_t now = 1'700'000'000;
  std::vector<std::pair<std::string, std::string>> pages;
  {
    // The visits are committed together, and the inner block ends the transaction before the
    // searches begin.
    HistoryDatabase::Transaction tx(store_->database());
    for (int i = 0; i < 3000; ++i) {
      // The running number at the end makes every address different, so no page comes up twice in
      // the reference list.
      std::string address = "https://" + word() + std::to_string(i % 97) + ".example/" + word() +
                            "/" + std::to_string(i);
      std::string title = word() + " " + word();
      pages.emplace_back(address, title);
      int visits = 1 + static_cast<int>(random() % 4);
      for (int v = 0; v < visits; ++v) {
        // Times are picked to the second over 200 days, which makes equal scores unlikely, so the
        // order is decided by frecency.
        store_->AddVisit(address, title, now - static_cast<int64_t>(random() % (200 * kDay)));
      }
    }
    ASSERT_TRUE(tx.Commit());
  }
  // The terms range from ones found in every address ("e", "example") to ones that match no page
  // here ("zz", "WIKI/vid"). "hub1" and "shop42" run from a word into the number that follows it.
  for (const char* typed : {"news", "git hub", "新闻", "体育 news", "q", "ab", "e", "hub1", "zz",
                            "shop42", "example", "a q", "WIKI/vid", "news 12"}) {
    SCOPED_TRACE(typed);
    const Query query = ParseQuery(typed);
    // What the rules match, by frecency.
    std::vector<std::pair<double, std::string>> expected;
    // Slow but plain: each page is checked by the rule, and its key is read back from the store.
    for (const auto& [address, title] : pages) {
      if (Matches(query, address, title))
        expected.emplace_back(store_->Find(address)->frecency, address);
    }
    // Highest key first; the address decides only between equal keys.
    std::sort(expected.begin(), expected.end(), std::greater<>());
    std::vector<std::string> want;
    // Cut to the same 20 that Match is asked for below.
    for (size_t i = 0; i < expected.size() && i < 20; ++i) want.push_back(expected[i].second);
    EXPECT_EQ(Addresses(store_->Match(query, 20)), want);
  }
}

TEST_F(HistoryStoreTest, AHostCompletesFromItsMostFrecentVisitsWithItsLastScheme) {
  const int64_t t = 1'700'000'000;
  // The same host under both schemes: its visits count together, and the later visit decides that
  // https is offered.
  store_->AddVisit("http://www.github.com/a", "", t - 5 * kDay);
  store_->AddVisit("https://www.github.com/b", "", t);
  store_->AddVisit("https://gitlab.example/", "", t - 40 * kDay);
  store_->AddVisit("http://127.0.0.1:8080/x", "", t);
  // The capitals test that hosts are compared and given back in lower case.
  store_->AddVisit("http://GIT.example/", "", t - 400 * kDay);
  struct Case {
    const char* typed;
    const char* text;
    const char* address;
  };
  const Case cases[] = {
      {"git", "github.com/", "https://www.github.com/"},
      {"GitL", "GitLab.example/", "https://gitlab.example/"},
      {"www.g", "www.github.com/", "https://www.github.com/"},
      {"github.com", "github.com/", "https://www.github.com/"},
      {"127.0", "127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"git.", "git.example/", "http://git.example/"},
  };
  for (const Case& c : cases) {
    auto host = store_->CompleteHost(c.typed);
    ASSERT_TRUE(host) << c.typed;
    EXPECT_EQ(host->text, c.text) << c.typed;
    EXPECT_EQ(host->address, c.address) << c.typed;
  }
  for (const char* none : {"hub", "github.com/", "gi t", "www.gitl", "http://git", ""}) {
    EXPECT_FALSE(store_->CompleteHost(none)) << none;
  }
}

// Moments near midnight are chosen on purpose: may2 + 10 is still 16:00:10 on May 1 in UTC, so
// grouping by UTC days would put it on the wrong line.
TEST_F(HistoryStoreTest, VisitsListByLocalDayAndDeleteByPageDayOrRange) {
  const int64_t may1 = Midnight(2024, 5, 1), may2 = Midnight(2024, 5, 2);
  store_->AddVisit("http://a.example/", "Alpha", may1 + 100);
  store_->AddVisit("http://a.example/", "Alpha", may1 + 200);
  store_->AddVisit("http://b.example/", "Beta", may1 + 300);
  store_->AddVisit("http://a.example/", "Alpha", may2 + 10);  // ten seconds into the next local day
  store_->AddVisit("http://c.example/x", "Gamma", may2 + 5000);

  // An empty query means no filter here, unlike in Match, where it finds nothing.
  auto list = store_->ListByDay({}, 100);
  // Five visits make four lines, because the two visits to the same page on May 1 share one.
  ASSERT_EQ(list.size(), 4u);
  auto line = [&](size_t i) {
    const auto& d = list[i];
    return d.day + " " + d.address + " " + std::to_string(d.visits) + " " +
           std::to_string(d.last_visit);
  };
  // Lines run from the latest visit to the earliest, and a line that stands for several visits is
  // placed by its last.
  EXPECT_EQ(line(0), "2024-05-02 http://c.example/x 1 " + std::to_string(may2 + 5000));
  EXPECT_EQ(line(1), "2024-05-02 http://a.example/ 1 " + std::to_string(may2 + 10));
  EXPECT_EQ(line(2), "2024-05-01 http://b.example/ 1 " + std::to_string(may1 + 300));
  EXPECT_EQ(line(3), "2024-05-01 http://a.example/ 2 " + std::to_string(may1 + 200));
  EXPECT_EQ(list[3].day_start, may1);
  // The end of a day is the start of the next, so a line's bounds can be handed to DeleteVisits as
  // they are.
  EXPECT_EQ(list[3].day_end, may2);
  EXPECT_EQ(store_->ListByDay(ParseQuery("gamma"), 100).size(), 1u);
  // The limit counts lines, not visits.
  EXPECT_EQ(store_->ListByDay({}, 2).size(), 2u);

  // Alpha's first day goes: the page stays with its one later visit,
  // counted as if the others had never been.
  ASSERT_TRUE(store_->DeleteVisits(list[3].page_id, list[3].day_start, list[3].day_end));
  auto a = store_->Find("http://a.example/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->visit_count, 1);
  EXPECT_EQ(a->last_visit, may2 + 10);
  // The key has to equal that of the single visit left, with no remainder of the deleted ones.
  EXPECT_NEAR(a->frecency, VisitKey(may2 + 10), 1e-9);
  EXPECT_TRUE(store_->Find("http://b.example/"));  // another page of that day stays

  // A range takes every page of it; pages with nothing left go, and with
  // them their hosts and their place in the index.
  ASSERT_TRUE(store_->DeleteRange(may2, may2 + kDay));
  EXPECT_FALSE(store_->Find("http://a.example/"));
  EXPECT_FALSE(store_->Find("http://c.example/x"));
  EXPECT_TRUE(store_->Match(ParseQuery("gamma"), 5).empty());
  EXPECT_TRUE(store_->Match(ParseQuery("alpha"), 5).empty());
  EXPECT_FALSE(store_->CompleteHost("c.ex"));
  EXPECT_TRUE(store_->CompleteHost("b.ex"));
  EXPECT_EQ(store_->PageCount(), 1);
}

// SQLite may leave the bytes of deleted rows in the free space of its file, so empty answers do
// not prove that the data is gone. The test therefore searches the raw files.
TEST_F(HistoryStoreTest, ClearingLeavesNoTraceOfThePagesInTheFile) {
  int changes = 0;
  int id = store_->Subscribe([&] { ++changes; });
  const std::string secret = "http://private-secret-host.example/confidential";
  for (int i = 0; i < 50; ++i)
    store_->AddVisit(secret + std::to_string(i), "Confidential title", 1000 + i);
  // One notice for each visit added; clearing fifty pages below gives just one more.
  EXPECT_EQ(changes, 50);
  ASSERT_TRUE(store_->Clear());
  EXPECT_EQ(changes, 51);
  // The callback refers to a local variable, while the store belongs to the fixture and outlives
  // the test body.
  store_->Unsubscribe(id);
  EXPECT_EQ(store_->PageCount(), 0);
  EXPECT_TRUE(store_->Match(ParseQuery("confidential"), 5).empty());
  EXPECT_TRUE(store_->ListByDay({}, 10).empty());
  // Closing the store lets SQLite finish its writing before the files are read.
  store_.reset();
  // The second name is SQLite's write-ahead log. It is usually gone after closing, and a file that
  // cannot be opened reads as empty and passes.
  for (const std::string& file : {File(), File() + "-wal"}) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("private-secret-host"), std::string::npos) << file;
    // Without its first letter the word covers both "confidential" in the address and
    // "Confidential" in the title.
    EXPECT_EQ(bytes.str().find("onfidential"), std::string::npos) << file;
  }
}

TEST_F(HistoryStoreTest, AFileThatIsNoHistoryIsMovedAsideAndALaterSchemaIsKept) {
  // The file must not be open while it is overwritten.
  store_.reset();
  {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << "this is not a database, it only has the name of one";
  }
  HistoryDatabase::OpenReport report;
  store_ = HistoryStore::Open(File(), &report);
  ASSERT_TRUE(store_);
  EXPECT_TRUE(report.created);
  EXPECT_NE(report.moved_aside.find("history.db.corrupt-"), std::string::npos);
  // The damaged file is renamed, not deleted, so its content can still be looked at.
  EXPECT_TRUE(std::ifstream(report.moved_aside).good());
  EXPECT_TRUE(store_->AddVisit("http://a.example/", "A", 1));

  // Another program's database under this name is not written into.
  store_.reset();
  std::remove(File().c_str());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // This is a sound SQLite file, so it is its foreign table, not damage, that shows it is no
  // history.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE theirs(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  store_ = HistoryStore::Open(File(), &report);
  ASSERT_TRUE(store_);
  EXPECT_FALSE(report.moved_aside.empty());

  // A later program that added a table of its own (a step past ours):
  // this one opens the file as it is and keeps the table.
  EXPECT_EQ(store_->database().schema_version(), HistoryDatabase::kSchemaVersion);
  ASSERT_TRUE(store_->database().Exec("CREATE TABLE later_feature(site TEXT PRIMARY KEY, level REAL)"));
  ASSERT_TRUE(store_->database().Exec("INSERT INTO later_feature VALUES ('example.com', 1.25)"));
  // user_version is a number SQLite keeps in the file for the program's own use. One above ours
  // stands for a later schema.
  ASSERT_TRUE(store_->database().Exec(
      ("PRAGMA user_version=" + std::to_string(HistoryDatabase::kSchemaVersion + 1)).c_str()));
  store_->AddVisit("http://a.example/", "A", 2);
  Reopen();
  // Opening must not set the number back, or the later program would take its own file for an old
  // one.
  EXPECT_EQ(store_->database().schema_version(), HistoryDatabase::kSchemaVersion + 1);
  EXPECT_TRUE(store_->Find("http://a.example/"));
  // Clearing empties the history's own tables and must leave those it does not know.
  ASSERT_TRUE(store_->Clear());
  HistoryDatabase::Statement s(store_->database(), "SELECT level FROM later_feature");
  ASSERT_TRUE(s.Row());
  // 1.25 has an exact binary form, so the value can be compared without a margin of its own.
  EXPECT_DOUBLE_EQ(s.Real(0), 1.25);
}

}  // namespace
