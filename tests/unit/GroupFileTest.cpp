#include "groups/GroupFile.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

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

  // Read back, each page name keeps the blank that stood before "==".
  DecodedGroupFile back = groups::DecodeGroupFile(Fixture("news.tbg"));
  EXPECT_EQ(back.items, (Items{{"0 ", a}, {"1 ", b}}));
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

  // Imported again under the same file name: the same addresses, each name
  // with one blank more, next to the old items.
  DecodedGroupFile back = groups::DecodeGroupFile(bytes);
  EXPECT_EQ(back.skipped_lines, 0u);
  std::optional<std::string> group = groups::GroupNameFromFileName("新闻.tbg");
  ASSERT_EQ(group, "新闻");
  ASSERT_EQ(groups::WriteGroupItems(*group, back.items), 0);
  Items expected = items;
  for (const GroupItem& item : items) expected.push_back({item.name + " ", item.address});
  EXPECT_EQ(groups::ReadGroupItems("新闻"), expected);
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
      {"malformed/no-zero-byte.tbg", {{"0 ", "http://a.example/"}}, 0},
      {"malformed/lf-only.tbg", {{"0 ", "http://a.example/"}, {"1 ", "http://b.example/"}}, 0},
      // A zero byte in an item's line would cut its address short.
      {"malformed/nul-inside.tbg", {{"1 ", "http://b.example/"}}, 1},
      // Undecodable bytes and a character cut off at the end become U+FFFD.
      {"malformed/invalid-gbk.tbg",
       {{fffd + fffd + "x ", "http://a.example/" + fffd}, {"新 ", "http://b.example/" + fffd}},
       0},
      // An empty line, plain text, "==" missing, page label missing, address
      // label missing, address label before "==", an empty page name, and an
      // empty line at the end; one item among them.
      {"malformed/not-items.tbg", {{"ok ", "http://ok.example/"}}, 8},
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

TEST(GroupFileTest, LargeFilesAreReadWhole) {
  // 100,000 items.
  std::string file = kHeader + "Big\0"s;
  for (int i = 0; i < 100000; ++i)
    file += Line(std::to_string(i), "http://p.example/" + std::to_string(i));
  DecodedGroupFile back = groups::DecodeGroupFile(file);
  ASSERT_EQ(back.items.size(), 100000u);
  EXPECT_EQ(back.items[99999], (GroupItem{"99999 ", "http://p.example/99999"}));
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
  EXPECT_EQ(back.items[0], (GroupItem{utf8_name + " ", address}));
  EXPECT_EQ(back.items[1], (GroupItem{"1 ", "http://r.example/"}));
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
    expected.push_back({platform::GbkToUtf8(code + "x") + " ", utf8});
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

}  // namespace
