#include "groups/GroupFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <glib.h>

#include <utility>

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

// The length of the run of ASCII bytes at the start of `s`.
size_t AsciiRun(std::string_view s) {
  size_t i = 0;
  // Eight bytes at a time while none has its high bit set.
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// The charset converter costs far more per call than per character, and a
// file holds thousands of short texts; so each character's conversion is
// asked of it once and kept. An entry is 0 while unknown, kNoForm when the
// character goes to the converter each time (what it gives is not one
// character of the cached kind), else the bytes packed with their count in
// the top byte. The converter gives the same answer whichever thread asks,
// so racing writers store the same value.
constexpr uint32_t kNoForm = 1;

uint32_t Pack(std::string_view bytes) {
  uint32_t v = static_cast<uint32_t>(bytes.size()) << 24;
  for (size_t i = 0; i < bytes.size(); ++i) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (16 - 8 * i);
  }
  return v;
}

void AppendPacked(std::string& out, uint32_t v) {
  const char bytes[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, v >> 24);
}

// Two-byte GBK codes (lead 81..FE, trail 40..FE but 7F) to UTF-8 of one
// character of the Basic Multilingual Plane.
std::atomic<uint32_t> g_from_gbk[126 * 191];

// Basic Multilingual Plane characters to their one- or two-byte GBK form.
std::atomic<uint32_t> g_to_gbk[0x10000];

// UTF-8 to GBK as platform::Utf8ToGbk converts it.
void AppendGbk(std::string& out, std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t ascii = AsciiRun(utf8.substr(i));
    out.append(utf8.substr(i, ascii));
    i += ascii;
    if (i >= utf8.size()) break;
    // A two- or three-byte UTF-8 character: one of the Basic Multilingual
    // Plane. Anything else (invalid, or beyond U+FFFF) and whatever follows
    // goes to the converter, which converts character by character.
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    size_t n = 0;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < utf8.size()) {
      n = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < utf8.size()) {
      n = 3;
      cp = b0 & 0x0F;
    }
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) {
        n = 0;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) n = 0;
    uint32_t v = n ? g_to_gbk[cp].load(std::memory_order_relaxed) : kNoForm;
    if (v == 0) {
      const std::string form = platform::Utf8ToGbk(utf8.substr(i, n));
      v = form.size() == 1 || form.size() == 2 ? Pack(form) : kNoForm;
      g_to_gbk[cp].store(v, std::memory_order_relaxed);
    }
    if (v == kNoForm) {
      out.append(platform::Utf8ToGbk(utf8.substr(i)));
      return;
    }
    AppendPacked(out, v);
    i += n;
  }
}

// GBK/GB18030 bytes to UTF-8 as platform::GbkToUtf8 converts them.
std::string ToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  size_t i = 0;
  while (i < gbk.size()) {
    const size_t ascii = AsciiRun(gbk.substr(i));
    out.append(gbk.substr(i, ascii));
    i += ascii;
    if (i >= gbk.size()) break;
    const auto lead = static_cast<unsigned char>(gbk[i]);
    const auto trail = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0;
    uint32_t v = kNoForm;
    size_t index = 0;
    if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
      index = (lead - 0x81) * 191 + (trail - 0x40);
      v = g_from_gbk[index].load(std::memory_order_relaxed);
      if (v == 0) {
        const std::string ch = platform::GbkToUtf8(gbk.substr(i, 2));
        // One character of two or three UTF-8 bytes, and not the
        // replacement character that stands for undecodable bytes.
        const bool one = (ch.size() == 2 && (ch[0] & 0xE0) == 0xC0) ||
                         (ch.size() == 3 && (ch[0] & 0xF0) == 0xE0 && ch != "\xEF\xBF\xBD");
        v = one ? Pack(ch) : kNoForm;
        g_from_gbk[index].store(v, std::memory_order_relaxed);
      }
    }
    if (v == kNoForm) {
      // A four-byte form, a single byte above ASCII or an undecodable
      // byte: the converter takes the rest, from this character boundary.
      out.append(platform::GbkToUtf8(gbk.substr(i)));
      break;
    }
    AppendPacked(out, v);
    i += 2;
  }
  return out;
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
    if (b == first && s.compare(pos, needle.size(), needle) == 0) return pos;
    pos += b < 0x80 ? 1 : CharLength(s, pos);
  }
  return std::string_view::npos;
}

// One line of an item, the line break taken off: the page name runs from
// the page label to the first "==" after it, less the one blank that the
// writer puts before "==" (" == "), so that a name comes back as it was
// written, however often it goes out and in; the address runs from the
// address label after that "==" to the end of the line. False when the
// line holds no item: a label or the "==" missing or out of order, a page
// name that is empty (it would become the group's unnamed value, which is
// no item), or a zero byte, which no text of a group file holds and which
// would cut the name or address short wherever it is shown.
bool ParseItem(std::string_view line, GroupItem* item) {
  if (line.find('\0') != std::string_view::npos) return false;
  const size_t page = FindAtBoundary(line, kPageLabel, 0);
  if (page == std::string_view::npos) return false;
  const size_t name_begin = page + kPageLabel.size();
  const size_t cut = FindAtBoundary(line, kCut, name_begin);
  if (cut == std::string_view::npos) return false;
  // A blank is one byte and no trail byte, so it always ends a character.
  const size_t name_end = cut > name_begin && line[cut - 1] == ' ' ? cut - 1 : cut;
  if (name_end == name_begin) return false;
  const size_t address = FindAtBoundary(line, kAddressLabel, cut + kCut.size());
  if (address == std::string_view::npos) return false;
  item->name = ToUtf8(line.substr(name_begin, name_end - name_begin));
  item->address = ToUtf8(line.substr(address + kAddressLabel.size()));
  return true;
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
  GroupFileDecoder decoder;
  decoder.Feed(bytes);
  return decoder.Finish();
}

void GroupFileDecoder::Feed(std::string_view bytes) {
  // LF never occurs inside a GBK or GB18030 character, so the bytes can be
  // split into lines before they are decoded.
  size_t pos = 0;
  if (!carry_.empty()) {
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      carry_.append(bytes);
      return;
    }
    carry_.append(bytes.substr(0, end));
    Line(carry_, false);
    carry_.clear();
    pos = end + 1;
  }
  for (;;) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) break;
    Line(bytes.substr(pos, end - pos), false);
    pos = end + 1;
  }
  carry_.assign(bytes.substr(pos));
}

DecodedGroupFile GroupFileDecoder::Finish() {
  // A line break at the very end ends the last line; it starts no empty one.
  if (!carry_.empty()) Line(carry_, true);
  carry_.clear();
  in_header_ = true;
  return std::exchange(file_, {});
}

void GroupFileDecoder::Line(std::string_view line, bool last) {
  if (in_header_) {
    // The first line is the header; a file without line break holds nothing else.
    if (!last) in_header_ = false;
    return;
  }
  // CR LF is one line break; a CR elsewhere is text.
  if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  GroupItem item;
  if (ParseItem(line, &item) && !IsScriptAddress(item.address)) {
    file_.items.push_back(std::move(item));
  } else {
    ++file_.skipped_lines;
  }
}

bool IsScriptAddress(std::string_view address) {
  size_t i = 0;
  while (i < address.size() && static_cast<unsigned char>(address[i]) <= 0x20) ++i;
  std::string scheme;
  for (; i < address.size() && scheme.size() <= 10; ++i) {
    const char c = address[i];
    if (c == '\t' || c == '\r' || c == '\n') continue;
    if (c == ':') return scheme == "javascript" || scheme == "data";
    scheme += g_ascii_tolower(c);
  }
  return false;
}

std::optional<std::string> GroupNameFromFileName(const std::string& file_name) {
  std::string_view name = file_name;
  if (size_t slash = name.rfind('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  // Split into characters; a byte that begins no well-formed UTF-8
  // character counts as one and becomes U+FFFD, since the store and the
  // window toolkit hold UTF-8.
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < name.size();) {
    const size_t n = platform::Utf8CharLength(name.substr(i));
    chars.push_back(n == 0 ? std::string_view("\xEF\xBF\xBD") : name.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  if (chars.size() <= 4) return std::nullopt;
  std::string group;
  for (size_t i = 0; i + 4 < chars.size(); ++i) group.append(chars[i]);
  return SafeGroupName(group);
}

}  // namespace groups
