#include "groups/GroupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "groups/GroupFileReader.h"
#include "platform/Gbk.h"
#include "platform/Registry.h"
#include "tests/unit/GroupItemPrint.h"
#include "tests/unit/TempDir.h"

using groups::DecodedGroupFile;
using groups::GroupItem;
using Items = std::vector<GroupItem>;
using namespace std::string_literals;

namespace {

const std::string kHeader = "\xB7\xD6\xD7\xE9\xC3\xFB\xB3\xC6     :";  // 分组名称     :
const std::string kPage = "\xCD\xF8\xD2\xB3\xC3\xFB\xB3\xC6   :";      // 网页名称   :
const std::string kUrl = "URL \xC3\xFB\xB3\xC6:";                      // URL 名称:

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VEXTRAMO_SOURCE_DIR) + "/tests/fixtures/groupfiles/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Line(const std::string& name, const std::string& address) {
  return "\r\n" + kPage + name + " == " + kUrl + address;
}

TEST(GroupFileTest, ExportOfTheNewsGroupIsTheFileByteForByte) {
  const std::string a = "http://news.example.com/";
  const std::string b = "http://www.example.org/world?id=7&lang=zh-CN";
  // The unnamed value is no item and is left out.
  EXPECT_EQ(groups::EncodeGroupFile("News", {{"0", a}, {"", "http://hidden/"}, {"1", b}}),
            Fixture("news.tbg"));
  EXPECT_EQ(groups::EncodeGroupFile("Empty.tbg", {{"", "http://hidden/"}}),
            Fixture("header-only.tbg"));

  // Read back, the page names are the ones written: the blank before "=="
  // belongs to the separator.
  DecodedGroupFile back = groups::DecodeGroupFile(Fixture("news.tbg"));
  EXPECT_EQ(back.items, (Items{{"0", a}, {"1", b}}));
  EXPECT_EQ(back.skipped_lines, 0u);
  back = groups::DecodeGroupFile(Fixture("header-only.tbg"));
  EXPECT_TRUE(back.items.empty());
  EXPECT_EQ(back.skipped_lines, 0u);
}

class GroupFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = platform::Registry::Open(dir_.path() + "/registry.db");
    ASSERT_TRUE(store);
    previous_ = platform::InstallStore(std::move(store));
  }
  void TearDown() override { platform::InstallStore(std::move(previous_)); }

  test::TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
};

TEST_F(GroupFileStoreTest, ExportThenImportKeepsChineseTextAndCharactersOnlyGb18030Has) {
  // 𠮷 has no GBK form; its GB18030 form is the four bytes 95 34 B2 35.
  const Items items = {
      {"新闻", "http://例子.测试/新闻?类=国际"},
      {"𠮷野家", "http://a.example/𠮷"},
      {"€ 价格", "http://b.example/?q=价格"},
  };
  ASSERT_EQ(groups::WriteGroupItems("新闻", items), 0);
  const std::string bytes = groups::EncodeGroupFile("新闻.tbg", groups::ReadGroupItems("新闻"));
  EXPECT_EQ(bytes.substr(0, kHeader.size() + 5), kHeader +
                                                     "\xD0\xC2\xCE\xC5"
                                                     ".");
  EXPECT_NE(bytes.find(Line("\xD0\xC2\xCE\xC5", "http://\xC0\xFD\xD7\xD3.\xB2\xE2\xCA\xD4/")),
            std::string::npos);
  EXPECT_NE(
      bytes.find(Line("\x95\x34\xB2\x35\xD2\xB0\xBC\xD2", "http://a.example/\x95\x34\xB2\x35")),
      std::string::npos);
  EXPECT_NE(bytes.find("\r\n" + kPage + "\x80 \xBC\xDB\xB8\xF1 == "),
            std::string::npos);  // € is one byte

  // Imported under the same file name: the items come back as they are,
  // each over itself.
  DecodedGroupFile back = groups::DecodeGroupFile(bytes);
  EXPECT_EQ(back.skipped_lines, 0u);
  std::optional<std::string> group = groups::GroupNameFromFileName("新闻.tbg");
  ASSERT_EQ(group, "新闻");
  ASSERT_EQ(groups::WriteGroupItems(*group, back.items), 0);
  EXPECT_EQ(groups::ReadGroupItems("新闻"), items);
}

// A group exported, imported as another group, and that one exported and
// imported again: the same names and addresses each time, and the second
// file is the first byte for byte. Names with blanks of their own keep them.
TEST_F(GroupFileStoreTest, NamesComeBackUnchangedThroughEveryRoundTrip) {
  const Items items = {
      {"0", "http://a.example/"},
      {"名字", "http://b.example/?q=1"},
      {"ends with a blank ", "http://c.example/"},
      {" starts with one", "http://d.example/"},
      {"two  inside", "http://e.example/"},
  };
  ASSERT_EQ(groups::WriteGroupItems("G0", items), 0);
  std::string first;
  for (int trip = 1; trip <= 2; ++trip) {
    SCOPED_TRACE(trip);
    const std::string from = "G" + std::to_string(trip - 1);
    const std::string to = "G" + std::to_string(trip);
    const std::string bytes = groups::EncodeGroupFile("G.tbg", groups::ReadGroupItems(from));
    if (trip == 1) first = bytes;
    EXPECT_EQ(bytes, first);
    EXPECT_NE(bytes.find(Line("0", "http://a.example/")), std::string::npos);
    EXPECT_NE(bytes.find(Line("ends with a blank ", "http://c.example/")), std::string::npos);
    DecodedGroupFile back = groups::DecodeGroupFile(bytes);
    EXPECT_EQ(back.skipped_lines, 0u);
    ASSERT_EQ(groups::WriteGroupItems(to, back.items), 0);
    EXPECT_EQ(groups::ReadGroupItems(to), items);
  }
}

TEST(GroupFileTest, APageNameIsCutAtItsFirstDoubleEquals) {
  DecodedGroupFile back = groups::DecodeGroupFile(Fixture("malformed/cut-at-first-equals.tbg"));
  EXPECT_EQ(back.items, (Items{{"a", "http://x.example/?q==1"}}));

  // The address is taken after that "==", and only from whole characters:
  // 乁 (81 55) followed by "RL 名称:" is no address label.
  const std::string name = "a==乁RL 名称:http://wrong/";
  back = groups::DecodeGroupFile(groups::EncodeGroupFile("N", {{name, "http://right/"}}));
  EXPECT_EQ(back.items, (Items{{"a", "http://right/"}}));
  EXPECT_EQ(back.skipped_lines, 0u);
}

struct MalformedCase {
  const char* file;
  Items items;
  size_t skipped;
};

TEST(GroupFileTest, MalformedFilesGiveTheirItemsAndCountTheOtherLines) {
  const std::string fffd = "\xEF\xBF\xBD";
  const MalformedCase cases[] = {
      {"malformed/truncated-header.tbg", {}, 0},
      {"malformed/no-zero-byte.tbg", {{"0", "http://a.example/"}}, 0},
      {"malformed/lf-only.tbg", {{"0", "http://a.example/"}, {"1", "http://b.example/"}}, 0},
      // A zero byte in an item's line would cut its address short.
      {"malformed/nul-inside.tbg", {{"1", "http://b.example/"}}, 1},
      // Undecodable bytes and a character cut off at the end become U+FFFD.
      {"malformed/invalid-gbk.tbg",
       {{fffd + fffd + "x", "http://a.example/" + fffd}, {"新", "http://b.example/" + fffd}},
       0},
      // An empty line, plain text, "==" missing, page label missing, address
      // label missing, address label before "==", an empty page name, and an
      // empty line at the end; one item among them.
      {"malformed/not-items.tbg", {{"ok", "http://ok.example/"}}, 8},
      // Written as UTF-16: the header's line ends inside the text, the rest
      // is one line full of zero bytes.
      {"malformed/utf16.tbg", {}, 1},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.file);
    DecodedGroupFile back = groups::DecodeGroupFile(Fixture(c.file));
    EXPECT_EQ(back.items, c.items);
    EXPECT_EQ(back.skipped_lines, c.skipped);
  }
  // No bytes at all, or the header alone, and a line break at the end.
  EXPECT_TRUE(groups::DecodeGroupFile("").items.empty());
  EXPECT_EQ(groups::DecodeGroupFile(kHeader + "N\0\r\n"s).skipped_lines, 0u);
}

// A file read piece by piece, cut anywhere (inside a character, between CR
// and LF, in the header), reads as the whole file does.
TEST(GroupFileTest, PiecesCutAnywhereReadAsTheWholeFile) {
  const std::string file = kHeader + "新闻\0"s + Line("中文", "http://a.example/") +
                           "\r\nnot an item" + Line("1", "http://b.example/\r") + "\r\n";
  const DecodedGroupFile whole = groups::DecodeGroupFile(file);
  ASSERT_EQ(whole.items.size(), 2u);
  ASSERT_EQ(whole.skipped_lines, 1u);
  for (size_t a = 0; a <= file.size(); ++a) {
    for (size_t b = a; b <= file.size(); b += 7) {
      groups::GroupFileDecoder decoder;
      decoder.Feed(std::string_view(file).substr(0, a));
      decoder.Feed(std::string_view(file).substr(a, b - a));
      decoder.Feed(std::string_view(file).substr(b));
      DecodedGroupFile pieces = decoder.Finish();
      ASSERT_EQ(pieces.items, whole.items) << "cut at " << a << " and " << b;
      ASSERT_EQ(pieces.skipped_lines, whole.skipped_lines) << "cut at " << a << " and " << b;
    }
  }
}

// Items that would run script or carry a page of their own are left out and
// counted with the other skipped lines; addresses that only look alike stay.
TEST(GroupFileTest, ScriptAndDataAddressesAreSkippedAndCounted) {
  struct Case {
    std::string address;
    bool skipped;
  };
  const Case cases[] = {
      {"javascript:alert(1)", true},
      {"JavaScript:void(0)", true},
      {"  \x01javascript:x", true},
      {"java\tscript:x", true},
      {"java\rscript:x", true},
      {"data:text/html,<script>x</script>", true},
      {"DATA:,x", true},
      {"http://example.test/javascript:", false},
      {"javascripts:x", false},
      {"datas:x", false},
      {"about:blank", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(groups::IsScriptAddress(c.address), c.skipped);
    DecodedGroupFile back = groups::DecodeGroupFile(
        kHeader + "G\0"s + Line("0", "http://keep.example/") + Line("1", c.address));
    EXPECT_EQ(back.items.size(), c.skipped ? 1u : 2u);
    EXPECT_EQ(back.skipped_lines, c.skipped ? 1u : 0u);
  }
}

TEST(GroupFileTest, LargeFilesAreReadWhole) {
  // 100,000 items.
  std::string file = kHeader + "Big\0"s;
  for (int i = 0; i < 100000; ++i)
    file += Line(std::to_string(i), "http://p.example/" + std::to_string(i));
  DecodedGroupFile back = groups::DecodeGroupFile(file);
  ASSERT_EQ(back.items.size(), 100000u);
  EXPECT_EQ(back.items[99999], (GroupItem{"99999", "http://p.example/99999"}));
  EXPECT_EQ(back.skipped_lines, 0u);

  // Lines of a megabyte: an item with a long address and a long Chinese
  // name, a line of text, a line of lead bytes without their trail bytes.
  const std::string address = "http://q.example/?q=" + std::string(1 << 20, 'x');
  std::string cjk_name;
  for (int i = 0; i < (1 << 19); ++i) cjk_name += "\xD6\xD0";  // 中
  file = kHeader + "Big\0"s + Line(cjk_name, address) + "\r\n" + std::string(1 << 20, 'y') +
         "\r\n" + std::string(1 << 20, '\x81') + Line("1", "http://r.example/");
  back = groups::DecodeGroupFile(file);
  ASSERT_EQ(back.items.size(), 2u);
  std::string utf8_name;
  for (int i = 0; i < (1 << 19); ++i) utf8_name += "中";
  EXPECT_EQ(back.items[0], (GroupItem{utf8_name, address}));
  EXPECT_EQ(back.items[1], (GroupItem{"1", "http://r.example/"}));
  EXPECT_EQ(back.skipped_lines, 2u);
}

TEST(GroupFileTest, EveryCharacterIsConvertedAsTheCharsetConvertsIt) {
  // Every two-byte code, and a few others, as page name and address; the
  // reader keeps conversions it has made, so the file is read twice.
  std::vector<std::string> codes = {"\x80",
                                    "\xFF",
                                    "\x81\x30\x81\x30",
                                    "\x84\x31\xA4\x37",
                                    "\x95\x34\xB2\x35",
                                    "\xE3\x32\x9A\x36",
                                    "\x81\x30"};
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  std::string file = kHeader + "All\0"s;
  Items expected;
  for (const std::string& code : codes) {
    file += Line(code + "x", code);
    const std::string utf8 = platform::GbkToUtf8(code);
    expected.push_back({platform::GbkToUtf8(code + "x"), utf8});
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    DecodedGroupFile back = groups::DecodeGroupFile(file);
    EXPECT_EQ(back.skipped_lines, 0u);
    EXPECT_EQ(back.items, expected);
  }

  // Every character of the Basic Multilingual Plane but the surrogates, and
  // one beyond it, written twice.
  Items items;
  std::string written = kHeader + "All\0"s;
  for (char32_t cp = 0x80; cp <= 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char utf8[8];
    const gint n = g_unichar_to_utf8(static_cast<gunichar>(cp), utf8);
    const std::string text(utf8, static_cast<size_t>(n));
    items.push_back({text + "x", text});
    written += Line(platform::Utf8ToGbk(text + "x"), platform::Utf8ToGbk(text));
  }
  EXPECT_EQ(groups::EncodeGroupFile("All", items), written);
  EXPECT_EQ(groups::EncodeGroupFile("All", items), written);
}

TEST(GroupFileTest, GroupNameFromFileName) {
  const struct {
    std::string file;
    std::optional<std::string> group;
  } cases[] = {
      {"News.tbg", "News"},
      {"/home/u/Downloads/News.tbg", "News"},
      {"News.tbg.tbg", "News.tbg"},
      {"News", std::nullopt},
      {"Newsy", "N"},
      // Characters, not bytes: a Chinese name of two characters and an
      // extension of four.
      {"新闻.tbg", "新闻"},
      {"新闻.t", std::nullopt},
      {"𠮷abcd", "𠮷"},
      {".tbg", std::nullopt},
      {"", std::nullopt},
      // A backslash would reach a key below another group.
      {"A\\B.tbg", "A_B"},
      {"\\.tbg", "_"},
      // A byte that begins no UTF-8 character counts as one character.
      {"a\xFF.tbg", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(groups::GroupNameFromFileName(c.file), c.group);
  }
}

// The import's reader takes only a regular file within the size limit, never
// waits on a pipe or reads a device, and says why a file was not read.
TEST(GroupFileReaderTest, ReadsOnlyARegularFileWithinTheLimitAndSaysWhyNot) {
  test::TempDir dir;
  auto path = [&](const std::string& name) { return dir.path() + "/" + name; };
  std::ofstream(path("News.tbg"), std::ios::binary)
      << groups::EncodeGroupFile("News", {{"0", "http://a.example/"}}) << "\r\nnot an item";
  ASSERT_EQ(mkfifo(path("pipe.tbg").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", path("zero.tbg").c_str()), 0);
  ASSERT_EQ(symlink(path("gone.tbg").c_str(), path("dangling.tbg").c_str()), 0);
  ASSERT_EQ(mkdir(path("folder.tbg").c_str(), 0700), 0);
  {
    // Over the limit, without a byte on disk.
    int fd = open(path("huge.tbg").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(groups::kMaxGroupFileBytes + 1)), 0);
    close(fd);
  }
  struct Case {
    std::string name;
    groups::ReadStatus status;
    int error;
    std::string told;
  };
  const Case cases[] = {
      {"News.tbg", groups::ReadStatus::kDone, 0, ""},
      {"pipe.tbg", groups::ReadStatus::kNotRegularFile, 0,
       "“pipe.tbg”不是普通文件, 没有载入。\n只能载入分组数据文件。"},
      {"zero.tbg", groups::ReadStatus::kNotRegularFile, 0,
       "“zero.tbg”不是普通文件, 没有载入。\n只能载入分组数据文件。"},
      {"folder.tbg", groups::ReadStatus::kNotRegularFile, 0,
       "“folder.tbg”不是普通文件, 没有载入。\n只能载入分组数据文件。"},
      {"dangling.tbg", groups::ReadStatus::kCannotOpen, ENOENT,
       "文件“dangling.tbg”无法打开, 没有载入。\n原因：" + std::string(g_strerror(ENOENT)) + "。"},
      {"huge.tbg", groups::ReadStatus::kTooLarge, 0,
       "文件“huge.tbg”太大, 没有载入。\n分组数据文件最大为 128 MB。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> progress;
    groups::GroupFileRead read =
        groups::ReadGroupFile(path(c.name), {{}, [&](double f) { progress.push_back(f); }});
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(groups::ReadFailureText(read, c.name), c.told);
    if (c.status == groups::ReadStatus::kDone) {
      EXPECT_EQ(read.file.items, (Items{{"0", "http://a.example/"}}));
      EXPECT_EQ(read.file.skipped_lines, 1u);
      ASSERT_FALSE(progress.empty());
      EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
      EXPECT_EQ(progress.back(), 1.0);
    } else {
      EXPECT_TRUE(read.file.items.empty());
    }
  }
  if (geteuid() != 0) {  // the superuser reads whatever the mode says
    ASSERT_EQ(chmod(path("News.tbg").c_str(), 0), 0);
    groups::GroupFileRead read = groups::ReadGroupFile(path("News.tbg"));
    EXPECT_EQ(read.status, groups::ReadStatus::kCannotOpen);
    EXPECT_EQ(read.error, EACCES);
  }
}

TEST(GroupFileReaderTest, ACancelledReadGivesNoItems) {
  test::TempDir dir;
  const std::string file = dir.path() + "/Big.tbg";
  {
    std::ofstream out(file, std::ios::binary);
    out << kHeader << "Big" << '\0';
    for (int i = 0; i < 100000; ++i)
      out << Line(std::to_string(i), "http://p.example/" + std::to_string(i));
  }
  int asked = 0;
  groups::GroupFileRead read = groups::ReadGroupFile(file, {[&] { return ++asked > 2; }, {}});
  EXPECT_EQ(read.status, groups::ReadStatus::kCancelled);
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(read.file.items.empty());
  EXPECT_EQ(groups::ReadFailureText(read, "Big.tbg"), "");
}

}  // namespace
