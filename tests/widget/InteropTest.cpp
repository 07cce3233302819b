// Groups carried in and out as a person does it: the import's preview and
// its choices, bookmark files out and back, the other browsers' profiles,
// and the editor's link check against a loopback server.
#include <fstream>

#include "groups/OneView.h"
#include "interop/BookmarkHtml.h"
#include "tests/unit/BookmarkPrint.h"
#include "tests/unit/LinkCheckerFixture.h"
#include "tests/unit/ProfileFixtures.h"
#include "tests/unit/TempDir.h"
#include "tests/widget/GroupTest.h"

namespace {

using namespace test;

// Drives the import, export and link check of groups through the program's own commands and
// dialogs, then compares the stored groups with what was chosen. A test writes a file into a
// temporary folder, queues a step for each dialog it expects on a DialogScript and issues the
// command; the dialogs are answered while the command runs, so the store can be read as soon as it
// returns. Later rounds of a test often start from what an earlier one stored, so their order
// matters. The derived fixtures add browser profiles and a local server.
class InteropTest : public GroupWindowTest {
 protected:
  std::string Path(const std::string& name) { return dir_.path() + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a dialog opens it. Binary mode keeps them exactly as encoded.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Answers an open dialog. The chooser takes up a file name asynchronously while it loads the
  // folder, so the step waits until it reports the name back; clicking 打开 earlier could act on no
  // file. The cast to a reference throws if some other dialog comes up.
  DialogScript::Step OpenFile(const std::string& name) {
    return [this, name](Gtk::Dialog& d) {
      auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
      chooser.set_filename(Path(name));
      PumpUntil([&] { return chooser.get_filename() == Path(name); }, 3000);
      platform::FindButton(chooser, "打开")->clicked();
    };
  }
  // Answers a save dialog after checking the name it offers. The folder is set and waited for
  // first, because the typed name is resolved against the current folder. The wait is for the name
  // exactly as typed, so any extension the program adds appears only in the file written
  // afterwards.
  DialogScript::Step SaveAs(const std::string& offered, const std::string& typed) {
    return [this, offered, typed](Gtk::Dialog& d) {
      auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
      EXPECT_EQ(chooser.get_current_name(), offered);
      chooser.set_current_folder(dir_.path());
      PumpUntil([&] { return chooser.get_current_folder() == dir_.path(); }, 3000);
      Pump(100);
      chooser.set_current_name(typed);
      PumpUntil([&] { return chooser.get_filename() == Path(typed); }, 3000);
      platform::FindButton(chooser, "保存")->clicked();
    };
  }
  // The preview's rows as "name | address | state", groups unindented and
  // their items indented, and the ticks.
  static Names PreviewRows(CImportPreviewDlg& preview) {
    Names out;
    const auto& c = preview.columns();
    for (Gtk::TreeRow group : preview.rows()->children()) {
      // A group's own tick is not printed; tests see the effect of toggling it through the marks
      // of its items.
      out.push_back(Glib::ustring(group[c.name]) + " | " + Glib::ustring(group[c.state]));
      for (Gtk::TreeRow item : group.children()) {
        out.push_back("  " + std::string(item[c.keep] ? "[x] " : "[ ] ") +
                      Glib::ustring(item[c.name]) + " | " + Glib::ustring(item[c.address]) +
                      " | " + Glib::ustring(item[c.state]));
      }
    }
    return out;
  }
  std::map<std::string, Items> StoreNow() {
    // Keyed by name, so two snapshots are equal when the groups and their items are, whatever
    // order ListGroups gives the groups in.
    std::map<std::string, Items> now;
    for (const std::string& g : groups::ListGroups()) now[g] = groups::ReadGroupItems(g);
    return now;
  }

  TempDir dir_;
};

TEST_F(InteropTest, ThePreviewShowsWhatIsKnownAndEachChoiceWritesWhatItSays) {
  Store("News", {{"A", "http://a.test/"}, {"B", "http://b.test/"}});
  Store("Other", {{"c", "http://c.test/"}});
  Open();
  WriteFile("News.tbg", groups::EncodeGroupFile("News", {{"a", "http://A.test/#top"},
                                                         {"c", "http://c.test"},
                                                         {"d", "http://d.test/"},
                                                         {"e", "http://e.test/"}}));
  const auto before = StoreNow();
  DialogScript script;

  // 取消 writes nothing.
  script.Then(OpenFile("News.tbg")).Then([](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    EXPECT_EQ(PreviewRows(preview),
              (Names{"News | 已有分组, 4 项", "  [x] a | http://A.test/#top | 已在本分组",
                     "  [x] c | http://c.test | 也在分组 Other",
                     "  [x] d | http://d.test/ | 新项目", "  [x] e | http://e.test/ | 新项目"}));
    // Only a counts as already in the target group. The item c is known too, but in Other, so it
    // is still one that News lacks.
    EXPECT_EQ(preview.summary_label().get_text(),
              "News.tbg: 1 个分组, 4 个项目 (1 个已在目标分组中), 跳过 0 个条目。");
    PreviewPressing("取消")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  EXPECT_EQ(StoreNow(), before);

  // Only the new ones, one of them unticked: what the group lacks and the
  // person kept.
  script.Then(OpenFile("News.tbg")).Then([](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    // Path 0:3 is the fourth item, e. Of the other three, a is already in News, so this round adds
    // c and d.
    preview.Toggle(Gtk::TreeModel::Path("0:3"));
    PreviewPressing("只添加新项目")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  EXPECT_EQ(groups::ReadGroupItems("News"), (Items{{"A", "http://a.test/"},
                                                   {"B", "http://b.test/"},
                                                   {"c", "http://c.test"},
                                                   {"d", "http://d.test/"}}));

  // Replace: the group then holds exactly the ticked items; unticking the
  // group row unticks its items, ticking one item ticks the group again.
  script.Then(OpenFile("News.tbg")).Then([](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    preview.Toggle(Gtk::TreeModel::Path("0"));
    // The first toggle cleared all four items; this one ticks d again, leaving it as the only item
    // to write.
    preview.Toggle(Gtk::TreeModel::Path("0:2"));
    Names rows = PreviewRows(preview);
    // Row 0 is the group, so d is row 3. Its state was 新项目 in the first round and is 已在本分组 now
    // because the second round stored it.
    EXPECT_EQ(rows[3], "  [x] d | http://d.test/ | 已在本分组");
    EXPECT_EQ(rows[1].substr(0, 5), "  [ ]");
    PreviewPressing("替换分组")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  // Replacing drops A, B and c as well, B among them although the file never mentioned it. Other
  // must come through untouched.
  EXPECT_EQ(groups::ReadGroupItems("News"), (Items{{"d", "http://d.test/"}}));
  EXPECT_EQ(groups::ReadGroupItems("Other"), (Items{{"c", "http://c.test/"}}));
  EXPECT_EQ(TreeGroups(), (Names{"News", "Other"}));
  // No step is left over, so each dialog the test queued an answer for did appear.
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(InteropTest, ALargeFileListsItsFirstItemsAndTheRestFollowOneLine) {
  // The limit is taken from the dialog, so the counts below follow it if it changes.
  const size_t listed = CImportPreviewDlg::kListedItems;
  Items items;
  for (size_t i = 0; i < listed + 3; ++i) {
    items.push_back({std::to_string(i), "http://big.test/" + std::to_string(i)});
  }
  WriteFile("Big.tbg", groups::EncodeGroupFile("Big", items));
  Open();
  DialogScript script;
  script.Then(OpenFile("Big.tbg")).Then([&](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    Names rows = PreviewRows(preview);
    // One row for the group, the listed items, and one line for the three that did not fit.
    ASSERT_EQ(rows.size(), 1 + listed + 1);
    EXPECT_EQ(rows.back(), "  [x] 另外 3 个项目未列出 |  | ");
    // The summary counts the whole file, hidden items included, unlike the rows.
    EXPECT_EQ(preview.summary_label().get_text(),
              "Big.tbg: 1 个分组, " + std::to_string(listed + 3) +
                  " 个项目 (0 个已在目标分组中), 跳过 0 个条目。");
    PreviewPressing("全部添加")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  // The items behind the closing line are imported with the rest, since that line starts out
  // ticked.
  EXPECT_EQ(groups::ReadGroupItems("Big").size(), listed + 3);

  // Unticking the line leaves out the items it stands for.
  script.Then(OpenFile("Big.tbg")).Then([&](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    // Children count from zero, so the listed items take 0 to listed - 1 and the closing line has
    // the index listed.
    preview.Toggle(Gtk::TreeModel::Path("0:" + std::to_string(listed)));
    // It has to be a replacement: Big holds all listed + 3 items by now, so adding would leave the
    // count as it was and show nothing about the unticked line.
    PreviewPressing("替换分组")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT);
  EXPECT_EQ(groups::ReadGroupItems("Big").size(), listed);
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(InteropTest, TheItemsListedAreCountedOverAllGroupsOfAFile) {
  // Two folders that list one item more than the preview lists in all.
  const size_t listed = CImportPreviewDlg::kListedItems;
  interop::BookmarkGroup big{"Big", {}, {}}, more{"More", {}, {}};
  // Written as i + 2 < listed, which gives listed - 2 items without a subtraction that could wrap
  // around in an unsigned type. With the five below the file holds listed + 3, so two items of
  // More are listed and three are not.
  for (size_t i = 0; i + 2 < listed; ++i) {
    big.items.push_back({"b" + std::to_string(i), "http://big.test/" + std::to_string(i), 0});
  }
  for (size_t i = 0; i < 5; ++i) {
    more.items.push_back({"m" + std::to_string(i), "http://more.test/" + std::to_string(i), 0});
  }
  WriteFile("two.html", interop::EncodeBookmarkHtml({big, more}, 1600000000));
  Open();
  DialogScript script;
  script.Then(OpenFile("two.html")).Then([&](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    Names rows = PreviewRows(preview);
    // Big's row is 0 and its items end at listed - 2, so More stands at listed - 1, m0 at listed,
    // m1 at listed + 1 and the closing line last. Within More that line is child 2, hence the path
    // 1:2 below.
    ASSERT_EQ(rows.size(), 1 + (listed - 2) + 1 + 2 + 1);
    EXPECT_EQ(rows[listed - 1], "More | 新分组, 5 项");
    EXPECT_EQ(rows[listed + 1], "  [x] m1 | http://more.test/1 | 新项目");
    EXPECT_EQ(rows.back(), "  [x] 另外 3 个项目未列出 |  | ");
    // Unticking the line leaves out the items it stands for, only those.
    preview.Toggle(Gtk::TreeModel::Path("1:2"));
    PreviewPressing("全部添加")(d);
  });
  frame_->OnCommand(res::ID_GROUP_IMPORT_BOOKMARKS);
  EXPECT_EQ(groups::ReadGroupItems("Big").size(), listed - 2);
  EXPECT_EQ(groups::ReadGroupItems("More"),
            (Items{{"m0", "http://more.test/0"}, {"m1", "http://more.test/1"}}));
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(InteropTest, GroupsGoOutAsABookmarkFileAndComeBackWithTheirNamesAndAddresses) {
  // The ampersands, angle brackets and curly quotes have a meaning in HTML or lie outside ASCII,
  // so they come back unchanged only if escaping, unescaping and encoding agree.
  Store("新闻 & <News>", {{"首页", "http://news.test/?a=1&b=2"}, {"“引号”", "http://q.test/"}});
  Store("Saved", {{"0", "http://t0.test/"}});
  Open();
  DialogScript script;
  script.Then(SaveAs("bookmarks.html", "all"));
  frame_->OnCommand(res::ID_GROUP_EXPORT_ALL_BOOKMARKS);
  // The name typed was just "all"; reading all.html also checks that the extension was added.
  const std::string all = ReadFile("all.html");
  std::vector<interop::BookmarkGroup> decoded = interop::DecodeBookmarkHtml(all, "all");
  // The test cannot know the exact dates, so it checks that each is set and then clears it, which
  // lets whole groups be compared below.
  for (interop::BookmarkGroup& group : decoded) {
    for (interop::BookmarkItem& item : group.items) {
      EXPECT_GT(item.added, 0);  // browsers sort and show by it
      item.added = 0;
    }
  }
  // Saved tabs have no title of their own: they go out as their address.
  EXPECT_EQ(decoded,
            (std::vector<interop::BookmarkGroup>{
                {"Saved", {{"http://t0.test/", "http://t0.test/", 0}}, {}},
                {"新闻 & <News>",
                 {{"首页", "http://news.test/?a=1&b=2", 0}, {"“引号”", "http://q.test/", 0}},
                 {}}}))
      << all;
  // What browsers look for: the header, escaped names, dates.
  EXPECT_EQ(all.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>", 0), 0u);
  // The decoder could undo a mistake the encoder makes in the same way, so the raw text is
  // examined too.
  EXPECT_NE(all.find("新闻 &amp; &lt;News&gt;"), std::string::npos);
  EXPECT_NE(all.find("ADD_DATE=\""), std::string::npos);

  // One group from the tree's menu, under the name typed with ".html".
  script.Then(SaveAs("Saved.html", "one.html"));
  // The third argument is the mouse button, the right one, which brings up the menu of the first
  // group, Saved.
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "输出为书签文件(B)...");
  EXPECT_EQ(interop::DecodeBookmarkHtml(ReadFile("one.html"), "one").size(), 1u);
  // The window goes before its store is covered by another one, so it cannot carry anything over
  // to the second half.
  frame_.reset();

  // Another machine: each folder a group again, in the tree and the menu.
  ScopedStore other;
  Open();
  script.Then(OpenFile("all.html")).Then(PreviewPressing("全部添加"));
  frame_->OnCommand(res::ID_GROUP_IMPORT_BOOKMARKS);
  EXPECT_EQ(TreeGroups(), (Names{"Saved", "新闻 & <News>"}));
  EXPECT_EQ(MenuGroups(), (Names{"Saved", "新闻 & <News>"}));
  EXPECT_EQ(groups::ReadGroupItems("新闻 & <News>"),
            (Items{{"首页", "http://news.test/?a=1&b=2"}, {"“引号”", "http://q.test/"}}));
  // The name "0" does not return: the item went out under its address, and that is now its name.
  EXPECT_EQ(groups::ReadGroupItems("Saved"), (Items{{"http://t0.test/", "http://t0.test/"}}));
  EXPECT_EQ(script.left(), 0u);
  // The local store is destroyed when the test body ends, but frame_ only with the fixture.
  // Without this reset the window would outlive the store it was opened on.
  frame_.reset();
}

TEST_F(InteropTest, ABookmarkFileOfAnotherBrowserGivesAGroupPerFolderAndTellsWhatItSkips) {
  Open();
  // One bookmark lies outside any folder, one in Work, and two in a folder nested in Work, of
  // which one is a script. The loose one goes to a group named after the file, and the nested
  // folder gets its full path as name.
  WriteFile("mine.html",
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" "
            "CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>\n"
            "<DT><A HREF=\"http://loose.test/\" ADD_DATE=\"1600000000\">Loose</A>\n"
            "<DT><H3>Work</H3>\n<DL><p>\n<DT><A HREF=\"http://w.test/\">W</A>\n"
            "<DT><H3>Sub</H3>\n<DL><p>\n<DT><A HREF=\"javascript:alert(1)\">JS</A>\n"
            "<DT><A HREF=\"http://s.test/\">S</A>\n</DL><p>\n</DL><p>\n</DL><p>\n");
  DialogScript script;
  script.Then(OpenFile("mine.html")).Then([](Gtk::Dialog& d) {
    auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
    EXPECT_EQ(PreviewRows(preview),
              (Names{"mine | 新分组, 1 项", "  [x] Loose | http://loose.test/ | 新项目",
                     "Work | 新分组, 1 项", "  [x] W | http://w.test/ | 新项目",
                     "Work / Sub | 新分组, 1 项", "  [x] S | http://s.test/ | 新项目"}));
    const auto& c = preview.skipped_columns();
    // The script link appears only in this second list; it is neither a preview row nor part of
    // the count for Work / Sub, which is 1.
    ASSERT_EQ(preview.skipped_rows()->children().size(), 1u);
    Gtk::TreeRow row = preview.skipped_rows()->children()[0];
    EXPECT_EQ(Glib::ustring(row[c.group]), "Work / Sub");
    EXPECT_EQ(Glib::ustring(row[c.entry]), "JS — javascript:alert(1)");
    EXPECT_EQ(Glib::ustring(row[c.reason]), "脚本或数据网址 (javascript:、data:)");
    PreviewPressing("全部添加")(d);
  });
  // A right click on the root instead of a group brings up the other context menu, number 1.
  ClickRow(tree(), RootPath(), 3);
  ChooseMenuItem(pane().context_menu(1), "载入书签文件(B)...");
  EXPECT_EQ(groups::ListGroups(), (Names{"mine", "Work", "Work / Sub"}));
  EXPECT_EQ(groups::ReadGroupItems("Work / Sub"), (Items{{"S", "http://s.test/"}}));
  EXPECT_EQ(TreeGroups(), (Names{"mine", "Work", "Work / Sub"}));
  EXPECT_EQ(script.left(), 0u);
}

TEST_F(InteropTest, ImportedBookmarksKeepTheirTitlesAndGoOutByThem) {
  Store("Work", {{"W", "http://old.test/"}});
  Open();
  // The first link clashes with the stored name W but has another address; the second has no title
  // at all.
  WriteFile("mine.html",
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Work</H3>\n<DL><p>\n"
            "<DT><A HREF=\"http://w.test/\" ADD_DATE=\"1600000000\">W</A>\n"
            "<DT><A HREF=\"http://untitled.test/\"></A>\n</DL><p>\n</DL><p>\n");
  DialogScript script;
  script.Then(OpenFile("mine.html")).Then(PreviewPressing("全部添加"));
  frame_->OnCommand(res::ID_GROUP_IMPORT_BOOKMARKS);
  // The name the group already had gets a number; the title stays the page's.
  EXPECT_EQ(groups::ReadTitledItems("Work"),
            (std::vector<groups::TitledItem>{
                {"W", "http://old.test/", "", 0},
                {"W (2)", "http://w.test/", "W", 1600000000},
                {"http://untitled.test/", "http://untitled.test/", "", 0}}));
  tree().expand_row(GroupPath(0), false);
  Pump();
  // The tree shows titles where there are any, so the item stored as W (2) reads W here. The other
  // two have no title and show their names.
  EXPECT_EQ(pane().ItemTexts("Work"), (Names{"W", "W", "http://untitled.test/"}));

  // Out again, each bookmark under its title.
  script.Then(SaveAs("Work.html", "out.html"));
  ClickRow(tree(), GroupPath(0), 3);
  ChooseMenuItem(pane().context_menu(0), "输出为书签文件(B)...");
  std::vector<interop::BookmarkGroup> out = interop::DecodeBookmarkHtml(ReadFile("out.html"), "out");
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].items.size(), 3u);
  // The title and the date from the imported file go out again, not the numbered name W (2) that
  // is used inside the group.
  EXPECT_EQ(out[0].items[1], (interop::BookmarkItem{"W", "http://w.test/", 1600000000}));
  EXPECT_EQ(out[0].items[2].title, "http://untitled.test/");
  EXPECT_EQ(script.left(), 0u);
}

// Profiles of Firefox and Chromium as the tests make them, under a home of
// the test's own.
class BrowserImportTest : public InteropTest {
 protected:
  void MakeProfiles() {
    const std::string firefox = home_.path() + "/.mozilla/firefox";
    // Qualified because the fixture's own WriteFile hides this one and would put the path under
    // dir_ instead of home_.
    test::WriteFile(firefox + "/profiles.ini",
                    "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n"
                    "Default=1\n\n[General]\nVersion=2\n");
    // The folder is the one the Path line of profiles.ini names, relative to that file; the two
    // have to match for the profile to be found.
    places_ = std::make_unique<test::PlacesDb>(firefox + "/abc.default-release/places.sqlite");
    places_->Bookmark(3, 0, "Toolbar page", "https://toolbar.example/");
    // Folder returns the id that serves as parent for Daily. The parent 3 used here is the one the
    // import lists as 书签工具栏.
    int news = places_->Folder(3, 1, "News");
    places_->Bookmark(news, 0, "Daily", "https://daily.example/");
    // Called once the rows are in. The object stays in places_, so it still has the file open to
    // itself when the import reads the profile.
    places_->LockLikeFirefox();
    // The folder "other" is empty on purpose: the list of sources gives it no row.
    test::WriteFile(home_.path() + "/.config/chromium/Default/Bookmarks", R"({"roots": {
      "bookmark_bar": {"type": "folder", "name": "Bookmarks bar", "children": [
        {"type": "url", "name": "Bar page", "url": "http://bar.test/"},
        {"type": "folder", "name": "Work", "children": [
          {"type": "url", "name": "Tickets", "url": "http://tickets.test/"}]}]},
      "other": {"type": "folder", "name": "Other bookmarks", "children": []}}, "version": 1})");
  }
  static Names SourceRows(CBrowserImportDlg& dialog) {
    // Profiles are printed without their tick, like the groups in PreviewRows.
    Names out;
    const auto& c = dialog.columns();
    for (Gtk::TreeRow profile : dialog.rows()->children()) {
      out.push_back(Glib::ustring(profile[c.text]));
      for (Gtk::TreeRow row : profile.children())
        out.push_back("  " + std::string(row[c.keep] ? "[x] " : "[ ] ") +
                      Glib::ustring(row[c.text]));
    }
    return out;
  }

  TempDir home_;
  // Declared after home_ and therefore destroyed first, before the folder its database lies in.
  std::unique_ptr<test::PlacesDb> places_;
};

TEST_F(BrowserImportTest, TickedFoldersOfFirefoxAndChromiumBecomeGroupsThroughThePreview) {
  // The address lacks the closing slash that the Firefox bookmark has, yet the preview must
  // recognise the two as the same page.
  Store("News", {{"old", "https://daily.example"}});
  Open();
  // Set before the first command, so that the search looks in the empty test home and not in the
  // profiles of whoever runs the test. The profiles are made only after the first command has
  // found nothing.
  pane().set_profile_roots(interop::ProfileRoots::ForHome(home_.path()));
  DialogScript script;

  // Nothing found: told so.
  script.Box();
  frame_->OnCommand(res::ID_TOOLS_IMPORT_BROWSERS);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, "没有找到 Firefox、Chromium、Chrome 或 GNOME Web 的书签。");

  MakeProfiles();
  // 取消 in the list imports nothing.
  script.Then(DialogScript::Step([](Gtk::Dialog& d) {
    auto& dialog = dynamic_cast<CBrowserImportDlg&>(d);
    // Ticks a profile first, so that it is 取消 and not an empty choice that stops the import. The
    // next dialog lists the rows unticked again, so the choice is not remembered.
    dialog.Toggle(Gtk::TreeModel::Path("0"));
    platform::FindButton(d, "取消")->clicked();
  }));
  frame_->OnCommand(res::ID_TOOLS_IMPORT_BROWSERS);
  EXPECT_EQ(groups::ListGroups(), (Names{"News"}));

  script
      .Then([](Gtk::Dialog& d) {
        auto& dialog = dynamic_cast<CBrowserImportDlg&>(d);
        // A folder's count covers only its own bookmarks: the toolbar shows 1 although News inside
        // it holds another.
        EXPECT_EQ(SourceRows(dialog),
                  (Names{"Firefox — default-release", "  [ ] 书签工具栏 (1 项)",
                         "  [ ] 书签工具栏 / News (1 项)", "Chromium — Default",
                         "  [ ] 书签栏 (1 项)", "  [ ] 书签栏 / Work (1 项)"}));
        // The whole Firefox profile, and one Chromium folder.
        dialog.Toggle(Gtk::TreeModel::Path("0"));
        // Toggling the profile ticked both of its folders; this path is the second folder of
        // Chromium, so 书签栏 itself stays out of the preview.
        dialog.Toggle(Gtk::TreeModel::Path("1:1"));
        platform::FindButton(d, "导入")->clicked();
      })
      .Then([](Gtk::Dialog& d) {
        auto& preview = dynamic_cast<CImportPreviewDlg&>(d);
        // The News folder keeps its path as name and so becomes a new group beside the stored
        // News. The shared address is only pointed out, and Daily is still imported.
        EXPECT_EQ(PreviewRows(preview),
                  (Names{"书签工具栏 | 新分组, 1 项",
                         "  [x] Toolbar page | https://toolbar.example/ | 新项目",
                         "书签工具栏 / News | 新分组, 1 项",
                         "  [x] Daily | https://daily.example/ | 也在分组 News",
                         "书签栏 / Work | 新分组, 1 项",
                         "  [x] Tickets | http://tickets.test/ | 新项目"}));
        PreviewPressing("全部添加")(d);
      });
  frame_->OnCommand(res::ID_TOOLS_IMPORT_BROWSERS);
  EXPECT_EQ(groups::ListGroups(), (Names{"News", "书签工具栏", "书签工具栏 / News", "书签栏 / Work"}));
  EXPECT_EQ(groups::ReadGroupItems("书签栏 / Work"), (Items{{"Tickets", "http://tickets.test/"}}));
  EXPECT_EQ(MenuGroups(), (Names{"News", "书签工具栏", "书签工具栏 / News", "书签栏 / Work"}));
  EXPECT_EQ(script.left(), 0u);
}

// Runs the editor's link check on addresses of a local server, with the test's work done while the
// editor is open.
class LinkCheckTest : public InteropTest {
 protected:
  // Organizes the first group; `act` works in the open editor.
  void InEditor(DialogScript& script, const std::function<void(CGroupEditorDlg&)>& act) {
    // Leaving the editor is part of the step, so the store can be read once InEditor returns. A
    // failed ASSERT inside act returns from act alone, and the editor is still closed.
    script.Then([act](Gtk::Dialog& d) {
      auto& editor = dynamic_cast<CGroupEditorDlg&>(d);
      WaitShown(editor.item_list());
      act(editor);
      editor.exit_button().clicked();
    });
    ClickRow(tree(), GroupPath(0), 3);
    ChooseMenuItem(pane().context_menu(0), "整理(O)... ");
  }
  static Names Marks(CGroupEditorDlg& editor) {
    Names out;
    // The marks come in row order and shift when rows are deleted, so an index holds only until
    // the offer is accepted.
    for (Gtk::TreeRow row : editor.rows()->children())
      out.push_back(Glib::ustring(row[editor.columns().link]));
    return out;
  }

  LinkServer server_;
};

TEST_F(LinkCheckTest, EachRowIsMarkedAndMovedAndGoneItemsAreFixedInOneChange) {
  // One item for each outcome. The last points at a local port where nothing is expected to
  // answer; that makes it unreachable, which is not the same as gone, so it must survive the
  // clean-up.
  Store("Links", {{"ok", server_.Url("/ok")},
                  {"moved", server_.Url("/moved301")},
                  {"gone", server_.Url("/gone410")},
                  {"down", "http://127.0.0.1:1/"}});
  Open();
  DialogScript script;
  InEditor(script, [&](CGroupEditorDlg& editor) {
    // Queued from inside the editor, since the offer appears while the editor is still open, and
    // before the check starts, so the answer is ready when it ends.
    script.Box("是(Y)");
    Pump();
    // Measured after pumping, when the layout has settled, to compare with the width once the
    // dialog has grown.
    int exit_width = editor.exit_button().get_allocated_width();
    editor.check_button().clicked();
    // The click returns while the check is still running: the same button now stops it, and
    // deleting is disabled until it ends.
    EXPECT_EQ(editor.check_button().get_label(), "停止检查");
    EXPECT_FALSE(editor.delete_button().get_sensitive());
    // The results' column widens the dialog; the buttons keep their sizes.
    PumpUntil([&] { return editor.get_allocated_width() > 600; });
    EXPECT_EQ(editor.exit_button().get_allocated_width(), exit_width);
    // The window goes on while the check runs; the offer comes at its end.
    PumpUntil([&] { return !script.boxes().empty(); }, 20000);
    // Lets the editor act on the answer before its rows and labels are read.
    Pump();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text,
              "1 个项目已移动到新地址, 1 个项目已失效 (404/410)。\n要更新移动的地址并删除失效的项目吗?");
    // The totals are those of the check itself: the gone item is still counted although its row
    // has been deleted.
    EXPECT_EQ(editor.check_label().get_text(), "检查完毕: 正常 1, 已移动 1, 已失效 1, 无法访问 1");
    EXPECT_EQ(EditorRows(editor), (Items{{"ok", server_.Url("/ok")},
                                        {"moved", server_.Url("/ok")},
                                        {"down", "http://127.0.0.1:1/"}}));
    Names marks = Marks(editor);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0], "正常");
    EXPECT_EQ(marks[1], "已移动 → " + server_.Url("/ok"));
    // Only the beginning is compared, because the rest tells the reason for the failure.
    EXPECT_EQ(marks[2].rfind("无法访问", 0), 0u) << marks[2];
    EXPECT_TRUE(editor.delete_button().get_sensitive());
  });
  EXPECT_EQ(groups::ReadGroupItems("Links"), (Items{{"ok", server_.Url("/ok")},
                                                    {"moved", server_.Url("/ok")},
                                                    {"down", "http://127.0.0.1:1/"}}));
  EXPECT_EQ(script.left(), 0u);

  // Declining the offer keeps the group as it is.
  Store("Links", {{"gone", server_.Url("/gone404")}});
  InEditor(script, [&](CGroupEditorDlg& editor) {
    script.Box("否(N)");
    editor.check_button().clicked();
    // The script still holds the box of the first check, so the second offer makes it two.
    PumpUntil([&] { return script.boxes().size() == 2; }, 20000);
    // Store added to the group instead of replacing it, so the new item comes last.
    EXPECT_EQ(Marks(editor).back(), "已失效 (404)");
  });
  // Three items were left from the first check and one was added; all four remain after 否(N).
  EXPECT_EQ(groups::ReadGroupItems("Links").size(), 4u);
}

TEST_F(LinkCheckTest, StoppingACheckKeepsWhatWasFoundAndOffersNothing) {
  // The second address keeps the check from finishing, so there is something to stop.
  Store("Slow", {{"ok", server_.Url("/ok")}, {"hang", server_.Url("/hang")}});
  Open();
  DialogScript script;
  InEditor(script, [&](CGroupEditorDlg& editor) {
    editor.check_button().clicked();
    // Waits for the first result, since the test is about keeping what was already found.
    PumpUntil([&] { return Marks(editor)[0] == "正常"; }, 20000);
    EXPECT_EQ(Marks(editor)[1], "等待检查");
    editor.check_button().clicked();  // 停止检查
    // Stopping is not immediate: the label and the totals are final only when the checker no
    // longer runs.
    PumpUntil([&] { return !editor.link_checker().running(); }, 5000);
    Pump(50);
    EXPECT_EQ(editor.check_button().get_label(), "检查链接");
    // The unfinished item appears in none of the four totals, which add up to 1 for two items.
    EXPECT_EQ(editor.check_label().get_text(), "检查已停止: 正常 1, 已移动 0, 已失效 0, 无法访问 0");
  });
  // No answer was queued, and no offer may have been made after a stopped check.
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(groups::ReadGroupItems("Slow").size(), 2u);
}

}  // namespace

