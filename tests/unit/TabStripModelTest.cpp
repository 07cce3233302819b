#include "tabs/core/TabStripModel.h"

#include <gtest/gtest.h>

#include "platform/Gbk.h"

namespace {

using Span = CTabStripModel::TabSpan;

TEST(TabStripModelTest, TheRightButtonNamesTheTabByItsHorizontalExtent) {
  // Three tabs side by side, as the strip lays them out: 10..80, 82..150,
  // 150..230 (the last two touch).
  const std::vector<Span> tabs = {{10, 80}, {82, 150}, {150, 230}};
  struct Case {
    const char* where;
    int x;
    int context;
  };
  const Case cases[] = {
      {"inside tab 0", 11, 0},
      {"middle of tab 1", 120, 1},
      {"inside the last tab", 229, 2},
      {"on tab 0's left edge", 10, 3},
      {"in the gap between tabs 0 and 1", 81, 3},
      {"on tab 0's right edge", 80, 3},
      {"on the line two tabs share", 150, 3},
      {"right of the last tab", 400, 3},
      {"left of the first tab", 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTabStripModel::ContextIndexAt(tabs, c.x), c.context) << c.where;
  EXPECT_EQ(CTabStripModel::ContextIndexAt({}, 50), 0) << "no tabs";
  // A tab scrolled out of sight spans nothing and is never named.
  EXPECT_EQ(CTabStripModel::ContextIndexAt({{0, 0}, {5, 50}}, 0), 2);
  EXPECT_EQ(CTabStripModel::ContextIndexAt({{0, 0}, {5, 50}}, 6), 1);
}

TEST(TabStripModelTest, ATabDrawsAtMostSixtyThreeBytesOfItsCaption) {
  const std::string ascii63(63, 'a');
  EXPECT_EQ(CTabStripModel::DrawnCaption(ascii63), ascii63);
  EXPECT_EQ(CTabStripModel::DrawnCaption(ascii63 + "bc"), ascii63);
  EXPECT_EQ(CTabStripModel::DrawnCaption("    Page"), "    Page");
  // Two bytes a character: 31 whole characters fit, never half of the 32nd.
  std::string cjk;
  for (int i = 0; i < 40; ++i) cjk += "标";
  std::string drawn = CTabStripModel::DrawnCaption(" " + cjk);
  EXPECT_EQ(platform::GbkLength(drawn), 63u);
  drawn = CTabStripModel::DrawnCaption(cjk);
  EXPECT_EQ(platform::GbkLength(drawn), 62u);
  EXPECT_EQ(drawn, cjk.substr(0, 31 * 3));
}

}  // namespace
