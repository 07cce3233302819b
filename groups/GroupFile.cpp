#include "groups/GroupFile.h"

#include <algorithm>

#include "platform/Gbk.h"

namespace groups {
namespace {

// The labels as GBK bytes.
constexpr std::string_view kHeaderLabel = "\xB7\xD6\xD7\xE9\xC3\xFB\xB3\xC6     :";  // 分组名称
constexpr std::string_view kPageLabel = "\xCD\xF8\xD2\xB3\xC3\xFB\xB3\xC6   :";      // 网页名称
constexpr std::string_view kSeparator = " == ";
constexpr std::string_view kCut = "==";
constexpr std::string_view kAddressLabel = "URL \xC3\xFB\xB3\xC6:";  // URL 名称
constexpr std::string_view kLineBreak = "\r\n";

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII is the same in UTF-8 and GBK; most page names and addresses are
// ASCII, so they skip the charset converter.
void AppendGbk(std::string& out, std::string_view utf8) {
  if (IsAscii(utf8)) {
    out.append(utf8);
  } else {
    out.append(platform::Utf8ToGbk(utf8));
  }
}

std::string ToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return platform::GbkToUtf8(gbk);
}

// The length of the GBK/GB18030 character at `pos`: 1 for ASCII and for a
// byte that begins no valid sequence, 2 for a lead byte with a trail byte,
// 4 for the four-byte form. The labels are searched for only at character
// boundaries, so that the trail byte of one character and the lead byte of
// the next are never taken for a label.
size_t CharLength(std::string_view s, size_t pos) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const size_t left = s.size() - pos;
  const unsigned char b0 = at(0);
  if (b0 < 0x81 || b0 == 0xFF || left < 2) return 1;
  const unsigned char b1 = at(1);
  if (b1 >= 0x40 && b1 <= 0xFE && b1 != 0x7F) return 2;
  if (b1 >= 0x30 && b1 <= 0x39 && left >= 4 && at(2) >= 0x81 && at(2) <= 0xFE && at(3) >= 0x30 &&
      at(3) <= 0x39) {
    return 4;
  }
  return 1;
}

// The first character boundary at or after `from` where `needle` begins,
// or npos. `from` must be a boundary.
size_t FindAtBoundary(std::string_view s, std::string_view needle, size_t from) {
  const unsigned char first = static_cast<unsigned char>(needle[0]);
  for (size_t pos = from; pos + needle.size() <= s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      // A run of ASCII needs no boundary bookkeeping.
      if (b == first && s.compare(pos, needle.size(), needle) == 0) return pos;
      ++pos;
      continue;
    }
    if (b == first && s.compare(pos, needle.size(), needle) == 0) return pos;
    pos += CharLength(s, pos);
  }
  return std::string_view::npos;
}

// One line of an item, the line break taken off: the page name runs from
// the page label to the first "==" after it, the address from the address
// label after that "==" to the end of the line. False when the line holds
// no item: a label or the "==" missing or out of order, a page name that is
// empty (it would become the group's unnamed value, which is no item), or a
// zero byte, which no text of a group file holds and which would cut the
// name or address short wherever it is shown.
bool ParseItem(std::string_view line, GroupItem* item) {
  if (line.find('\0') != std::string_view::npos) return false;
  const size_t page = FindAtBoundary(line, kPageLabel, 0);
  if (page == std::string_view::npos) return false;
  const size_t name_begin = page + kPageLabel.size();
  const size_t cut = FindAtBoundary(line, kCut, name_begin);
  if (cut == std::string_view::npos || cut == name_begin) return false;
  const size_t address = FindAtBoundary(line, kAddressLabel, cut + kCut.size());
  if (address == std::string_view::npos) return false;
  item->name = ToUtf8(line.substr(name_begin, cut - name_begin));
  item->address = ToUtf8(line.substr(address + kAddressLabel.size()));
  return true;
}

// Length of the well-formed UTF-8 character at the start of `s`, or 0.
size_t Utf8CharLength(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t n;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  char32_t cp = b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string EncodeGroupFile(const std::string& header_name, const std::vector<GroupItem>& items) {
  size_t size = kHeaderLabel.size() + header_name.size() + 1;
  for (const GroupItem& item : items) {
    size += kLineBreak.size() + kPageLabel.size() + item.name.size() + kSeparator.size() +
            kAddressLabel.size() + item.address.size();
  }
  std::string out;
  out.reserve(size);
  out.append(kHeaderLabel);
  // A line break in the header name (a file name may hold one) would end
  // the header early and make its rest read as a line that is no item.
  std::string name = header_name;
  std::replace(name.begin(), name.end(), '\n', '_');
  AppendGbk(out, name);
  out += '\0';
  for (const GroupItem& item : items) {
    if (item.name.empty()) continue;
    out.append(kLineBreak);
    out.append(kPageLabel);
    AppendGbk(out, item.name);
    out.append(kSeparator);
    out.append(kAddressLabel);
    AppendGbk(out, item.address);
  }
  return out;
}

DecodedGroupFile DecodeGroupFile(std::string_view bytes) {
  DecodedGroupFile file;
  // LF never occurs inside a GBK or GB18030 character, so the bytes can be
  // split into lines before they are decoded.
  size_t pos = bytes.find('\n');
  if (pos == std::string_view::npos) return file;  // the header alone
  ++pos;
  GroupItem item;
  // A line break at the very end ends the last line; it starts no empty one.
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    // CR LF is one line break; a CR elsewhere is text.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (ParseItem(line, &item)) {
      file.items.push_back(std::move(item));
    } else {
      ++file.skipped_lines;
    }
    pos = end + 1;
  }
  return file;
}

std::optional<std::string> GroupNameFromFileName(const std::string& file_name) {
  std::string_view name = file_name;
  if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // Split into characters; a byte that begins no well-formed UTF-8
  // character counts as one and becomes U+FFFD, since the store and the
  // window toolkit hold UTF-8.
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < name.size();) {
    const size_t n = Utf8CharLength(name.substr(i));
    chars.push_back(n == 0 ? std::string_view("\xEF\xBF\xBD") : name.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  if (chars.size() <= 4) return std::nullopt;
  std::string group;
  for (size_t i = 0; i + 4 < chars.size(); ++i) group.append(chars[i]);
  return SafeGroupName(group);
}

}  // namespace groups
