/*
 * Checks the options dialog's helpers that turn text into numbers and numbers into text. Tables of
 * inputs go through the strict reading of the width box and the lenient reading of stored tokens;
 * the last tests cover the stored tab width, which needs both a flag and a valid number, and the
 * message for a width out of range.
 */
#include "settings/OptionsDlgData.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using settings::WidthText;

TEST(OptionsDlgDataTest, WidthBoxText) {
  struct Case {
    const char* text;
    WidthText read;
    int value;  // the value given back, or -99 when it is left alone
  };
  // A number out of range is still handed back, as with 41, unless it does not fit an int:
  // 99999999999 leaves the value alone.
  const Case cases[] = {
      {"30", WidthText::kValid, 30},
      {"10", WidthText::kValid, 10},
      {"40", WidthText::kValid, 40},
      {" 25\t", WidthText::kValid, 25},
      {"+25", WidthText::kValid, 25},
      {"025", WidthText::kValid, 25},
      {"9", WidthText::kOutOfRange, 9},
      {"41", WidthText::kOutOfRange, 41},
      {"-20", WidthText::kOutOfRange, -20},
      {"0", WidthText::kOutOfRange, 0},
      {"99999999999", WidthText::kOutOfRange, -99},
      {"", WidthText::kNotInteger, -99},
      {"   ", WidthText::kNotInteger, -99},
      {"abc", WidthText::kNotInteger, -99},
      {"2 5", WidthText::kNotInteger, -99},
      {"25px", WidthText::kNotInteger, -99},
      {"-", WidthText::kNotInteger, -99},
      {"2.5", WidthText::kNotInteger, -99},
      {"二十", WidthText::kNotInteger, -99},
  };
  for (const Case& c : cases) {
    // Set anew for each row, so a value left from the row before cannot pass for a result.
    int value = -99;
    EXPECT_EQ(settings::ParseWidthText(c.text, &value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(OptionsDlgDataTest, TokensAsNumbers) {
  struct Case {
    const char* text;
    int value;
  };
  // Unlike the width box, this reading takes leading digits and ignores the rest: "12abc" gives
  // 12, "abc" gives 0. Numbers too large for an int stop at its limits.
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"5", 5},
      {"-1", -1},
      {"12abc", 12},
      {"abc", 0},
      {" 7", 7},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings::DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(OptionsDlgDataTest, TheStoredWidthCountsOnlyWhenItIsInUseAndValid) {
  EXPECT_EQ(settings::StoredTabWidth("1", "20"), 20);
  EXPECT_EQ(settings::StoredTabWidth("1", "40"), 40);
  EXPECT_EQ(settings::StoredTabWidth("0", "20"), -1);  // the box is unchecked: 30 is no choice
  EXPECT_EQ(settings::StoredTabWidth("", ""), -1);
  EXPECT_EQ(settings::StoredTabWidth("1", "99"), -1);  // written by hand
  // Text that is no number counts as no choice, just like a number outside the range.
  EXPECT_EQ(settings::StoredTabWidth("1", "wide"), -1);
}

TEST(OptionsDlgDataTest, RangeMessage) {
  EXPECT_EQ(settings::OutOfRangeMessage(10, 40), "请输入在 10 和 40 之间的一个整数。");
}

}  // namespace
