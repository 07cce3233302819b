/*
 * Builds browser profile folders below a temporary home and checks what the interop readers make
 * of them. A test writes its files first, since FindBrowserProfiles looks at the disk when called,
 * then hands a found or hand-made profile to ReadProfileBookmarks or ReadProfileSession. The
 * groups that come back are compared as one line through Summary, which checks order, titles and
 * skipped entries together. A damaged bookmarks file has to end in an error text and no groups.
 * The last two tests feed bytes straight to the mozLz4 and gvdb decoders.
 */
#include "interop/BrowserProfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "interop/ChromiumBookmarks.h"
#include "interop/FirefoxSession.h"
#include "interop/GvdbTable.h"
#include "interop/MozLz4.h"
#include "interop/ProfileFile.h"
#include "interop/WebBookmarks.h"
#include "tests/unit/BookmarkPrint.h"
#include "tests/unit/ProfileFixtures.h"
#include "tests/unit/TempDir.h"

using interop::Browser;
using interop::BrowserProfile;
using interop::Summary;

namespace {

// Reads a file of tests/fixtures/profilefiles, which are also the seeds of
// the profile file fuzzer: their first byte tells it which reader to feed
// and is no part of the file. "chromium-bookmarks" has the three roots,
// a nested folder, an empty one, a bookmarklet and a bookmark without an
// address; "firefox-session-json" two windows: window 1 shows b.example (the
// second entry of its history) and a new-tab page, window 2 a tab whose
// index is missing, and a closed window.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VEXTRAMO_SOURCE_DIR) + "/tests/fixtures/profilefiles/" + name,
                   std::ios::binary);
  // A missing fixture fails the test here without stopping it. The empty string then reaches the
  // last line, which asks before it cuts because substr(1) on an empty string throws.
  EXPECT_TRUE(in) << name;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  return bytes.empty() ? bytes : bytes.substr(1);
}

// Points TMPDIR at a folder of the test's own while it lives.
class PrivateTmpDir {
 public:
  // dir_ is constructed before this body runs, so its folder is made under the old TMPDIR. The
  // change then holds for the whole process.
  PrivateTmpDir() {
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  // Runs before dir_ is destroyed, so TMPDIR is restored while the folder still exists. An unset
  // old_ means there was no variable, which differs from an empty one.
  ~PrivateTmpDir() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  bool empty() const { return std::filesystem::is_empty(dir_.path()); }

 private:
  test::TempDir dir_;
  std::optional<std::string> old_;
};

class BrowserProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roots_ = interop::ProfileRoots::ForHome(home_.path());
    firefox_ = home_.path() + "/.mozilla/firefox";
  }

  std::string Home(const std::string& path) const { return home_.path() + "/" + path; }

  // The sections are out of number order and the expected list follows the file: work from
  // Profile1 comes before default-release from Profile0. Profile2 names a folder no test creates,
  // and the Install section is no profile, so neither turns up. With IsRelative=1 the path starts
  // at the folder of profiles.ini.
  void WriteProfilesIni(const std::string& absolute_profile) {
    test::WriteFile(firefox_ + "/profiles.ini",
                    "[InstallABCDEF]\nDefault=abc.default-release\nLocked=1\n\n"
                    "[Profile1]\nName=work\nIsRelative=0\nPath=" +
                        absolute_profile +
                        "\n\n"
                        "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-"
                        "release\nDefault=1\n\n"
                        "[Profile2]\nName=never used\nIsRelative=1\nPath=missing\n\n"
                        "[General]\nStartWithLastProfile=1\nVersion=2\n");
  }

  // The places of the "default-release" profile, kept open and locked.
  std::unique_ptr<test::PlacesDb> MakePlaces(const std::string& profile) {
    // The first argument is the parent's id: 2 comes back as the menu, 3 as the toolbar, 5 as the
    // other bookmarks. Below 4 lie the tags, which give no group. Folder returns the new id, for
    // use as a parent.
    auto places = std::make_unique<test::PlacesDb>(profile + "/places.sqlite");
    places->Bookmark(2, 0, "Menu page", "https://menu.example/", 1600000000000000);
    int firefox = places->Folder(2, 1, "Mozilla Firefox");
    places->Bookmark(firefox, 0, "Get Help", "https://help.example/");
    places->Bookmark(3, 0, "Most Visited", "place:sort=8&maxResults=10");
    places->Separator(3, 1);
    int news = places->Folder(3, 2, "News");
    places->Bookmark(3, 3, "Toolbar page", "https://toolbar.example/");
    // Position 1 goes in before position 0, so a reader that followed the order of insertion would
    // list the two news items the wrong way round.
    places->Bookmark(news, 1, "Second", "https://news.example/2");
    places->Bookmark(news, 0, "", "https://news.example/1");
    places->Folder(news, 2, "Nothing here");
    int tag = places->Folder(4, 0, "mytag");
    places->Bookmark(tag, 0, "", "https://tagged.example/");
    places->Bookmark(5, 0, "Other", "https://other.example/");
    places->LockLikeFirefox();
    return places;
  }

  test::TempDir home_;
  interop::ProfileRoots roots_;
  std::string firefox_;
};

TEST_F(BrowserProfilesTest, EveryBrowsersProfilesAreFoundInTheirOrder) {
  test::TempDir elsewhere;
  WriteProfilesIni(elsewhere.path());
  test::WriteFile(firefox_ + "/abc.default-release/places.sqlite", "");
  test::WriteFile(elsewhere.path() + "/places.sqlite", "");
  test::WriteFile(firefox_ + "/abc.default-release/sessionstore.jsonlz4", "old");
  test::WriteFile(firefox_ + "/abc.default-release/sessionstore-backups/recovery.jsonlz4", "new");
  // Of two session stores the newer is read.
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  // The two files are written moments apart and their times could be equal. Setting this one back
  // to 1000000000 seconds makes the recovery file clearly the newer.
  utimensat(AT_FDCWD, (firefox_ + "/abc.default-release/sessionstore.jsonlz4").c_str(), old_times,
            0);

  const std::string chromium = Home(".config/chromium");
  test::WriteFile(
      chromium + "/Local State",
      R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}, "Profile 2": {"name": "工作"}}}})");
  // Created in reverse of the expected order. As plain text Profile 10 would sort before Profile
  // 2, since '1' is below '2'; the list has them by number. Profile 10 is not in info_cache and is
  // shown under its folder name.
  for (const char* folder : {"Profile 10", "Profile 2", "Default"}) {
    test::WriteFile(chromium + "/" + folder + "/Bookmarks", "{}");
  }
  // Neither this folder nor the next may be listed: one has no Bookmarks file, the other's is a
  // pipe, which could block a reader that opened it.
  test::WriteFile(chromium + "/System Profile/Preferences", "{}");
  std::filesystem::create_directories(chromium + "/Profile 3");
  ASSERT_EQ(mkfifo((chromium + "/Profile 3/Bookmarks").c_str(), 0600), 0);
  test::WriteFile(Home(".config/google-chrome/Default/Bookmarks"), "{}");
  test::WriteFile(Home(".local/share/epiphany/bookmarks.gvdb"), "");
  test::WriteFile(Home(".var/app/org.gnome.Epiphany/data/epiphany/bookmarks.gvdb"), "");

  // Paths below the home folder are shown as "~/...".
  auto shown = [this](const std::string& path) {
    // Searching back from position 0 can match at the start alone. With a home of /tmp/h, /tmp/h/x
    // loses six characters and becomes ~/x, while /tmp/hh/x stays whole.
    return path.rfind(home_.path() + "/", 0) == 0 ? "~" + path.substr(home_.path().size()) : path;
  };
  std::vector<std::string> seen;
  for (const BrowserProfile& p : interop::FindBrowserProfiles(roots_)) {
    seen.push_back(p.Label() + " | " + shown(p.bookmarks_file) + " | " + shown(p.session_file));
  }
  EXPECT_EQ(
      seen,
      (std::vector<std::string>{
          "Firefox — work | " + elsewhere.path() + "/places.sqlite | ",
          "Firefox — default-release | ~/.mozilla/firefox/abc.default-release/places.sqlite | "
          "~/.mozilla/firefox/abc.default-release/sessionstore-backups/recovery.jsonlz4",
          "Chromium — Person 1 | ~/.config/chromium/Default/Bookmarks | ",
          "Chromium — 工作 | ~/.config/chromium/Profile 2/Bookmarks | ",
          "Chromium — Profile 10 | ~/.config/chromium/Profile 10/Bookmarks | ",
          "Google Chrome — Default | ~/.config/google-chrome/Default/Bookmarks | ",
          "GNOME Web — GNOME Web | ~/.local/share/epiphany/bookmarks.gvdb | ",
          "GNOME Web (Flatpak) — GNOME Web | "
          "~/.var/app/org.gnome.Epiphany/data/epiphany/bookmarks.gvdb | ",
      }));
}

TEST_F(BrowserProfilesTest, FirefoxBookmarksAreReadWhileFirefoxHoldsItsLock) {
  const std::string profile = firefox_ + "/abc.default-release";
  WriteProfilesIni("/nonexistent");
  auto places = MakePlaces(profile);
  // The fixture holds the file as Firefox does: no one else can read it.
  sqlite3* direct = nullptr;
  sqlite3_open_v2((profile + "/places.sqlite").c_str(), &direct, SQLITE_OPEN_READONLY, nullptr);
  // SQLite touches the file at the first query rather than at the open, so it takes a query to run
  // into the lock.
  EXPECT_NE(sqlite3_exec(direct, "SELECT count(*) FROM moz_bookmarks", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(direct);
  // With a write-ahead log beside it, the main file may lack rows that are already committed, so a
  // reader of places.sqlite alone could miss bookmarks.
  ASSERT_TRUE(interop::IsRegularFile(profile + "/places.sqlite-wal"));

  const auto profiles = interop::FindBrowserProfiles(roots_);
  ASSERT_EQ(profiles.size(), 1u);
  PrivateTmpDir tmp;
  const interop::BookmarkRead read = interop::ReadProfileBookmarks(profiles[0]);
  EXPECT_EQ(read.error, "");
  // The skipped query stands last although it has position 0, because Summary prints items before
  // skipped entries. The separator, the tagged address and the empty folder are absent.
  EXPECT_EQ(
      Summary(read.groups, true),
      "书签菜单[https://menu.example/ 'Menu page'] "
      "书签菜单 / Mozilla Firefox[https://help.example/ 'Get Help'] "
      "书签工具栏[https://toolbar.example/ 'Toolbar page' -browser:place:sort=8&maxResults=10] "
      "书签工具栏 / News[https://news.example/1 '' https://news.example/2 'Second'] "
      "其他书签[https://other.example/ 'Other']");
  // Firefox stores microseconds: 1600000000000000 / 1000000 = 1600000000 seconds.
  EXPECT_EQ(read.groups[0].items[0].added, 1600000000);
  // The copy of the user's bookmarks is gone again.
  EXPECT_TRUE(tmp.empty());
}

TEST_F(BrowserProfilesTest, FirefoxOpenTabsAreOneGroupPerWindow) {
  BrowserProfile profile{Browser::kFirefox, "Firefox", "default",
                         home_.path(),      {},        Home("recovery.jsonlz4")};
  test::WriteFile(profile.session_file, interop::EncodeMozLz4(Fixture("firefox-session-json")));
  const interop::BookmarkRead read = interop::ReadProfileSession(profile);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(Summary(read.groups, true),
            "Firefox 窗口 1[https://b.example/ 'B' -browser:about:newtab] Firefox 窗口 "
            "2[https://d.example/ 'D']");

  test::WriteFile(profile.session_file, Fixture("firefox-session-json"));  // not compressed
  EXPECT_NE(interop::ReadProfileSession(profile).error, "");
  profile.browser = Browser::kChromium;
  EXPECT_NE(interop::ReadProfileSession(profile).error, "");
}

TEST_F(BrowserProfilesTest, ChromiumFoldersAreGroupsNamedFromTheirRoot) {
  const interop::BookmarkRead read =
      interop::DecodeChromiumBookmarks(Fixture("chromium-bookmarks"));
  EXPECT_EQ(read.error, "");
  // A nested folder is named by its path from the root, and the empty one yields no group. An
  // entry without an address ends in "-none:" with nothing after the colon.
  EXPECT_EQ(Summary(read.groups, true),
            "书签栏[https://bar.example/ 'Bar' -script:javascript:void(0)] "
            "书签栏 / Work[https://deep.example/ 'Deep'] "
            "其他书签[https://other.example/ 'Other' -none:]");
  // Chromium counts from 1601, and 11644473600 seconds lie between that and 1970, so the expected
  // value is 1655526400.
  EXPECT_EQ(read.groups[0].items[0].added, 13300000000 - 11644473600);
}

TEST_F(BrowserProfilesTest, GnomeWebTagsAreGroupsWithFavoritesFirst) {
  // Work is given c.example before b.example, yet b is expected first, so the order does not
  // follow the input. A bookmark with two tags appears in both groups, one without tags goes to
  // the closing GNOME Web group, and Unused makes no group.
  const std::string gvdb = test::GvdbWriter::Write({
      {"tags", {{"Work", nullptr}, {"Favorites", nullptr}, {"Unused", nullptr}}},
      {"bookmarks",
       {{"https://c.example/", test::WebBookmark(300, "Gamma", {"Work"})},
        {"https://a.example/", test::WebBookmark(100, "Alpha", {})},
        {"javascript:x", test::WebBookmark(400, "js", {"Work"})},
        {"https://b.example/", test::WebBookmark(200, "beta", {"Work", "Favorites"})}}},
  });
  test::WriteFile(Home(".local/share/epiphany/bookmarks.gvdb"), gvdb);
  const auto profiles = interop::FindBrowserProfiles(roots_);
  ASSERT_EQ(profiles.size(), 1u);
  const interop::BookmarkRead read = interop::ReadProfileBookmarks(profiles[0]);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(Summary(read.groups, true),
            "收藏夹[https://b.example/ 'beta'] "
            "Work[https://b.example/ 'beta' https://c.example/ 'Gamma' -script:javascript:x] "
            "GNOME Web[https://a.example/ 'Alpha']");
  EXPECT_EQ(read.groups[1].items[1].added, 300);
}

TEST_F(BrowserProfilesTest, DamagedProfileFilesGiveAMessageAndNoGroups) {
  const std::string file = Home("file");
  const std::string gvdb_header = test::GvdbWriter::Write({}).substr(0, 24);
  struct Case {
    const char* what;
    Browser browser;
    std::string bytes;
  };
  // The deep nesting would exhaust the stack of a parser that recursed without a limit. The byte
  // \xff cannot occur in UTF-8. The text starting with GVariant has 23 bytes, one fewer than the
  // gvdb header.
  const Case cases[] = {
      {"JSON cut off", Browser::kChromium, Fixture("chromium-bookmarks").substr(0, 200)},
      {"JSON without roots", Browser::kChrome, R"({"version": 1})"},
      {"JSON nested too deep", Browser::kChromium,
       std::string(100000, '[') + std::string(100000, ']')},
      {"JSON not UTF-8", Browser::kChromium, "{\"roots\": {\"other\": {\"name\": \"\xff\"}}}"},
      {"places not a database", Browser::kFirefox, "not a database"},
      {"gvdb of another kind", Browser::kGnomeWeb, "GVariant but not really"},
      {"gvdb without a bookmarks table", Browser::kGnomeWeb,
       test::GvdbWriter::Write({{"tags", {}}})},
      {"gvdb cut after its header", Browser::kGnomeWeb, gvdb_header},
  };
  for (const Case& c : cases) {
    test::WriteFile(file, c.bytes);
    const interop::BookmarkRead read =
        interop::ReadProfileBookmarks({c.browser, "B", "p", home_.path(), file, {}});
    EXPECT_NE(read.error, "") << c.what;
    EXPECT_TRUE(read.groups.empty()) << c.what;
  }
  // Not a regular file: refused at once, never read.
  const std::string fifo = Home("fifo");
  // Nothing writes to this pipe, so a plain open for reading would wait forever and hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(
      interop::ReadProfileBookmarks({Browser::kChromium, "B", "p", home_.path(), fifo, {}}).error,
      "");
  EXPECT_NE(
      interop::ReadProfileBookmarks({Browser::kFirefox, "B", "p", home_.path(), fifo, {}}).error,
      "");
  EXPECT_NE(
      interop::ReadProfileBookmarks({Browser::kChromium, "B", "p", home_.path(), Home("none"), {}})
          .error,
      "");
}

TEST(MozLz4Test, OnlyWholeBlocksOfTheSizeTheyGiveAreRead) {
  const std::string text = std::string(5000, 'a') + "session";
  const std::string file = interop::EncodeMozLz4(text);
  EXPECT_EQ(interop::DecodeMozLz4(file), text);
  EXPECT_EQ(file.substr(0, 8), std::string("mozLz40\0", 8));

  std::string wrong_size = file;
  // Bytes 8 to 11 hold the unpacked size, lowest byte first. The text has 5007 bytes, 0x138F, so
  // this claims 5008, one more than the block yields. The copy below claims 2147483647.
  wrong_size[8] = static_cast<char>(wrong_size[8] + 1);
  std::string huge = file;
  huge.replace(8, 4, "\xff\xff\xff\x7f");
  for (const std::string& bad : {std::string(), file.substr(0, 11), "mozLz41" + file.substr(7),
                                 file.substr(0, file.size() - 3), wrong_size, huge}) {
    EXPECT_FALSE(interop::DecodeMozLz4(bad)) << bad.size();
  }
}

TEST(GvdbTableTest, DamagedTablesGiveFewerValuesNeverAReadOutside) {
  std::string file =
      test::GvdbWriter::Write({{"bookmarks",
                                {{"https://a.example/", test::WebBookmark(1, "A", {})},
                                 {"https://b.example/", test::WebBookmark(2, "B", {})}}}});
  auto values = [](const std::string& bytes) {
    // A file that does not open and one without the table both give an empty list, so each cut can
    // be judged by its count.
    auto root = interop::GvdbTable::Open(bytes);
    auto table = root ? root->Table("bookmarks") : std::nullopt;
    std::vector<std::string> names;
    if (table) {
      for (auto& v : table->Values()) {
        names.push_back(v.name);
        g_variant_unref(v.value);
      }
    }
    return names;
  };
  ASSERT_EQ(values(file), (std::vector<std::string>{"https://a.example/", "https://b.example/"}));
  // Every cut of the file reads without fault and gives no more.
  for (size_t cut = 0; cut < file.size(); ++cut) EXPECT_LE(values(file.substr(0, cut)).size(), 2u);
  // An item made its own parent: its name never ends, so it is left out.
  // The writer's layout: header (24), root table (12 + one item of 24), the
  // key "bookmarks" (9), padding to 72, the sub-table's header (12), then
  // its items, the first item's parent field 4 bytes into it.
  const size_t first_parent = 72 + 12 + 4;
  // 24 + 12 + 24 + 9 is 69, padded to 72, which puts the field at byte 88. All ones means no
  // parent; the check stops the test if the writer's layout shifts.
  ASSERT_EQ(file.substr(first_parent, 4), std::string("\xff\xff\xff\xff", 4));
  std::string looped = file;
  // Index 0 is the item itself. Without the explicit length the literal would count as empty, and
  // replace would remove four bytes and shift the rest.
  looped.replace(first_parent, 4, std::string("\0\0\0\0", 4));
  EXPECT_EQ(values(looped), (std::vector<std::string>{"https://b.example/"}));
}

}  // namespace
