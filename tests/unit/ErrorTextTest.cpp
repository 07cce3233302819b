#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <cstdlib>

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
