// The typed-address list in the settings store, the other sources of
// completion, and the Completer that puts them together with the history.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "groups/GroupStore.h"
#include "history/Completer.h"
#include "history/CompletionSources.h"
#include "history/Frecency.h"
#include "history/TypedAddresses.h"
#include "platform/Registry.h"
#include "tests/unit/TempDir.h"

namespace {

using namespace history;
using Values = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own registry.db in a temporary directory, installed as the store that
// platform::Store() gives out. The helpers below and the functions under test therefore work on
// the same data.
class HistorySourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::InstallStore(platform::Registry::Open(dir_.path() + "/registry.db"));
  }
  // gtest calls this before the members are destroyed, so the earlier store is back in place while
  // dir_ still exists.
  void TearDown() override { platform::InstallStore(std::move(previous_)); }

  // CreateKey also serves to open the key when it is already there, so a test can call this at any
  // point. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  platform::Key TypedKey() {
    platform::Key key;
    EXPECT_EQ(platform::Store().CreateKey(platform::Hive::CurrentUser, kTypedAddressesKey, &key),
              0);
    return key;
  }
  // Reads the raw values, including those that are not part of the list, in the order the store
  // enumerates them. The first non-zero result ends the loop.
  Values Stored() {
    Values values;
    platform::Key key = TypedKey();
    std::string name, data;
    for (uint32_t i = 0; platform::Store().EnumValue(key, i, &name, &data) == 0; ++i) {
      values.emplace_back(name, data);
    }
    return values;
  }
  void WriteLink(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the \r\n of the link files as given. The temporary stream closes at the
    // end of the statement, so the file is complete before a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  test::TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
};

// Another process holds the store: the address opens without waiting for
// it, and is not listed.
TEST_F(HistorySourcesTest, ATypedAddressIsNotWaitedForWhileAnotherProcessHoldsTheStore) {
  ASSERT_TRUE(RecordTypedAddress("http://first.example/"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + "/registry.db").c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once; a plain BEGIN would lock nothing until the first statement
  // that touches the file.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RecordTypedAddress("http://second.example/"));
  // The store's own wait for a busy file is five seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Read only after the lock is gone, this also shows that the refused address was not written
  // later.
  EXPECT_EQ(ReadTypedAddresses(), (std::vector<std::string>{"http://first.example/"}));
}

TEST_F(HistorySourcesTest, TypedAddressesGoOnTopRepeatsMoveAndTheTwentySixthDropsOff) {
  platform::Key key = TypedKey();
  // A list written by someone else, out of order, with a value that is not
  // part of it.
  platform::Store().SetValue(key, "URL2", "http://second.example/");
  platform::Store().SetValue(key, "other", "kept as it is");
  // The list goes by the number in the name, whatever its letter case: url1 was written last here
  // but is read before URL2.
  platform::Store().SetValue(key, "url1", "http://first.example/");
  EXPECT_EQ(ReadTypedAddresses(),
            (std::vector<std::string>{"http://first.example/", "http://second.example/"}));

  ASSERT_TRUE(RecordTypedAddress("http://new.example/"));
  EXPECT_EQ(Stored(), (Values{{"other", "kept as it is"},
                              {"url1", "http://new.example/"},
                              {"url2", "http://first.example/"},
                              {"url3", "http://second.example/"}}));
  // A repeat moves instead of being added: third before, first now, and still three entries.
  ASSERT_TRUE(RecordTypedAddress("http://second.example/"));
  EXPECT_EQ(ReadTypedAddresses(),
            (std::vector<std::string>{"http://second.example/", "http://new.example/",
                                      "http://first.example/"}));
  // Thirty new addresses go on top of the three. The newest 25 are 29 down to 5, so 0 to 4 and the
  // three earlier ones drop off.
  for (int i = 0; i < 30; ++i) RecordTypedAddress("http://" + std::to_string(i) + ".example/");
  std::vector<std::string> list = ReadTypedAddresses();
  ASSERT_EQ(list.size(), 25u);
  EXPECT_EQ(list.front(), "http://29.example/");
  EXPECT_EQ(list.back(), "http://5.example/");
  // The 25 addresses and "other", which the limit neither counts nor removes.
  EXPECT_EQ(Stored().size(), 26u);
  EXPECT_EQ(Stored().back(), (std::pair<std::string, std::string>{"url25", "http://5.example/"}));

  ASSERT_TRUE(ClearTypedAddresses());
  EXPECT_TRUE(ReadTypedAddresses().empty());
  EXPECT_EQ(Stored(), (Values{{"other", "kept as it is"}}));
}

TEST_F(HistorySourcesTest, FavoritesAndGroupItemsBecomeCandidatesWithTheirNames) {
  const std::string folder = dir_.path() + "/Favorites";
  WriteLink(folder + "/Vextramo News.url", "[InternetShortcut]\r\nURL=http://news.example/\r\n");
  WriteLink(folder + "/Sub/Docs.url", "[InternetShortcut]\r\nURL=http://docs.example/a\r\n");
  // Holds an address but is not a .url file, so the count below stays at two.
  WriteLink(folder + "/desktop.ini", "[.ShellClassInfo]\r\nhttp://hidden.example/\r\n");
  std::vector<Candidate> links = FavoriteCandidates(folder);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].address, "http://docs.example/a");  // the folder sorts first by name
  EXPECT_EQ(links[0].title, "Docs");
  EXPECT_EQ(links[1].address, "http://news.example/");
  EXPECT_EQ(links[1].title, "Vextramo News");
  EXPECT_TRUE(links[1].favorite);

  // Three kinds of item name: a real one, a saved tab's number, and the address itself. Only the
  // first becomes a title.
  ASSERT_EQ(groups::WriteGroupItem("Work", "Tracker", "http://tracker.example/"), 0);
  ASSERT_EQ(groups::WriteGroupItem("Work", "0", "http://saved-tab.example/"), 0);
  ASSERT_EQ(groups::WriteGroupItem("Work", "http://added.example/", "http://added.example/"), 0);
  std::vector<Candidate> items = GroupCandidates();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].title, "Tracker");
  EXPECT_EQ(items[1].title, "");  // a saved tab's number is no name
  EXPECT_EQ(items[2].title, "");
  EXPECT_TRUE(items[2].group_item);
}

TEST_F(HistorySourcesTest, TheCompleterJoinsHistoryAndTheOtherSources) {
  auto store = HistoryStore::Open(":memory:");
  ASSERT_TRUE(store);
  const int64_t now = 1'700'000'000;
  for (int i = 0; i < 3; ++i)
    store->AddVisit("https://www.example.org/often", "Often visited", now - i * 3600);
  store->AddVisit("http://example.net/", "Visited once", now - 90 * 86400);
  // A favorite visited once, long ago, beyond the pages the history gives.
  store->AddVisit("http://fav.example/", "", now - 300 * 86400);

  // Goes through the installed store, from which TypedCandidates reads it back; the history is a
  // separate in-memory database.
  RecordTypedAddress("http://typed.example/");
  std::vector<Candidate> others = TypedCandidates();
  Candidate fav;
  fav.address = "http://fav.example/";
  fav.title = "My example favorite";
  fav.favorite = true;
  others.push_back(fav);

  Completer completer;
  completer.BeginSession(others);
  Completer::Answer answer = completer.Complete("exam", now, store.get());
  std::vector<std::string> order;
  for (const Completion& line : answer.lines) order.push_back(line.address);
  EXPECT_EQ(order,
            (std::vector<std::string>{"https://www.example.org/often", "http://typed.example/",
                                      "http://fav.example/", "http://example.net/"}));
  // The two sources add up for one address: 1.0 as a favorite plus the score of its single visit.
  // That puts it above example.net, though its visit is 300 days old and the other's 90.
  EXPECT_NEAR(answer.lines[2].score, 1.0 + ScoreAt(VisitKey(now - 300 * 86400), now), 1e-9);
  // The visit was stored without a title, so the favorite's is shown.
  EXPECT_EQ(answer.lines[2].title, "My example favorite");
  ASSERT_TRUE(answer.host);
  EXPECT_EQ(answer.host->text, "example.org/");
  EXPECT_EQ(answer.host->address, "https://www.example.org/");

  // Without a session the other sources are not asked; without a history
  // they still answer.
  completer.EndSession();
  // "typed" matches only the typed address, which came in with the session, so the history alone
  // gives nothing.
  EXPECT_EQ(completer.Complete("typed", now, store.get()).lines.size(), 0u);
  completer.BeginSession(others);
  Completer::Answer alone = completer.Complete("typed", now, nullptr);
  ASSERT_EQ(alone.lines.size(), 1u);
  EXPECT_FALSE(alone.host);
  // Blank input gives no lines even with a session and a history at hand.
  EXPECT_TRUE(completer.Complete("  ", now, store.get()).lines.empty());
}

}  // namespace
