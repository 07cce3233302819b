// The language of the window follows the environment: started under zh_CN or
// with no language the window shows the texts it always has, under
// LANGUAGE=en their English translation. The texts are written out here, not
// looked up, so a catalogue that is missing or wrong shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/Desktop.h"

namespace {

using test::Accessible;
using test::Desktop;

struct Layout {
  const char* language;  // LANGUAGE, or "" for none
  std::vector<std::string> menus;
  std::string address_label;
  std::string go_button;
  std::string status;
};

class LanguageProgramTest : public ::testing::TestWithParam<Layout> {};

TEST_P(LanguageProgramTest, TheWindowSpeaksTheLanguageOfTheEnvironment) {
  const Layout& want = GetParam();
  Desktop desktop(want.language);
  ASSERT_TRUE(desktop.ok()) << desktop.error();
  test::Program& program = desktop.Start({"about:blank"});
  ASSERT_TRUE(desktop.WaitForWindow(program)) << desktop.Outline();

  std::vector<std::string> menus;
  Accessible bar = desktop.Window().Find(ATSPI_ROLE_MENU_BAR);
  for (const Accessible& menu : bar.children()) menus.push_back(menu.name());
  EXPECT_EQ(menus, want.menus);
  EXPECT_TRUE(desktop.Window().Find(ATSPI_ROLE_LABEL, want.address_label)) << desktop.Outline();
  EXPECT_TRUE(desktop.Window().Find(ATSPI_ROLE_PUSH_BUTTON, want.go_button)) << desktop.Outline();
  // The status bar's text once the start page has loaded.
  EXPECT_TRUE(Desktop::WaitUntil([&] {
    return bool(desktop.Window().Find(
        [&](const Accessible& a) { return a.role() == ATSPI_ROLE_LABEL && a.name() == want.status; }));
  })) << desktop.Outline();
}

const std::vector<std::string> kChineseMenus = {"文件(F)", "编辑(E)", "查看(V)", "转到(G)",
                                                "收藏(F)", "分组(T)", "工具(T)", "帮助(H)"};

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageProgramTest,
    ::testing::Values(Layout{"", kChineseMenus, "地址", "转到", "完成"},
                      Layout{"zh_CN", kChineseMenus, "地址", "转到", "完成"},
                      Layout{"en",
                             {"File", "Edit", "View", "Go", "Favorites", "Tab Groups", "Tools",
                              "Help"},
                             "Address",
                             "Go",
                             "Done"}),
    [](const ::testing::TestParamInfo<Layout>& info) {
      return std::string(*info.param.language ? info.param.language : "none");
    });

}  // namespace
