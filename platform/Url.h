// Building addresses: percent-encoding a text as one query value.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte other than an unreserved character (letters, digits, "-", ".",
// "_", "~") becomes "%" and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);

// Hands an address to the desktop's default handler for its scheme (a
// "mailto:" address to the mail program). No shell is involved. Returns
// false when nothing could take it.
bool LaunchDefaultHandler(const std::string& uri);

}  // namespace platform
