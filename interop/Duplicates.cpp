#include "interop/Duplicates.h"

#include <glib.h>

#include <unordered_set>

#include "interop/BookmarkGroup.h"

namespace interop {
namespace {

void LowerAscii(std::string& text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) text[i] = g_ascii_tolower(text[i]);
}

int HexValue(char c) { return g_ascii_xdigit_value(c); }

// The escapes from `from` on as browsers may give them back: an escaped
// byte of a non-ASCII character or an unreserved character ("-._~", letters,
// digits) is the byte itself (Firefox and Chromium escape "路径" on import),
// and the others have upper-case hex digits.
void UnescapeSafe(std::string& text, size_t from) {
  std::string out = text.substr(0, from);
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      const auto byte = static_cast<unsigned char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (byte >= 0x80 || g_ascii_isalnum(byte) || byte == '-' || byte == '.' || byte == '_' ||
          byte == '~') {
        out += static_cast<char>(byte);
      } else {
        out += '%';
        out += g_ascii_toupper(text[i + 1]);
        out += g_ascii_toupper(text[i + 2]);
      }
      i += 2;
    } else {
      out += text[i];
    }
  }
  text = std::move(out);
}

// A host name with non-ASCII characters in the ASCII form browsers keep
// ("例子.测试" is "xn--fsqu00a.xn--0zwm56d"); `host` without user or port.
std::string AsciiHost(const std::string& host) {
  bool ascii = true;
  for (char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return host;
  gchar* converted = g_hostname_to_ascii(host.c_str());
  if (!converted) return host;
  std::string out = converted;
  g_free(converted);
  return out;
}

// One pass of the rules below.
std::string NormalizeOnce(std::string_view address) {
  std::string text(address);
  // Blanks around the address never belong to it.
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);

  size_t hash = text.find('#');
  if (hash != std::string::npos) text.erase(hash);

  const size_t scheme = AddressSchemeLength(text);
  LowerAscii(text, 0, scheme);
  size_t path_start = scheme ? scheme + 1 : 0;
  if (scheme && text.compare(scheme + 1, 2, "//") == 0) {
    const size_t authority = scheme + 3;
    size_t end = text.find_first_of("/?", authority);
    if (end == std::string::npos) end = text.size();
    // The host follows the user's part, whose letter case counts.
    size_t at = text.rfind('@', end - 1);
    size_t host = at != std::string::npos && at >= authority ? at + 1 : authority;
    LowerAscii(text, host, end);
    // The port after the name (not a colon of an IPv6 address in brackets).
    size_t colon = text.rfind(':', end - 1);
    size_t bracket = text.rfind(']', end - 1);
    size_t name_end = colon != std::string::npos && colon >= host &&
                              (bracket == std::string::npos || bracket < colon || bracket < host)
                          ? colon
                          : end;
    const std::string name = AsciiHost(text.substr(host, name_end - host));
    text.replace(host, name_end - host, name);
    end = end - (name_end - host) + name.size();
    path_start = end;
  }
  UnescapeSafe(text, path_start);
  size_t query = text.find('?', path_start);
  size_t path_end = query == std::string::npos ? text.size() : query;
  size_t slashes = path_end;
  while (slashes > path_start && text[slashes - 1] == '/') --slashes;
  text.erase(slashes, path_end - slashes);
  return text;
}

}  // namespace

std::string NormalizeAddress(std::string_view address) {
  // Dropping slashes can leave blanks at the end ("http://a /"): the rules
  // apply again until nothing changes, so an address's form is its own.
  std::string text = NormalizeOnce(address);
  for (std::string again = NormalizeOnce(text); again != text; again = NormalizeOnce(text))
    text = again;
  return text;
}

std::vector<size_t> FindDuplicates(const std::vector<std::string>& addresses) {
  std::unordered_set<std::string> seen;
  std::vector<size_t> repeats;
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (!seen.insert(NormalizeAddress(addresses[i])).second) repeats.push_back(i);
  }
  return repeats;
}

}  // namespace interop
