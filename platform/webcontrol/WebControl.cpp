#include "platform/webcontrol/WebControl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <glib.h>

#include "platform/Gbk.h"
#include "platform/Url.h"
#include "platform/webcontrol/WebControlSettings.h"

namespace platform {
namespace {

WebControlFactory& Factory() {
  static WebControlFactory factory;
  return factory;
}

IconLookUp& Icons() {
  static IconLookUp look_up;
  return look_up;
}

std::function<void()>& DownloadsShower() {
  static std::function<void()> show;
  return show;
}

WebControl::ZoomSource& Zooms() {
  static WebControl::ZoomSource source;
  return source;
}

bool HasScheme(const std::string& text) {
  // scheme ":" with a scheme of a letter followed by letters, digits, "+", "-", ".".
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // "localhost:8080/x", "intranet:80" and "example.test:80" are a host and a
  // port, not a scheme: a port of up to five digits ends the text or is
  // followed by a path, query or fragment.
  size_t after = colon + 1, end = after;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end > after && end - after <= 5 && std::stoi(text.substr(after, end - after)) <= 65535 &&
      (end == text.size() || text[end] == '/' || text[end] == '?' || text[end] == '#')) {
    return false;
  }
  // A dotted name before a digit is a host name with a mistyped port.
  if (end > after && text.find('.') < colon) return false;
  return true;
}

// The engine opens nothing for an address that is not UTF-8 (one given on
// the command line, or kept in a damaged store): each byte that begins no
// UTF-8 character is escaped, as browsers send such bytes.
std::string EscapeInvalidUtf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8CharLength(std::string_view(text).substr(i));
    if (n > 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(text[i]));
    out += escaped;
    ++i;
  }
  return out;
}

}  // namespace

std::unique_ptr<WebControl> CreateWebControl() { return Factory() ? Factory()() : nullptr; }

WebControlFactory SetWebControlFactory(WebControlFactory factory) {
  std::swap(Factory(), factory);
  return factory;
}

void SetIconLookUp(IconLookUp look_up) { Icons() = std::move(look_up); }

void LookUpSiteIcon(const std::string& page, std::function<void(GdkPixbuf*)> done) {
  if (Icons()) Icons()(page, std::move(done));
}

void SetDownloadsShower(std::function<void()> show) { DownloadsShower() = std::move(show); }

void ShowDownloadsWindow() {
  if (DownloadsShower()) DownloadsShower()();
}

std::string NormalizeTypedAddress(const std::string& typed) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0, end = typed.size();
  while (begin < end && blank(typed[begin])) ++begin;
  while (end > begin && blank(typed[end - 1])) --end;
  std::string text;
  // Line breaks inside (a pasted address split over lines) are dropped too.
  for (size_t i = begin; i < end; ++i) {
    if (typed[i] != '\r' && typed[i] != '\n') text += typed[i];
  }
  if (text.empty()) return text;
  if (text[0] == '/') {
    // Escaped, so that "#", "?" and "%" in a file name stay part of it.
    gchar* uri = g_filename_to_uri(text.c_str(), nullptr, nullptr);
    std::string out = uri ? uri : "file://" + text;
    g_free(uri);
    return out;
  }
  if (HasScheme(text)) return EscapeInvalidUtf8(text);
  if (text.substr(0, text.find('/')).find_first_of(" \t") != std::string::npos) {
    return SearchAddress(WebControlSettings::SearchPage(), text);
  }
  return "http://" + EscapeInvalidUtf8(text);
}

std::string SearchAddress(const std::string& search_page, const std::string& words) {
  std::string query = PercentEncode(words);
  if (size_t at = search_page.find("%s"); at != std::string::npos) {
    return search_page.substr(0, at) + query + search_page.substr(at + 2);
  }
  return search_page + (search_page.find('?') == std::string::npos ? "?q=" : "&q=") + query;
}

void WebControl::SetZoomSource(ZoomSource source) { Zooms() = std::move(source); }

double WebControl::SiteZoomOf(const std::string& address) {
  return Zooms() ? Zooms()(address) : 1.0;
}

}  // namespace platform
