// The conversions the options dialog makes between the store's tokens, its
// controls and the text of its tab title width box. They need no toolkit, so
// the rules are tested without a display.
#pragma once

#include <string>

#include "platform/I18n.h"

namespace settings {

// The range the tab title width box accepts, inclusive.
constexpr int kMinTabWidth = 10;
constexpr int kMaxTabWidth = 40;
// The width shown before any is entered, and the data of "GENERAL\LIMIT"
// while its box is unchecked.
constexpr int kDefaultTabWidth = 30;

// The messages of a rejected width.
constexpr const char* kNotAnIntegerMessage = N_("请输入一个整数。");
// "请输入在 %1 和 %2 之间的一个整数。" with the range filled in.
std::string OutOfRangeMessage(int low, int high);

// The decimal value of a token as a radio group or check box member takes
// it: leading blanks, a sign and the leading digits count, the rest is
// ignored; no digits give 0. Values beyond int are clamped.
int DecimalValue(const std::string& text);

// What the width box holds.
enum class WidthText {
  kValid,       // an integer from kMinTabWidth to kMaxTabWidth
  kOutOfRange,  // an integer outside that range (or too long for an int)
  kNotInteger,  // anything else, the empty box included
};
// Reads the box's text: blanks around one integer with an optional sign.
// `value` gets the integer for kValid and for an out-of-range int; it is
// left alone otherwise.
WidthText ParseWidthText(const std::string& text, int* value);

// The width a stored "GENERAL\LIMIT" holds for the dialog to show: its data
// when it is named "1" and the data is a width the box would accept;
// otherwise -1, and the box keeps what it showed last.
int StoredTabWidth(const std::string& name, const std::string& data);

}  // namespace settings
