/*
 * Turns stored tokens and typed text into integers under two rules: DecimalValue makes a number of
 * whatever it is given, while ParseWidthText demands that the whole text be one integer and says
 * why it is not. StoredTabWidth puts stored data through ParseWidthText, so the store and the
 * width box share one range.
 */
#include "settings/OptionsDlgData.h"

#include "platform/I18n.h"

#include <cctype>
#include <climits>

namespace settings {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string OutOfRangeMessage(int low, int high) {
  return platform::Compose(_("请输入在 %1 和 %2 之间的一个整数。"),
                           {std::to_string(low), std::to_string(high)});
}

int DecimalValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps the multiplication far from overflowing a long long. One past INT_MAX is
    // still let through because "-2147483648" needs it to reach INT_MIN exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

WidthText ParseWidthText(const std::string& text, int* value) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits_from = i;
  long long number = 0;
  bool too_long = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Past INT_MAX the number stops growing but the digits are still consumed, so "99999999999x"
    // ends as kNotInteger and "99999999999" as kOutOfRange.
    if (!too_long) number = number * 10 + (text[i] - '0');
    if (number > INT_MAX) too_long = true;
  }
  // Catches a lone sign as well as empty or blank text.
  if (i == digits_from) return WidthText::kNotInteger;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return WidthText::kNotInteger;
  if (too_long) return WidthText::kOutOfRange;
  int n = static_cast<int>(negative ? -number : number);
  *value = n;
  // The value is stored before the range test, so "9" gives kOutOfRange with 9 in *value, and "40"
  // is still valid.
  return n >= kMinTabWidth && n <= kMaxTabWidth ? WidthText::kValid : WidthText::kOutOfRange;
}

int StoredTabWidth(const std::string& name, const std::string& data) {
  if (name != "1") return -1;
  int width = 0;
  return ParseWidthText(data, &width) == WidthText::kValid ? width : -1;
}

}  // namespace settings
