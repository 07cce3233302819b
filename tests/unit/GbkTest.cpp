#include "platform/Gbk.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 0xF];
  }
  return s;
}

// Well-formed UTF-8; NUL counts as an ordinary character here.
bool IsUtf8(std::string s) {
  std::erase(s, '\0');
  return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

// UTF-8 text and the bytes it takes in code page 936.
struct EncodeCase {
  const char* name;
  std::string utf8;
  std::string gbk;
};

const std::vector<EncodeCase>& EncodeCases() {
  static const std::vector<EncodeCase> cases = {
      {"empty", "", ""},
      {"ascii", "Vextramo 1.0", "Vextramo 1.0"},
      {"embedded nul", "a\0b"s, "a\0b"s},
      {"cjk", "中文", "\xD6\xD0\xCE\xC4"},
      {"gbk extension region", "丂", "\x81\x40"},
      {"mixed", "Tab 中-b", "Tab \xD6\xD0-b"},
      {"fullwidth punctuation", "！…", "\xA3\xA1\xA1\xAD"},
      // Code page 936 writes the euro sign as one byte.
      {"euro", "€5", "\x80" "5"},
      // Only GB18030 has these; they take its four-byte form.
      {"emoji", "a😀b", "a\x94\x39\xFC\x36" "b"},
      {"cjk ext-b", "𠀀", "\x95\x32\x82\x36"},
      {"cjk ext-a", "㐀", "\x81\x39\xEE\x39"},
      // Language tags (U+E0001, U+E007F), as in flag sequences: the C
      // library's converters would drop them.
      {"language tags", "a\xF3\xA0\x80\x81\xF3\xA0\x81\xBF" "b", "a\xD3\x36\x95\x39\xD3\x36\xA2\x35" "b"},
      // GBK lacks these, GB18030 has a two-byte form.
      {"private use", "\xEE\x80\x80", "\xAA\xA1"},
      {"cjk radical", "⺁", "\xFE\x50"},
      // No form in either charset: written as '?', the rest is kept.
      {"unmapped private use", "x\xEE\x9E\x8Dy", "x?y"},
      // Each byte that is not part of a well-formed character becomes '?'.
      {"invalid lead byte", "a\xFF" "b", "a?b"},
      {"stray continuation", "\x80中", "?\xD6\xD0"},
      {"truncated at end", "中\xE4\xB8", "\xD6\xD0??"},
      {"truncated before ascii", "\xE4\xB8" "A", "??A"},
      {"overlong", "\xC0\xAF", "??"},
      {"overlong three-byte", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80z", "???z"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  return cases;
}

TEST(GbkEncodeTest, EncodesAndMeasuresEachCase) {
  for (const EncodeCase& c : EncodeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(platform::Utf8ToGbk(c.utf8)), Hex(c.gbk));
    EXPECT_EQ(platform::GbkLength(c.utf8), c.gbk.size());
  }
}

TEST(GbkEncodeTest, LongTextWithFallbacksKeepsEveryPiece) {
  // Runs of GBK text broken by GB18030-only characters and invalid bytes, so
  // that conversion restarts many times inside one call.
  std::string utf8;
  std::string gbk;
  for (int i = 0; i < 2000; ++i) {
    utf8 += "中😀a\xFF";
    gbk += "\xD6\xD0\x94\x39\xFC\x36" "a?";
  }
  EXPECT_EQ(platform::Utf8ToGbk(utf8), gbk);
  EXPECT_EQ(platform::GbkLength(utf8), gbk.size());
  std::string decoded;
  for (int i = 0; i < 2000; ++i) decoded += "中😀a?";
  EXPECT_EQ(platform::GbkToUtf8(gbk), decoded);
}

// GBK/GB18030 bytes and the UTF-8 text they decode to.
struct DecodeCase {
  const char* name;
  std::string gbk;
  std::string utf8;
};

TEST(GbkDecodeTest, DecodesEachCase) {
  const std::vector<DecodeCase> cases = {
      {"empty", "", ""},
      {"ascii with nul", "ok\0!"s, "ok\0!"s},
      {"cjk", "\xD6\xD0\xCE\xC4", "中文"},
      {"euro single byte", "\x80", "€"},
      {"euro gb18030 form", "\xA2\xE3", "€"},
      {"euro before a lead byte at the end", "\x80\xD6", "€\uFFFD"},
      {"four-byte emoji", "\x94\x39\xFC\x36", "😀"},
      {"four-byte ext-b", "x\x95\x32\x82\x36y", "x𠀀y"},
      {"undecodable byte", "a\xFF" "b", "a\uFFFDb"},
      {"lead byte before ascii", "\xD6 b", "\uFFFD b"},
      {"bad trail byte", "\x81\x7F", "\uFFFD\x7F"},
      // A sequence cut short by the end of the input is one U+FFFD.
      {"truncated double byte", "\xD6\xD0\xD6", "中\uFFFD"},
      {"truncated four-byte, 2 of 4", "a\x94\x39", "a\uFFFD"},
      {"truncated four-byte, 3 of 4", "a\x94\x39\xFC", "a\uFFFD"},
      // Not truncated but broken: decoding resumes at the next byte.
      {"broken four-byte at the end", "\x81\x30" "A", "\uFFFD" "0A"},
      {"broken four-byte inside", "\x81\x30" "A" "\xD6\xD0", "\uFFFD" "0A中"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::GbkToUtf8(c.gbk), c.utf8);
  }
}

TEST(GbkDecodeTest, AlwaysYieldsValidUtf8) {
  // Every single byte and every byte pair, alone and followed by text; "!"
  // can follow no lead byte, so it must always come through.
  auto check = [](const std::string& in) {
    const std::string out = platform::GbkToUtf8(in);
    EXPECT_TRUE(IsUtf8(out)) << Hex(in);
    if (in.back() == '!') {
      EXPECT_EQ(out.back(), '!') << Hex(in);
    }
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      check(pair);
      check(pair + "!");
    }
  }
}

TEST(GbkRoundTripTest, EncodableTextSurvives) {
  for (const EncodeCase& c : EncodeCases()) {
    if (!IsUtf8(c.utf8) || c.gbk.find('?') != std::string::npos) {
      continue;  // invalid or unmappable input is not expected back
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::GbkToUtf8(platform::Utf8ToGbk(c.utf8)), c.utf8);
  }
}

TEST(GbkRoundTripTest, GbkBytesSurvive) {
  // Every two-byte code the GB18030 decoder accepts comes back unchanged.
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = platform::GbkToUtf8(gbk);
      if (utf8.find("\uFFFD") != std::string::npos) continue;
      // The euro sign is written back in its single-byte form.
      if (gbk == "\xA2\xE3") continue;
      ++checked;
      ASSERT_EQ(Hex(platform::Utf8ToGbk(utf8)), Hex(gbk)) << utf8;
    }
  }
  EXPECT_GT(checked, 20000);  // the decoder really accepted the GBK table
}

struct CutCase {
  const char* name;
  std::string utf8;
  size_t max_bytes;
  std::string expected;
};

TEST(GbkCutTest, CutsAtCharacterBoundaries) {
  const std::vector<CutCase> cases = {
      {"nothing allowed", "abc", 0, ""},
      {"ascii exact", "abc", 3, "abc"},
      {"ascii short", "abcdef", 4, "abcd"},
      {"room left over", "中文", 10, "中文"},
      {"whole double byte", "中文", 2, "中"},
      {"middle of second char drops it", "中文", 3, "中"},
      {"middle of first char drops it", "中文", 1, ""},
      {"ascii then cjk", "a中", 2, "a"},
      {"four-byte char needs all four", "a😀b", 4, "a"},
      {"four-byte char fits", "a😀b", 5, "a😀"},
      {"euro counts one", "€中", 1, "€"},
      {"invalid byte counts one and is kept", "\xFF" "ab", 2, "\xFF" "a"},
      {"nul counts one", "a\0b"s, 2, "a\0"s},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::CutToGbkBytes(c.utf8, c.max_bytes), c.expected);
  }
}

TEST(GbkCutTest, EveryLimitGivesTheLongestFittingPrefix) {
  const std::string text = "Tab 中文😀 ·€ 㐀x";
  for (size_t max = 0; max <= platform::GbkLength(text) + 1; ++max) {
    SCOPED_TRACE(max);
    const std::string cut = platform::CutToGbkBytes(text, max);
    ASSERT_EQ(text.compare(0, cut.size(), cut), 0);
    EXPECT_TRUE(IsUtf8(cut));
    EXPECT_LE(platform::GbkLength(cut), max);
    if (cut.size() < text.size()) {
      // One more character would not fit.
      const char* next = g_utf8_next_char(text.data() + cut.size());
      const std::string longer = text.substr(0, static_cast<size_t>(next - text.data()));
      EXPECT_GT(platform::GbkLength(longer), max);
    }
  }
}

TEST(GbkThreadTest, ThreadsConvertIndependently) {
  // Each thread has its own descriptors; concurrent use must not mix output.
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string utf8 = t % 2 ? "中文😀" : "€ab\xFF";
      const std::string gbk = t % 2 ? "\xD6\xD0\xCE\xC4\x94\x39\xFC\x36" : "\x80" "ab?";
      for (int i = 0; i < 2000; ++i) {
        if (platform::Utf8ToGbk(utf8) != gbk) ++failures[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
