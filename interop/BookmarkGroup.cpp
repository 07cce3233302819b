/*
 * Sorts out which bookmark addresses can be imported, and cleans titles and addresses. Both
 * cleaners pass their text through ValidUtf8 first and then work byte by byte, which is sound
 * because the bytes of a longer UTF-8 character are all 0x80 or above and never look like a blank
 * or control character.
 */
#include "interop/BookmarkGroup.h"

#include "platform/I18n.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace interop {
namespace {

// Takes an unsigned byte: in a signed char, bytes from 0x80 up would be negative and count as
// controls.
bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }

// Valid UTF-8 without U+FFFE and U+FFFF, which are no characters of HTML
// or XML text (the HTML parser drops them). A zero byte, which would count
// as invalid, becomes U+0001: a control character like the others, which
// the callers drop or make a blank.
std::string ValidUtf8(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '\0', '\x01');
  if (!g_utf8_validate(result.data(), static_cast<gssize>(result.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(result.data(), static_cast<gssize>(result.size()));
    result = valid;
    g_free(valid);
  }
  for (const char* noncharacter : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
    // The search goes on at the same place, since the erase moves the following text there; this
    // catches several in a row.
    for (size_t at = result.find(noncharacter); at != std::string::npos;
         at = result.find(noncharacter, at)) {
      result.erase(at, 3);
    }
  }
  return result;
}

// The scheme of an address, in lower case; empty when it has none.
std::string SchemeOf(std::string_view address) {
  std::string scheme(address.substr(0, AddressSchemeLength(address)));
  for (char& c : scheme) c = g_ascii_tolower(c);
  return scheme;
}

}  // namespace

size_t AddressSchemeLength(std::string_view address) {
  size_t i = 0;
  while (i < address.size() && (g_ascii_isalpha(address[i]) ||
                                (i > 0 && (g_ascii_isdigit(address[i]) || address[i] == '+' ||
                                           address[i] == '-' || address[i] == '.')))) {
    ++i;
  }
  return i > 0 && i < address.size() && address[i] == ':' ? i : 0;
}

const char* SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoAddress:
      return _("没有网址");
    case SkipReason::kScriptAddress:
      return _("脚本或数据网址 (javascript:、data:)");
    case SkipReason::kBrowserPage:
      return _("其他浏览器自己的页面");
  }
  return "";
}

bool IsImportableAddress(std::string_view address, SkipReason* reason) {
  static constexpr std::array<std::string_view, 7> kBrowserSchemes = {
      "place", "chrome", "chrome-extension", "chrome-search", "moz-extension", "resource", "about"};
  if (address.empty()) {
    *reason = SkipReason::kNoAddress;
    return false;
  }
  const std::string scheme = SchemeOf(address);
  if (scheme == "javascript" || scheme == "data") {
    *reason = SkipReason::kScriptAddress;
    return false;
  }
  // The whole address must match, in either case of letters: "about:blank" is let through,
  // "about:newtab" is a browser page.
  bool blank =
      scheme == "about" && g_ascii_strcasecmp(std::string(address).c_str(), "about:blank") == 0;
  if (!blank &&
      std::find(kBrowserSchemes.begin(), kBrowserSchemes.end(), scheme) != kBrowserSchemes.end()) {
    *reason = SkipReason::kBrowserPage;
    return false;
  }
  // Unknown schemes and addresses without one are accepted too; `reason` is then left as it was.
  return true;
}

std::string CleanBookmarkText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_blank = false;
  for (char ch : ValidUtf8(text)) {
    if (IsBlankOrControl(static_cast<unsigned char>(ch))) {
      // Nothing is pending while the output is empty, which drops leading blanks; a blank is
      // written only before a later character, which drops trailing ones. "\t a \n b " gives "a
      // b".
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += ch;
  }
  return out;
}

std::string CleanBookmarkAddress(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char ch : ValidUtf8(address)) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Control characters vanish without leaving a blank, so an address broken over two lines is
    // joined again; blanks inside it stay.
    if (c < 0x20 || c == 0x7f) continue;
    out += ch;
  }
  // Trimmed only after the controls are gone, as a blank behind a leading tab would otherwise
  // remain.
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace interop
