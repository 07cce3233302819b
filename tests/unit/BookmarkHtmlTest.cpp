#include "interop/BookmarkHtml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Gbk.h"
#include "tests/unit/BookmarkPrint.h"

using interop::BookmarkGroup;
using interop::BookmarkItem;
using interop::DecodeBookmarkHtml;
using interop::EncodeBookmarkHtml;
using interop::Summary;
using Groups = std::vector<BookmarkGroup>;

namespace {

constexpr std::int64_t kNow = 1700000000;

TEST(BookmarkHtmlTest, OneGroupIsWrittenInTheFormatBrowsersImport) {
  const Groups groups = {
      {"News & <Views>",
       {{"Tom's \"page\"", "http://a.example/?x=1&y=\"2\"", 1600000000},
        {"", "https://b.example/", 0}},
       {{"skipped", "javascript:void(0)", interop::SkipReason::kScriptAddress}}}};
  EXPECT_EQ(
      EncodeBookmarkHtml(groups, kNow),
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n"
      "<DL><p>\n"
      "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\">News &amp; "
      "&lt;Views&gt;</H3>\n"
      "    <DL><p>\n"
      "        <DT><A HREF=\"http://a.example/?x=1&amp;y=&quot;2&quot;\" ADD_DATE=\"1600000000\">"
      "Tom&#39;s &quot;page&quot;</A>\n"
      "        <DT><A HREF=\"https://b.example/\" ADD_DATE=\"1700000000\"></A>\n"
      "    </DL><p>\n"
      "</DL><p>\n");
}

TEST(BookmarkHtmlTest, WrittenGroupsReadBackWithNamesTitlesAddressesAndDates) {
  const std::vector<Groups> cases = {
      {{"News",
        {{"A", "http://a.example/", 1}, {"B", "http://b.example/path?q=1&r=2#top", 2}},
        {}}},
      {{"<b>&amp;\"'", {{"<i>x</i> &lt; &#20013;", "http://a.example/?a=<1>&b='2'", 5}}, {}}},
      {{"新闻 𠮷 ☃\u3000全角", {{"标题 — “引号”", "http://例子.测试/路径?类=国际", 7}}, {}}},
      {{"a / b", {{"", "https://untitled.example/", 9}}, {}}},
      {{"One", {{"1", "http://one.example/", 3}}, {}},
       {"Two", {{"2", "http://two.example/", 4}, {"2b", "ftp://files.example/x", 4}}, {}},
       {"One again", {{"1", "http://one.example/", 3}}, {}}},
      {{"Spaces", {{"a b", "http://a.example/with space", 11}}, {}}},
  };
  for (const Groups& groups : cases) {
    EXPECT_EQ(DecodeBookmarkHtml(EncodeBookmarkHtml(groups, kNow), "loose"), groups)
        << Summary(groups, true);
  }
}

TEST(BookmarkHtmlTest, AFolderOfThousandsOfBookmarksComesBackWhole) {
  // Browsers write a DT per bookmark and never end it, as this file does.
  Groups groups = {{"Big", {}, {}}, {"After", {{"a", "http://after.example/", 1}}, {}}};
  for (int i = 0; i < 3000; ++i) {
    groups[0].items.push_back({"b" + std::to_string(i), "http://big.example/" + std::to_string(i), 1});
  }
  EXPECT_EQ(DecodeBookmarkHtml(EncodeBookmarkHtml(groups, kNow), "loose"), groups);
}

TEST(BookmarkHtmlTest, ItemsWithoutDateGetTheExportTimeAndEmptyGroupsDoNotComeBack) {
  const Groups groups = {{"Empty", {}, {}}, {"Full", {{"x", "http://x.example/", 0}}, {}}};
  const Groups back = DecodeBookmarkHtml(EncodeBookmarkHtml(groups, kNow), "loose");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "Full");
  EXPECT_EQ(back[0].items, (std::vector<BookmarkItem>{{"x", "http://x.example/", kNow}}));
}

// Reads a file of tests/fixtures/bookmarks: "firefox.html" as Firefox
// exports (the menu's bookmarks loose at the top, the tool bar and other
// bookmarks as folders, a smart bookmark, a bookmarklet, a separator,
// descriptions, icons and tags), "chromium.html" as Chromium does (every
// root a folder, nested folders, an empty one).
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VEXTRAMO_SOURCE_DIR) + "/tests/fixtures/bookmarks/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BookmarkHtmlTest, FirefoxAndChromiumExportsGiveOneGroupPerFolderWithBookmarks) {
  EXPECT_EQ(Summary(DecodeBookmarkHtml(Fixture("firefox.html"), "bookmarks"), true),
            "bookmarks[https://menu.example/ 'Menu & more' -browser:place:sort=8&maxResults=10] "
            "Mozilla Firefox[https://support.mozilla.example/ 'Get Help'] "
            "Bookmarks Toolbar[https://toolbar.example/ 'Toolbar' -script:javascript:alert(1)] "
            "Bookmarks Toolbar / News[https://news.example/ '新闻'] "
            "Other Bookmarks[https://other.example/ 'Other']");
  const Groups chromium = DecodeBookmarkHtml(Fixture("chromium.html"), "bookmarks");
  EXPECT_EQ(Summary(chromium, true),
            "Bookmarks bar / Work / Tools[https://tools.example/ 'Tools'] "
            "Bookmarks bar / Work[https://work.example/ 'Work'] "
            "Bookmarks bar[https://bar.example/ 'Bar']");
  EXPECT_EQ(chromium[0].items[0].added, 1600000001);
}

TEST(BookmarkHtmlTest, MalformedFilesGiveWhatCanBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expect;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"no links", "<html><body><p>hello</p></body></html>", ""},
      {"binary",
       std::string("\x00\xff\xfe\x01<\x00"
                   "DL",
                   8),
       ""},
      {"links without lists", "<A HREF=\"http://a/\">A</A><a href=http://b/>B</a>",
       "f[http://a/ http://b/]"},
      {"cut off in a folder", "<DL><DT><H3>F</H3><DL><DT><A HREF=\"http://a/\">A", "F[http://a/]"},
      {"heading without list", "<DL><DT><H3>Empty</H3><DT><A HREF=\"http://a/\">A</A></DL>",
       "f[http://a/]"},
      {"list without heading",
       "<DL><DT><H3>F</H3><DL><DL><DT><A HREF=\"http://a/\">A</A></DL></DL></DL>", "F[http://a/]"},
      {"no or blank address", "<DL><DT><A>none</A><DT><A HREF=\"  \">blank</A></DL>",
       "f[-none: -none:]"},
      {"closing tags out of order", "<DL><DT><H3>F</DL></H3><DL><DT><A HREF=\"http://a/\">A</DL>",
       "F[http://a/]"},
      {"folders of one name",
       "<DL><DT><H3>F</H3><DL><DT><A HREF=\"http://a/\">A</A></DL>"
       "<DT><H3>F</H3><DL><DT><A HREF=\"http://b/\">B</A></DL></DL>",
       "F[http://a/ http://b/]"},
      {"unnamed folder", "<DL><DT><H3> </H3><DL><DT><A HREF=\"http://a/\">A</A></DL></DL>",
       "_[http://a/]"},
      {"address with line breaks", "<A HREF=\"http://a.example/\n  x\ty\">A</A>",
       "f[http://a.example/  xy]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Summary(DecodeBookmarkHtml(c.bytes, "f")), c.expect) << c.what;
  }
}

TEST(BookmarkHtmlTest, TextIsDecodedAsTheFileSays) {
  // Entities, white space and line breaks in titles, upper and lower case.
  Groups groups = DecodeBookmarkHtml(
      "<dl><dt><h3>A&amp;lt;B &#20013;\n\t文</h3><dl><dt><a href='http://a/?x=1&amp;y=2' "
      "add_date=42>"
      "  Line\r\none &nbsp;two  </a></dl></dl>",
      "f");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, "A&lt;B 中 文");
  EXPECT_EQ(groups[0].items,
            (std::vector<BookmarkItem>{{"Line one \u00a0two", "http://a/?x=1&y=2", 42}}));

  // A file in GBK that says so.
  const std::string gbk =
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GBK\">"
      "<DL><DT><H3>" +
      platform::Utf8ToGbk("新闻") + "</H3><DL><DT><A HREF=\"http://a/\">" +
      platform::Utf8ToGbk("国际") + "</A></DL></DL>";
  EXPECT_EQ(Summary(DecodeBookmarkHtml(gbk, "f"), true), "新闻[http://a/ '国际']");
}

TEST(BookmarkHtmlTest, TextIsKeptAsEveryReaderCleansIt) {
  struct Case {
    std::string raw, title, address;
  };
  const Case cases[] = {
      {"  a \t\r\n b\x01"
       "c\x7f ",
       "a b c", "a  bc"},
      {"a\xff\xfe b", "a\uFFFD\uFFFD b", "a\uFFFD\uFFFD b"},
      // No characters of HTML text: the parser would drop them.
      {"a\uFFFE \uFFFFb", "a b", "a b"},
      {"\u3000全角\u00a0", "\u3000全角\u00a0", "\u3000全角\u00a0"},
      {std::string("a\0b", 3), "a b", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interop::CleanBookmarkText(c.raw), c.title) << c.raw;
    EXPECT_EQ(interop::CleanBookmarkAddress(c.raw), c.address) << c.raw;
    // What a file carries back is the cleaned text.
    const Groups back = DecodeBookmarkHtml(
        EncodeBookmarkHtml({{"G" + c.raw, {{c.raw, "http://a/" + c.raw, 1}}, {}}}, kNow), "f");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, interop::CleanBookmarkText("G" + c.raw));
    EXPECT_EQ(back[0].items,
              (std::vector<BookmarkItem>{
                  {c.title, interop::CleanBookmarkAddress("http://a/" + c.raw), 1}}));
  }
}

TEST(BookmarkHtmlTest, DeepNestingEndsWithoutExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<DL><DT><H3>x</H3>";
  deep += "<DL><DT><A HREF=\"http://deep/\">deep</A>";
  const Groups groups = DecodeBookmarkHtml(deep, "f");
  ASSERT_LE(groups.size(), 1u);
  if (!groups.empty()) {
    EXPECT_EQ(groups[0].items.size(), 1u);
  }
}

TEST(BookmarkHtmlTest, LooseBookmarksAreNamedAfterTheFile) {
  EXPECT_EQ(interop::GroupNameFromBookmarkFile("/home/u/bookmarks.html"), "bookmarks");
  EXPECT_EQ(interop::GroupNameFromBookmarkFile("书签 2024.htm"), "书签 2024");
  EXPECT_EQ(interop::GroupNameFromBookmarkFile("/tmp/a.b.html"), "a.b");
  EXPECT_EQ(interop::GroupNameFromBookmarkFile("/tmp/noext"), "noext");
  EXPECT_EQ(interop::GroupNameFromBookmarkFile("/tmp/.hidden"), ".hidden");
}

}  // namespace
