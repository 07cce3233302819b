#include "interop/BookmarkGroup.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace interop {
namespace {

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }

std::string ValidUtf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text);
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

// The scheme of an address, in lower case; empty when it has none.
std::string SchemeOf(std::string_view address) {
  size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(address[i]);
    bool ok =
        g_ascii_isalpha(c) || (i > 0 && (g_ascii_isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += static_cast<char>(g_ascii_tolower(c));
  }
  return scheme;
}

}  // namespace

const char* SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoAddress:
      return "没有网址";
    case SkipReason::kScriptAddress:
      return "脚本或数据网址 (javascript:、data:)";
    case SkipReason::kBrowserPage:
      return "其他浏览器自己的页面";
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
  bool blank =
      scheme == "about" && g_ascii_strcasecmp(std::string(address).c_str(), "about:blank") == 0;
  if (!blank &&
      std::find(kBrowserSchemes.begin(), kBrowserSchemes.end(), scheme) != kBrowserSchemes.end()) {
    *reason = SkipReason::kBrowserPage;
    return false;
  }
  return true;
}

std::string CleanBookmarkText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_blank = false;
  for (char ch : text) {
    if (IsBlankOrControl(static_cast<unsigned char>(ch))) {
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += ch;
  }
  return ValidUtf8(out);
}

std::string CleanBookmarkAddress(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char ch : address) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) continue;
    out += ch;
  }
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  return ValidUtf8(out);
}

}  // namespace interop
