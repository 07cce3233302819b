/*
 * Tests the zoom levels kept per web site and the late opening of the history file. An address is
 * reduced to its site, and the level is stored under that site in the installed history store.
 * That store is shared by the whole process, so the tests that need one install their own and put
 * the earlier one back at the end. The last test also points XDG_DATA_HOME at a temporary folder
 * and restores it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/History.h"
#include "history/SiteZoom.h"
#include "tests/unit/TempDir.h"

namespace {

using namespace history;

TEST(SiteZoomTest, TheKeysStepThroughTheBrowsersLevels) {
  struct Case {
    double from;
    int direction;
    double to;
  };
  // The direction is 1 for larger and -1 for smaller. A level outside the range moves to the
  // nearest end when stepped towards it, as 7.0 does to 5.0.
  const Case cases[] = {
      {1.0, 1, 1.1},   {1.1, 1, 1.25},  {1.0, -1, 0.9},  {0.9, -1, 0.8},
      {0.5, -1, 0.33}, {0.33, -1, 0.25}, {0.333, 1, 0.5}, {4.0, 1, 5.0},
      // The ends stay put.
      {5.0, 1, 5.0},   {0.25, -1, 0.25},
      // A level between steps goes to the next step that way.
      {1.2, 1, 1.25},  {1.2, -1, 1.1},  {7.0, -1, 5.0},  {0.1, 1, 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NextZoomStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
  }
  EXPECT_EQ(ZoomSteps().size(), 17u);
  EXPECT_EQ(ZoomText(1.25), "125%");
  EXPECT_EQ(ZoomText(0.33), "33%");
}

TEST(SiteZoomTest, ASiteIsTheHostOfTheAddress) {
  struct Case {
    const char* address;
    const char* site;
  };
  // The scheme, port and path are dropped and the host is put in lower case, but a subdomain
  // remains a site of its own. File addresses share one site, and an empty result means no level
  // is kept.
  const Case cases[] = {
      {"https://Example.TEST/a/b?q=1", "example.test"},
      {"http://example.test:8080/", "example.test"},
      {"http://sub.example.test/", "sub.example.test"},
      {"http://127.0.0.1:4000/x", "127.0.0.1"},
      {"file:///home/u/page.html", "file:"},
      {"about:blank", ""},
      {"data:text/html,hi", ""},
      {"", ""},
      {"not an address", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomSite(c.address), c.site) << c.address;
}

TEST(SiteZoomTest, LevelsAreKeptPerSiteAcrossRunsAndOutliveClearingTheHistory) {
  test::TempDir dir;
  const std::string file = dir.path() + "/history.db";
  {
    auto previous = InstallHistory(HistoryStore::Open(file));
    SetZoomFor("http://a.test/one", 1.5);
    SetZoomFor("http://b.test/", 0.8);
    EXPECT_DOUBLE_EQ(ZoomFor("http://a.test:81/two"), 1.5);
    EXPECT_DOUBLE_EQ(ZoomFor("http://c.test/"), 1.0);
    // Gives ClearAll a visit to remove, so the levels are shown to survive a real clearing.
    Installed()->AddVisit("http://a.test/one", "One", Now());
    ClearAll();
    // Taking the first store out before the file is opened again makes the levels below come from
    // the file and not from memory.
    InstallHistory(std::move(previous));
  }
  auto previous = InstallHistory(HistoryStore::Open(file));
  EXPECT_DOUBLE_EQ(ZoomFor("https://a.test/"), 1.5);
  EXPECT_DOUBLE_EQ(ZoomFor("http://b.test/x"), 0.8);
  // The actual size forgets the site's level.
  SetZoomFor("http://a.test/", 1.0);
  {
    HistoryDatabase::Statement rows(Installed()->database(), "SELECT count(*) FROM site_zoom");
    ASSERT_TRUE(rows.Row());
    // The row for a.test is deleted rather than stored as 1.0, which leaves the one for b.test.
    EXPECT_EQ(rows.Int(0), 1);
  }
  EXPECT_DOUBLE_EQ(ZoomFor("http://a.test/"), 1.0);
  // No site, nothing kept.
  SetZoomFor("about:blank", 2.0);
  EXPECT_DOUBLE_EQ(ZoomFor("about:blank"), 1.0);
  InstallHistory(std::move(previous));
}

// The program asks for its history as its window is built; the file opens
// when the history is first used, and what went wrong is told then, once.
TEST(HistoryOpenTest, TheFileOpensWhenFirstUsedAndADamagedOneIsToldThenOnce) {
  test::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may not survive the setenv below;
  // afterwards the pointer serves just to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  std::filesystem::create_directories(dir.path() + "/vextramo");
  const std::string damaged = "this is not a database";
  // HistoryFile is called after the variable is changed, so the damaged file lands in the
  // temporary folder.
  std::ofstream(HistoryFile(), std::ios::binary) << damaged;
  auto previous = InstallHistory(nullptr);

  std::vector<std::string> told;
  OpenHistory([&](const std::string& text) { told.push_back(text); });
  EXPECT_TRUE(told.empty());
  std::string kept((std::istreambuf_iterator<char>(std::ifstream(HistoryFile()).rdbuf())), {});
  EXPECT_EQ(kept, damaged) << "the file is left alone until the history is used";

  // This first use opens the file, reports the damage, and still records the visit in a working
  // store.
  RecordVisit("http://a.test/one", "One");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(".corrupt-"), std::string::npos) << told[0];
  ASSERT_TRUE(Installed());
  EXPECT_EQ(Installed()->TitleOf("http://a.test/one"), "One");
  RecordVisit("http://a.test/two", "Two");
  EXPECT_EQ(told.size(), 1u);
  // Asked again with a store open: it stays.
  HistoryStore* open = Installed();
  OpenHistory([&](const std::string& text) { told.push_back(text); });
  EXPECT_EQ(Installed(), open);

  InstallHistory(std::move(previous));
  // A variable that was absent is removed again, since setting it to an empty string would leave
  // it defined.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
