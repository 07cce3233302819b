#include "platform/ErrorText.h"

#include <gtest/gtest.h>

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

}  // namespace
