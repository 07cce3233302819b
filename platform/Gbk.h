// Code page 936 (GBK) helpers. Text inside the program is UTF-8; captions and
// widths are measured in GBK bytes, and group files hold GBK bytes on disk,
// with the GB18030 form for a character GBK has no code for.
//
// The conversions go through the C library's iconv ("GBK" and "GB18030").
// Its GBK is code page 936 as Windows has it: the euro sign is the single
// byte 0x80, so it counts 1. A few private-use code points have a form in
// neither charset; they are written as '?' and count 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Bytes the UTF-8 text takes in code page 936: 1 for ASCII, 2 for a character
// GBK has, 4 for one only GB18030 has; an invalid UTF-8 byte counts 1 (it
// becomes '?' when encoded). Always equal to Utf8ToGbk(utf8).size().
size_t GbkLength(std::string_view utf8);

// The longest prefix of the UTF-8 text whose GBK length is at most max_bytes;
// never cuts a character.
std::string CutToGbkBytes(std::string_view utf8, size_t max_bytes);

// Length of the well-formed UTF-8 character at the start of `s`, or 0 when
// its first byte does not begin one (stray continuation byte, overlong form,
// surrogate, beyond U+10FFFF, or cut short). `s` must not be empty.
size_t Utf8CharLength(std::string_view s);

// UTF-8 to GBK bytes; characters without a GBK form take their GB18030 form;
// each invalid UTF-8 byte becomes '?'; the rest of the text is never lost.
std::string Utf8ToGbk(std::string_view utf8);

// GBK/GB18030 bytes to UTF-8; each undecodable byte (and a truncated sequence
// at the end) becomes U+FFFD, and decoding goes on with the next byte.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace platform
