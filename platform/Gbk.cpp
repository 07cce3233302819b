#include "platform/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One iconv descriptor, opened once per thread and closed with the thread.
class Converter {
 public:
  struct Result {
    size_t consumed;
    size_t produced;
    int error;  // 0, or the errno iconv left (EILSEQ, EINVAL, E2BIG)
  };

  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != Invalid(); }

  // Converts as much of `in` as fits in `out`, starting from the initial
  // shift state. A charset that failed to open converts nothing.
  Result Convert(const char* in, size_t in_size, char* out, size_t out_size) {
    if (!ok()) return {0, 0, EBADF};
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_p = const_cast<char*>(in);
    size_t in_left = in_size;
    char* out_p = out;
    size_t out_left = out_size;
    const size_t r = iconv(cd_, &in_p, &in_left, &out_p, &out_left);
    const int error = r == static_cast<size_t>(-1) ? errno : 0;
    return {in_size - in_left, out_size - out_left, error};
  }

 private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}
Converter& Utf8ToGb18030Converter() {
  thread_local Converter c("GB18030", "UTF-8");
  return c;
}
Converter& Gb18030ToUtf8Converter() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}
Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}

// Converts the start of `in` and appends the result to `out`, until the
// input ends or iconv stops at a sequence it cannot convert. Returns the
// bytes consumed; `error` tells why it stopped (0 at the end of the input).
size_t AppendConverted(Converter& c, std::string_view in, std::string& out, int& error) {
  size_t done = 0;
  error = 0;
  while (done < in.size()) {
    // Four output bytes per input byte hold any character of these charsets.
    const size_t room = (in.size() - done) * 4 + 16;
    const size_t old = out.size();
    out.resize(old + room);
    const Converter::Result r =
        c.Convert(in.data() + done, in.size() - done, out.data() + old, room);
    out.resize(old + r.produced);
    done += r.consumed;
    if (r.error != E2BIG || r.consumed == 0) {
      error = r.error;
      break;
    }
  }
  return done;
}


// The language tag characters U+E0000..U+E007F (F3 A0 80 80 to F3 A0 81 BF):
// the C library's converters drop them without a word, although GB18030
// has a form for them as for every code point beyond U+FFFF.
bool IsTagChar(std::string_view ch) {
  return ch.size() == 4 && static_cast<unsigned char>(ch[0]) == 0xF3 &&
         static_cast<unsigned char>(ch[1]) == 0xA0 &&
         (static_cast<unsigned char>(ch[2]) == 0x80 || static_cast<unsigned char>(ch[2]) == 0x81);
}

// GB18030's four-byte form of a code point beyond U+FFFF, which it assigns
// in order from 90 30 81 30.
size_t SupplementaryForm(std::string_view ch, char (&buf)[8]) {
  char32_t cp = static_cast<unsigned char>(ch[0]) & 0x07;
  for (size_t i = 1; i < 4; ++i) cp = (cp << 6) | (static_cast<unsigned char>(ch[i]) & 0x3F);
  uint32_t offset = cp - 0x10000;
  buf[0] = static_cast<char>(0x90 + offset / 12600);
  offset %= 12600;
  buf[1] = static_cast<char>(0x30 + offset / 1260);
  offset %= 1260;
  buf[2] = static_cast<char>(0x81 + offset / 10);
  buf[3] = static_cast<char>(0x30 + offset % 10);
  return 4;
}

// Encodes one well-formed UTF-8 character: its GBK form, else its GB18030
// form, else '?'. Returns the bytes written to `buf`.
size_t EncodeChar(std::string_view ch, char (&buf)[8]) {
  if (ch.size() == 1) {
    buf[0] = ch[0];
    return 1;
  }
  if (IsTagChar(ch)) return SupplementaryForm(ch, buf);
  for (Converter* c : {&Utf8ToGbkConverter(), &Utf8ToGb18030Converter()}) {
    const Converter::Result r = c->Convert(ch.data(), ch.size(), buf, sizeof buf);
    if (r.error == 0 && r.consumed == ch.size() && r.produced > 0) return r.produced;
  }
  buf[0] = '?';
  return 1;
}

// True when `tail` is the start of a multi-byte GBK/GB18030 sequence that the
// input ends before completing: a lead byte, a lead byte and a digit, or a
// lead byte, a digit and a third byte of a four-byte sequence.
bool IsTruncatedSequence(std::string_view tail) {
  auto in = [&](size_t i, unsigned lo, unsigned hi) {
    const auto b = static_cast<unsigned char>(tail[i]);
    return b >= lo && b <= hi;
  };
  if (tail.empty() || tail.size() > 3) return false;
  if (!in(0, 0x81, 0xFE)) return false;
  if (tail.size() >= 2 && !in(1, 0x30, 0x39)) return false;
  if (tail.size() == 3 && !in(2, 0x81, 0xFE)) return false;
  return true;
}

}  // namespace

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
  if (n == 3 && cp < 0x800) return 0;
  if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

size_t GbkLength(std::string_view utf8) {
  size_t total = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    const size_t n = Utf8CharLength(rest);
    if (n == 0) {  // an invalid byte is written as '?'
      ++total;
      ++i;
      continue;
    }
    char buf[8];
    total += EncodeChar(rest.substr(0, n), buf);
    i += n;
  }
  return total;
}

std::string CutToGbkBytes(std::string_view utf8, size_t max_bytes) {
  size_t total = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    size_t n = Utf8CharLength(rest);
    size_t width = 1;
    if (n == 0) {
      n = 1;
    } else {
      char buf[8];
      width = EncodeChar(rest.substr(0, n), buf);
    }
    if (total + width > max_bytes) break;
    total += width;
    i += n;
  }
  return std::string(utf8.substr(0, i));
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  size_t i = 0;
  while (i < utf8.size()) {
    // A run of well-formed characters goes to iconv in one call; a tag
    // character ends the run and is written on its own.
    size_t end = i;
    size_t stop_length = 0;
    while (end < utf8.size()) {
      const size_t n = Utf8CharLength(utf8.substr(end));
      if (n == 0 || IsTagChar(utf8.substr(end, n))) {
        stop_length = n;
        break;
      }
      end += n;
    }
    size_t pos = i;
    while (pos < end) {
      int error = 0;
      pos += AppendConverted(Utf8ToGbkConverter(), utf8.substr(pos, end - pos), out, error);
      if (pos >= end) break;
      // iconv stopped at a character GBK has no form for.
      const std::string_view rest = utf8.substr(pos, end - pos);
      const size_t n = std::max<size_t>(Utf8CharLength(rest), 1);
      char buf[8];
      out.append(buf, EncodeChar(rest.substr(0, n), buf));
      pos += n;
    }
    if (end < utf8.size()) {
      if (stop_length == 0) {
        out += '?';
        ++end;
      } else {
        char buf[8];
        out.append(buf, EncodeChar(utf8.substr(end, stop_length), buf));
        end += stop_length;
      }
    }
    i = end;
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2 + 4);
  size_t pos = 0;
  while (pos < gbk.size()) {
    int error = 0;
    pos += AppendConverted(Gb18030ToUtf8Converter(), gbk.substr(pos), out, error);
    if (pos >= gbk.size()) break;
    const std::string_view rest = gbk.substr(pos);
    if (error == EINVAL && IsTruncatedSequence(rest)) {
      out += kReplacement;
      break;
    }
    // Code page 936 has a few bytes GB18030 lacks: 0x80 is the euro sign.
    char buf[8];
    const Converter::Result r = GbkToUtf8Converter().Convert(
        rest.data(), std::min<size_t>(rest.size(), 2), buf, sizeof buf);
    if (r.consumed > 0) {
      out.append(buf, r.produced);
      pos += r.consumed;
      continue;
    }
    out += kReplacement;
    ++pos;
  }
  return out;
}

}  // namespace platform
