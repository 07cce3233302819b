/*
 * Runs the favorites code on real folders in temporary directories. Shortcut files are written
 * first; ReadMenu then walks the folder, gives each readable link the next id from a counter the
 * caller passes in, and files the link's address under that id. The change functions report an
 * Outcome, and the tests read the disk afterwards to see that a refused change left the files as
 * they were. The text rules for addresses and names are checked without a folder.
 */
#include "favorites/Favorites.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/unit/TempDir.h"

namespace {

namespace fs = std::filesystem;
using favorites::Entry;
using favorites::Outcome;

// An ofstream does not create folders, so the parents are made first. The temporary stream closes
// at the end of its statement, which puts the bytes in the file before the test goes on.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\n";
}

TEST(FavoritesTest, TheAddressIsTheFirstLineFromTheFirstHttp) {
  struct Case {
    std::string bytes, address;
  };
  // Only the line feed ends a line, so the "\r" of a Windows ending stays in the address. The
  // strings with a zero byte need their length given, or they would end there. After 995 spaces
  // just "http:" fits into 1000 bytes and its line feed is out of reach, so the result is empty;
  // after 980 spaces the 16 bytes of link and line feed end at 996.
  const Case cases[] = {
      {Shortcut("http://a.test/"), "http://a.test/\r"},
      {"[InternetShortcut]\nURL=https://s.test/x\nIconIndex=1\n", "https://s.test/x"},
      // No "http": the whole first line.
      {"[InternetShortcut]\r\nURL=ftp://f.test/\r\n", "[InternetShortcut]\r"},
      // No line feed after the address: nothing.
      {"URL=http://nofeed.test/", ""},
      {"", ""},
      // The text ends at the first zero byte.
      {std::string("URL=\0http://hidden.test/\n", 25), ""},
      {std::string("x\nURL=http://z.test/\n\0http://after.test/\n", 41), "http://z.test/"},
      // Case matters: "HTTP" is no "http".
      {"URL=HTTP://UP.TEST/\nURL=http://low.test/\n", "http://low.test/"},
      // Only the first 1000 bytes are read.
      {std::string(995, ' ') + "http://cut.test/\n", ""},
      {std::string(980, ' ') + "http://in.test/\n", "http://in.test/"},
  };
  for (const Case& c : cases) EXPECT_EQ(favorites::LinkAddress(c.bytes), c.address) << c.bytes;
  EXPECT_EQ(favorites::ShortcutContents("http://a.test/?q=1&r#f"),
            "[InternetShortcut]\r\nURL=http://a.test/?q=1&r#f\r\n");
}

TEST(FavoritesTest, NamesLoseTheirLastFourCharactersAndBadNamesAreRefused) {
  // Four characters go whatever they are: "desktop.ini" loses ".ini" just as a link loses ".url".
  // The cut counts characters and not bytes.
  EXPECT_EQ(favorites::LinkText("Alpha.url"), "Alpha");
  EXPECT_EQ(favorites::LinkText("desktop.ini"), "desktop");
  EXPECT_EQ(favorites::LinkText("新闻网站.url"), "新闻网站");
  EXPECT_EQ(favorites::LinkText("网页收藏"), "");  // four characters, twelve bytes
  EXPECT_EQ(favorites::LinkText("abcde"), "a");
  EXPECT_EQ(favorites::LinkText(".url"), "");
  // A byte that is not UTF-8 comes back as the replacement character U+FFFD, so the text can be
  // shown.
  EXPECT_EQ(favorites::LinkText(std::string("bad\xff.url")), "bad\xef\xbf\xbd");

  for (const char* name : {"", ".", "..", "a/b", "/", "../x"}) {
    EXPECT_FALSE(favorites::IsValidName(name)) << name;
  }
  EXPECT_FALSE(favorites::IsValidName(std::string("a\0b", 3)));
  // Dots are refused only where the whole name is "." or ".."; a longer run, or dots inside a
  // name, is allowed.
  for (const char* name : {"a", "...", "a..b", "..x", "新闻", "back\\slash", ".hidden"}) {
    EXPECT_TRUE(favorites::IsValidName(name)) << name;
  }
  // The ending is added only where it is missing, and its case is ignored in that check.
  EXPECT_EQ(favorites::LinkFileName("News"), "News.url");
  EXPECT_EQ(favorites::LinkFileName("News.URL"), "News.URL");

  // The proposed name is the address, made fit for a file name.
  EXPECT_EQ(favorites::ProposedName("http://a.test/p?q=1"), "http:__a.test_p?q=1");
  std::string long_name = favorites::ProposedName("http://x.test/" + std::string(300, 'a'));
  EXPECT_EQ(long_name.size(), 200u);
  EXPECT_TRUE(favorites::IsValidName(long_name));
  // Never cut inside a character.
  std::string chinese = favorites::ProposedName(std::string(199, 'a') + "标");
  // 199 letters and a character of three bytes make 202. A cut at 200 would keep one byte of the
  // three, so the whole character goes and 199 remain.
  EXPECT_EQ(chinese, std::string(199, 'a'));
}

// The folder of the menu's edge cases: links, a subfolder, the shell's
// settings file, a link without line feed, and files that cannot be read.
class FavoritesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(root() + "/Alpha.url", Shortcut("http://alpha.test/"));
    Write(root() + "/Beta.url", Shortcut("http://beta.test/"));
    Write(root() + "/Links/Gamma.url", Shortcut("http://gamma.test/"));
    Write(root() + "/desktop.ini", "[.ShellClassInfo]\r\nIconResource=x\r\n");
    Write(root() + "/NoFeed.url", "[InternetShortcut]\r\nURL=http://nofeed.test/");
    fs::create_directory(root() + "/Empty");
    // A link whose target is gone, and a pipe: neither can be read, neither
    // may stall the build.
    fs::create_symlink(root() + "/missing.url", root() + "/Broken.url");
    ASSERT_EQ(mkfifo((root() + "/Pipe.url").c_str(), 0600), 0);
    // A folder linked into itself is read once.
    fs::create_directory_symlink(root(), root() + "/Links/Loop");
  }
  const std::string& root() const { return dir_.path(); }

  test::TempDir dir_;
};

TEST_F(FavoritesFolderTest, TheMenuFollowsTheFolderListing) {
  // Sorted without regard to case, which puts desktop.ini between Broken.url and Empty. The broken
  // link and the pipe are listed here but do not reach the menu.
  EXPECT_EQ(favorites::ListFolder(root()),
            (std::vector<std::string>{"Alpha.url", "Beta.url", "Broken.url", "desktop.ini", "Empty",
                                      "Links", "NoFeed.url", "Pipe.url"}));
  int next = favorites::kFirstId;
  // ReadMenu moves next on by one for each link it takes, going into a folder where it stands in
  // the list: Alpha, Beta, desktop, Gamma inside Links, then NoFeed. Five links from 31024 leave
  // it at 31029. Folders have id 0 and use up no number.
  favorites::Menu menu = favorites::ReadMenu(root(), next);
  EXPECT_FALSE(menu.truncated);
  EXPECT_EQ(next, 31029);

  struct Row {
    bool folder;
    std::string text;
    int id;
    bool shown;
    size_t children;
  };
  const Row rows[] = {
      {false, "Alpha", 31024, true, 0},    {false, "Beta", 31025, true, 0},
      {false, "desktop", 31026, false, 0}, {true, "Empty", 0, true, 0},
      {true, "Links", 0, true, 2},         {false, "NoFeed", 31028, true, 0},
  };
  // Stops the test on a wrong count, since the loop indexes both lists together.
  ASSERT_EQ(menu.entries.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Entry& e = menu.entries[i];
    EXPECT_EQ(e.folder, rows[i].folder) << i;
    EXPECT_EQ(e.text, rows[i].text) << i;
    EXPECT_EQ(e.id, rows[i].id) << i;
    EXPECT_EQ(e.shown, rows[i].shown) << i;
    EXPECT_EQ(e.children.size(), rows[i].children) << i;
  }
  const Entry& links = menu.entries[4];
  EXPECT_EQ(links.children[0].text, "Gamma");
  EXPECT_EQ(links.children[0].id, 31027);
  // The loop back to the top is a folder that is not read again.
  EXPECT_TRUE(links.children[1].folder);
  EXPECT_EQ(links.children[1].text, "Loop");
  EXPECT_TRUE(links.children[1].children.empty());

  // The entry that is not shown and the link without an address are in the map too, so each id
  // given out has a key.
  EXPECT_EQ(menu.addresses, (std::map<int, std::string>{{31024, "http://alpha.test/\r"},
                                                        {31025, "http://beta.test/\r"},
                                                        {31026, "[.ShellClassInfo]\r"},
                                                        {31027, "http://gamma.test/\r"},
                                                        {31028, ""}}));
}

TEST(FavoritesCapTest, MoreLinksThanIdsStopAtTheLastId) {
  test::TempDir dir;
  // 10,001 links fill the range exactly; the 10,002nd and what follows
  // (a folder listed after it) are left out.
  for (int i = 0; i < 10002; ++i) {
    char name[32];
    // Padding to five digits makes the order by name the order by number, so L10000 is the
    // 10,001st link.
    std::snprintf(name, sizeof name, "/L%05d.url", i);
    Write(dir.path() + name, "http://x.test/\n");
  }
  fs::create_directory(dir.path() + "/Zfolder");
  int next = favorites::kFirstId;
  favorites::Menu menu = favorites::ReadMenu(dir.path(), next);
  EXPECT_TRUE(menu.truncated);
  EXPECT_EQ(menu.entries.size(), 10001u);
  EXPECT_EQ(menu.entries.back().text, "L10000");
  // 31024 + 10000 is 41024, the last id; next ends one past it.
  EXPECT_EQ(menu.entries.back().id, favorites::kLastId);
  EXPECT_EQ(menu.addresses.rbegin()->first, 41024);
  EXPECT_EQ(next, 41025);

  // With one link fewer the ids are used up exactly. The folder listed after them needs none, so
  // it gets in and the menu is not cut short. The counter has to be set back before the second
  // read.
  fs::remove(dir.path() + "/L10001.url");
  next = favorites::kFirstId;
  menu = favorites::ReadMenu(dir.path(), next);
  EXPECT_FALSE(menu.truncated);
  EXPECT_EQ(menu.entries.size(), 10002u) << "10,001 links and the folder";
}

TEST(FavoritesChangeTest, ChangesNeverReplaceOrLeaveTheFolder) {
  test::TempDir dir;
  const std::string root = dir.path();
  std::string error, made;

  EXPECT_EQ(favorites::WriteLink(root, "News", "http://n.test/?a=1&b=2", false, &error),
            Outcome::kDone);
  EXPECT_EQ(Read(root + "/News.url"), "[InternetShortcut]\r\nURL=http://n.test/?a=1&b=2\r\n");
  // The fourth argument allows replacing. With false, a file of that name stays and the caller
  // learns that it exists.
  EXPECT_EQ(favorites::WriteLink(root, "News", "http://other.test/", false, &error),
            Outcome::kExists);
  EXPECT_EQ(Read(root + "/News.url"), Shortcut("http://n.test/?a=1&b=2"));
  EXPECT_EQ(favorites::WriteLink(root, "News", "http://other.test/", true, &error), Outcome::kDone);
  EXPECT_EQ(Read(root + "/News.url"), Shortcut("http://other.test/"));
  // Replacing is allowed here, to show that it does not get round the name check.
  for (const char* bad : {"../escape", "..", "a/b", ""}) {
    EXPECT_EQ(favorites::WriteLink(root, bad, "http://x.test/", true, &error),
              Outcome::kInvalidName)
        << bad;
    EXPECT_EQ(favorites::MakeFolder(root, bad, &made, &error), Outcome::kInvalidName) << bad;
    EXPECT_EQ(favorites::Rename(root + "/News.url", bad, &error), Outcome::kInvalidName) << bad;
  }
  // The ending is added to a link's name, so an escaped file would lie beside the root as
  // escape.url.
  EXPECT_FALSE(fs::exists(fs::path(root).parent_path() / "escape.url"));

  ASSERT_EQ(favorites::MakeFolder(root, "Work", &made, &error), Outcome::kDone);
  EXPECT_EQ(made, root + "/Work");
  EXPECT_EQ(favorites::MakeFolder(root, "Work", &made, &error), Outcome::kExists);
  // A folder of the link's name is never replaced.
  fs::create_directory(root + "/Work.url");
  EXPECT_EQ(favorites::WriteLink(root, "Work.url", "http://x.test/", true, &error),
            Outcome::kExists);
  EXPECT_TRUE(fs::is_directory(root + "/Work.url"));

  ASSERT_EQ(favorites::WriteLink(root, "Old", "http://old.test/", false, &error), Outcome::kDone);
  // Rename takes a full path and a bare new name. It has no replace argument, so a taken name is
  // refused.
  EXPECT_EQ(favorites::Rename(root + "/Old.url", "News.url", &error), Outcome::kExists);
  EXPECT_EQ(Read(root + "/News.url"), Shortcut("http://other.test/"));
  EXPECT_EQ(favorites::Rename(root + "/Old.url", "Older.url", &error), Outcome::kDone);
  EXPECT_TRUE(fs::exists(root + "/Older.url"));

  EXPECT_EQ(favorites::Move(root + "/Older.url", root + "/Work", &error), Outcome::kDone);
  EXPECT_EQ(Read(root + "/Work/Older.url"), Shortcut("http://old.test/"));
  ASSERT_EQ(favorites::MakeFolder(root + "/Work", "Inner", &made, &error), Outcome::kDone);
  // A folder can go neither into a folder below it nor into itself.
  EXPECT_EQ(favorites::Move(root + "/Work", root + "/Work/Inner", &error), Outcome::kIntoItself);
  EXPECT_EQ(favorites::Move(root + "/Work", root + "/Work", &error), Outcome::kIntoItself);
  ASSERT_EQ(favorites::WriteLink(root, "Older", "http://top.test/", false, &error), Outcome::kDone);
  EXPECT_EQ(favorites::Move(root + "/Older.url", root + "/Work", &error), Outcome::kExists);
  EXPECT_EQ(Read(root + "/Work/Older.url"), Shortcut("http://old.test/"));

  // Removes the folder together with the link and the subfolder in it. The Older.url above it,
  // which has the same name as the link inside, stays.
  EXPECT_EQ(favorites::Remove(root + "/Work", &error), Outcome::kDone);
  EXPECT_FALSE(fs::exists(root + "/Work"));
  EXPECT_TRUE(fs::exists(root + "/Older.url"));
}

// A change the file system refuses says what was not done and why, in the
// system's words.
TEST(FavoritesChangeTest, ARefusedChangeNamesWhatWasNotDoneAndWhy) {
  test::TempDir dir;
  const std::string root = dir.path();
  std::string error, made;
  // A file stands where a folder is needed.
  ASSERT_EQ(favorites::WriteLink(root, "Plain", "http://p.test/", false, &error), Outcome::kDone);
  const std::string file = root + "/Plain.url";
  // The wording of g_strerror depends on the locale, so the expected text is asked for in the same
  // way instead of being spelled out.
  const std::string told =
      "对“x”的更改没有完成。\n原因：" + std::string(g_strerror(ENOTDIR)) + "。";
  EXPECT_EQ(favorites::MakeFolder(file, "x", &made, &error), Outcome::kFailed);
  EXPECT_EQ(favorites::OutcomeText(Outcome::kFailed, "x", error), told);
  EXPECT_EQ(favorites::WriteLink(file, "x", "http://x.test/", false, &error), Outcome::kFailed);
  EXPECT_FALSE(error.empty());
  // Into a folder that is not there.
  EXPECT_EQ(favorites::Move(file, root + "/gone", &error), Outcome::kFailed);
  EXPECT_EQ(favorites::OutcomeText(Outcome::kFailed, "Plain", error),
            "对“Plain”的更改没有完成。\n原因：" + std::string(g_strerror(ENOENT)) + "。");
  // The failed move must leave the source where it was, with its contents.
  EXPECT_EQ(Read(file), Shortcut("http://p.test/"));
}

}  // namespace
