#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/I18n.h"

namespace {

TEST(ErrorTextTest, FollowsTheLanguageAndNamesUnknownCodes) {
  EXPECT_EQ(platform::ErrorText(5, platform::Language::Chinese), "拒绝访问。");
  EXPECT_EQ(platform::ErrorText(5, platform::Language::English), "Access is denied.");
  EXPECT_EQ(platform::ErrorText(259, platform::Language::English), "No more data is available.");
  EXPECT_NE(platform::ErrorText(4242, platform::Language::English).find("4242"), std::string::npos);
  EXPECT_NE(platform::ErrorText(4242, platform::Language::Chinese).find("4242"), std::string::npos);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(platform::UserLanguage(), platform::Language::Chinese);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(platform::UserLanguage(), platform::Language::English);
  // The list of languages goes first, except under the C locale, as for the
  // interface's catalogues.
  setenv("LANGUAGE", "zh_CN:en", 1);
  EXPECT_EQ(platform::UserLanguage(), platform::Language::Chinese);
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(platform::UserLanguage(), platform::Language::English);
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
}

// What the user is told of a change that did not happen: the two causes
// people meet by name, the system's text for the rest, without its full
// stop, after a line saying what was not saved.
TEST(ErrorTextTest, FailuresNameTheirCause) {
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(platform::StoreErrorText(112), "磁盘已满");
  EXPECT_EQ(platform::StoreErrorText(5), "设置文件是只读的");
  EXPECT_EQ(platform::StoreErrorText(1016),
            "An I/O operation initiated by the registry failed unrecoverably");
  EXPECT_EQ(platform::FileErrorText(ENOSPC), "磁盘已满");
  EXPECT_EQ(platform::FileErrorText(ENOENT), g_strerror(ENOENT));
  EXPECT_EQ(platform::FailureText("分组“A”没有删除。", platform::StoreErrorText(112)),
            "分组“A”没有删除。\n原因：磁盘已满。");
  unsetenv("LC_ALL");
}

}  // namespace

TEST(ComposeTest, PutsTheValuesWhereTheSentenceHasThem) {
  const struct {
    const char* format;
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {"项目“%1”没有插入分组“%2”。", {"A", "B"}, "项目“A”没有插入分组“B”。"},
      {"The item “%2” of the group “%1”", {"G", "I"}, "The item “I” of the group “G”"},
      {"%1 and %1", {"x"}, "x and x"},
      {"100%% of %1", {"it"}, "100% of it"},
      {"a value not given: %3", {"x"}, "a value not given: "},
      {"no values, a lone % and %", {}, "no values, a lone % and %"},
  };
  for (const auto& c : cases) {
    std::string got;
    switch (c.args.size()) {
      case 0: got = platform::Compose(c.format, {}); break;
      case 1: got = platform::Compose(c.format, {c.args[0]}); break;
      default: got = platform::Compose(c.format, {c.args[0], c.args[1]}); break;
    }
    EXPECT_EQ(got, c.want) << c.format;
  }
}
