/*
 * Builds small AVI files byte by byte, hands them to ReadAviClip and compares the decoded pixels,
 * size and frame period with values worked out by hand. The builders nest: U32 and U16 make the
 * fields, Chunk and List wrap them, and VideoAvi puts a bitmap format and its frames into a
 * complete file. MakeClip goes the other way and makes clips for WriteAviClip, whose output is
 * read back and compared. Damaged, oversized and unsupported inputs must give an empty result,
 * never a clip whose frames do not fit its size. Pixels turns decoded RGBA bytes back into
 * 0xRRGGBB, so expected pictures can be written as colour lists.
 */
#include "platform/AviClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::AviClip;
using platform::ReadAviClip;
using platform::WriteAviClip;
using namespace std::string_literals;

// Builders for hand-made files, independent of the writer under test.

std::string U32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// Low byte first, as RIFF stores its numbers: 0x7C00 becomes the bytes 00 7C.
std::string U16(uint16_t v) { return {char(v), char(v >> 8)}; }

// A chunk that claims `size` bytes whatever it holds.
std::string RawChunk(const std::string& id, uint32_t size, const std::string& data) {
  // The size is written unchecked and no pad byte follows, so a case can claim 400 bytes with only
  // 40 behind the header.
  return id + U32(size) + data;
}
// RIFF chunks start on even offsets, so odd data gets one zero byte that the size field does not
// count: 3 bytes of data give 8 + 3 + 1 = 12 bytes with a size of 3. The s suffix matters, because
// a plain "\0" would convert to an empty string.
std::string Chunk(const std::string& id, const std::string& data) {
  return RawChunk(id, uint32_t(data.size()), data) + (data.size() % 2 ? "\0"s : ""s);
}
// The four-letter type is part of the data, so the list's size counts it: an empty list has size
// 4.
std::string List(const std::string& type, const std::string& body) {
  return Chunk("LIST", type + body);
}
std::string Riff(const std::string& body) { return Chunk("RIFF", "AVI " + body); }

// The period is the first field. The other 52 bytes stay zero and bring the header to its full 56
// bytes, so the picture size has to come from the stream format.
std::string Avih(uint32_t period_us) {
  return Chunk("avih", U32(period_us) + std::string(52, '\0'));
}
// Scale lands at offset 20 and rate at offset 24 of a 56-byte header. Frames per second are rate /
// scale, so the defaults of 1 and 10 mean 100000 microseconds a frame.
std::string Strh(const std::string& type, uint32_t scale = 1, uint32_t rate = 10) {
  return Chunk("strh", type + U32(0) + U32(0) + U32(0) + U32(0) + U32(scale) + U32(rate) +
                           std::string(28, '\0'));
}
// Lays out the 40-byte BITMAPINFOHEADER, with compression at offset 16 and the colour count at
// offset 32. A negative height goes through uint32_t as two's complement and marks rows stored top
// first. Palettes and bit masks are not part of it; callers append them.
std::string BitmapHeader(int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                         uint32_t colours_used = 0) {
  return U32(40) + U32(uint32_t(w)) + U32(uint32_t(h)) + U16(1) + U16(bits) + U32(compression) +
         U32(0) + U32(0) + U32(0) + U32(colours_used) + U32(0);
}
// Palette entries as 0xRRGGBB, stored B, G, R, 0.
std::string Palette(const std::vector<uint32_t>& colours) {
  std::string s;
  // Writing 0xRRGGBB low byte first gives B, G, R; the mask keeps the fourth byte zero.
  for (uint32_t c : colours) s += U32(c & 0xFFFFFF);
  return s;
}
std::string VideoStrl(const std::string& strf) {
  return List("strl", Strh("vids") + Chunk("strf", strf));
}
// The strls argument may hold several stream lists one after another; their order sets the stream
// numbers that the frame chunk ids refer to.
std::string Avi(const std::string& strls, const std::string& movi, uint32_t period_us = 100000) {
  return Riff(List("hdrl", Avih(period_us) + strls) + List("movi", movi));
}
// One video stream, each frame in a chunk of `id`.
std::string VideoAvi(const std::string& strf, const std::vector<std::string>& frames,
                     const std::string& id = "00db") {
  std::string movi;
  for (const auto& f : frames) movi += Chunk(id, f);
  return Avi(VideoStrl(strf), movi);
}

constexpr uint32_t kRgb = 0, kRle8 = 1, kBitfields = 3;
// Index 0 is red, 1 green, 2 blue and 3 white. Pixels that an RLE8 frame skips show up as red in
// the tests below, because they stay at index 0.
const std::vector<uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A frame's pixels as 0xRRGGBB, top row first; alpha must be opaque.
std::vector<uint32_t> Pixels(const AviClip& clip, size_t frame) {
  std::vector<uint32_t> out;
  const auto& f = clip.frames.at(frame);
  // A wrong size is reported without stopping, so the loop below checks i + 3 against the real
  // size and cannot read past a short frame.
  EXPECT_EQ(f.size(), size_t(clip.width) * size_t(clip.height) * 4);
  for (size_t i = 0; i + 3 < f.size(); i += 4) {
    EXPECT_EQ(f[i + 3], 255) << "pixel " << i / 4;
    out.push_back(uint32_t(f[i]) << 16 | uint32_t(f[i + 1]) << 8 | f[i + 2]);
  }
  return out;
}

// Frame lengths are not checked against w and h. WriterRefusesClipsItCannotWrite relies on this to
// build a frame that is too short.
AviClip MakeClip(int w, int h, const std::vector<std::vector<uint32_t>>& frames,
                 int period = 40000) {
  AviClip clip;
  clip.width = w;
  clip.height = h;
  clip.frame_period_us = period;
  for (const auto& f : frames) {
    std::vector<uint8_t> rgba;
    for (uint32_t c : f)
      rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
    clip.frames.push_back(rgba);
  }
  return clip;
}

TEST(AviClipTest, DecodesEachFrameFormatTopDown) {
  const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  // Only entry 200 differs from the grey filler. Its case uses the octal byte \310, which is 200,
  // so the right colour appears only if the reader takes a colour count of zero as 256 entries.
  std::string palette256 = Palette(std::vector<uint32_t>(256, 0x101010));
  palette256.replace(200 * 4, 4, U32(0x123456));
  struct Case {
    const char* name;
    std::string strf;
    std::string data;
    int width, height;
    std::vector<uint32_t> expected;  // top row first
  };
  // In the first case the stored rows are 2 3 0 and 0 1 2, each with one pad byte. The second is
  // the top row, so the picture reads red, green, blue, then blue, white, red. The short palette
  // case claims 2 colours though 4 are present: index 3 must give black, not the white stored
  // there. In the 5-6-5 case blue 0x10 is 16 of 31, which scales to 132, or 0x84. In the first
  // RLE8 case the literal ends at column 3, so a move of 0 right and 1 up puts the white pixel in
  // the top right corner.
  const Case cases[] = {
      {"8-bit bottom-up, rows padded to 4 bytes",
       BitmapHeader(3, 2, 8, kRgb, 4) + Palette(kFour),
       "\2\3\0\0\0\1\2\0"s,
       3,
       2,
       {R, G, B, B, W, R}},
      {"8-bit top-down",
       BitmapHeader(3, -2, 8, kRgb, 4) + Palette(kFour),
       "\0\1\2\0\2\3\0\0"s,
       3,
       2,
       {R, G, B, B, W, R}},
      {"8-bit, no colour count means 256 colours",
       BitmapHeader(1, 1, 8, kRgb, 0) + palette256,
       "\310\0\0\0"s,
       1,
       1,
       {0x123456}},
      {"8-bit index past a short palette is black",
       BitmapHeader(2, 1, 8, kRgb, 2) + Palette(kFour),
       "\1\3\0\0"s,
       2,
       1,
       {G, 0}},
      {"24-bit bottom-up, 9-byte rows padded to 12",
       BitmapHeader(3, 2, 24, kRgb),
       "\xFF\0\0\0\xFF\0\0\0\xFF\0\0\0"
       "\x56\x34\x12\xFF\xFF\xFF\0\0\0\0\0\0"s,
       3,
       2,
       {0x123456, W, 0, B, G, R}},
      {"32-bit, the fourth byte ignored",
       BitmapHeader(2, -1, 32, kRgb),
       "\x56\x34\x12\0\0\0\xFF\x7F"s,
       2,
       1,
       {0x123456, R}},
      {"16-bit 5-5-5",
       BitmapHeader(2, 1, 16, kRgb),
       U16(0x7C00) + U16(0x03FF),
       2,
       1,
       {R, 0x00FFFF}},
      {"16-bit 5-6-5 bit fields",
       BitmapHeader(3, 1, 16, kBitfields) + U32(0xF800) + U32(0x07E0) + U32(0x001F),
       U16(0xF800) + U16(0x07E0) + U16(0x0010) + U16(0),
       3,
       1,
       {R, G, 0x000084}},
      {"32-bit bit fields",
       BitmapHeader(1, 1, 32, kBitfields) + U32(0xFF) + U32(0xFF00) + U32(0xFF0000),
       U32(0x563412),
       1,
       1,
       {0x123456}},
      // Bottom row: a run. Middle: an odd literal run (padded), then a move up
      // one row, one pixel, the end of the bitmap. Skipped pixels stay index 0.
      {"RLE8 runs, literals, line ends, moves",
       BitmapHeader(4, 3, 8, kRle8, 4) + Palette(kFour),
       "\4\1\0\0"
       "\0\3\2\3\2\0"
       "\0\2\0\1"
       "\1\3"
       "\0\1"s,
       4,
       3,
       {R, R, R, W, B, W, B, R, G, G, G, G}},
      {"RLE8 even literal run, data ends without end of bitmap",
       BitmapHeader(4, 1, 8, kRle8, 4) + Palette(kFour),
       "\0\4\3\2\1\0"s,
       4,
       1,
       {W, B, G, R}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Offset 16 of the format holds the compression. RLE8 data goes into "00dc" chunks and
    // uncompressed data into "00db", so both kinds of frame id are exercised.
    const bool rle8 = c.strf.substr(16, 4) == U32(kRle8);
    auto clip = ReadAviClip(VideoAvi(c.strf, {c.data}, rle8 ? "00dc" : "00db"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, c.width);
    EXPECT_EQ(clip->height, c.height);
    ASSERT_EQ(clip->frames.size(), 1u);
    EXPECT_EQ(Pixels(*clip, 0), c.expected);
  }
}

TEST(AviClipTest, LaterFramesBuildOnEarlierOnes) {
  // RLE8 delta frames draw only what changes; a zero-length chunk is a
  // dropped frame and shows the previous picture again.
  const std::string strf = BitmapHeader(2, 2, 8, kRle8, 4) + Palette(kFour);
  // Two pixels of index 1, a line end, two pixels of index 2, then the end of the bitmap. RLE8
  // starts at the bottom row.
  const std::string full = "\2\1\0\0\2\2\0\1"s;       // bottom green, top blue
  const std::string one_pixel = "\0\2\1\1\1\3\0\1"s;  // move to the top right, white
  auto clip = ReadAviClip(VideoAvi(strf, {full, one_pixel, ""}, "00dc"));
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->frames.size(), 3u);
  const uint32_t G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  EXPECT_EQ(Pixels(*clip, 0), (std::vector<uint32_t>{B, B, G, G}));
  // The move of 1 right and 1 up starts again from the bottom left, so only the top right pixel
  // turns white. The other three must come from frame 0; a reader that cleared its picture between
  // frames would show red there.
  EXPECT_EQ(Pixels(*clip, 1), (std::vector<uint32_t>{B, W, G, G}));
  EXPECT_EQ(Pixels(*clip, 2), Pixels(*clip, 1));
}

TEST(AviClipTest, PlaysTheVideoStreamAndSkipsTheRest) {
  // Audio is stream 0, so the frames are "01db"; its "00wb" chunks, padding
  // and a 'rec ' group in the movie and the index after it change nothing.
  const std::string auds =
      List("strl",
           Strh("auds") + Chunk("strf", U16(1) + U16(1) + U32(8000) + U32(8000) + U16(1) + U16(8)));
  // One 24-bit pixel takes 3 bytes and a pad byte, so the frame 03 02 01 00 decodes to 0x010203.
  const std::string vids = VideoStrl(BitmapHeader(1, 1, 24, kRgb));
  // The "00db" chunk carries a video suffix but the audio stream's number, so its white pixel must
  // not become a frame. The 3-byte audio and 5-byte JUNK chunks have odd sizes, so the reader
  // finds what follows only by stepping over their pad bytes.
  const std::string movi = Chunk("00wb", "\x80\x80\x80"s) + Chunk("01db", "\x03\x02\x01\0"s) +
                           Chunk("JUNK", std::string(5, '\0')) + Chunk("00db", "\xFF\xFF\xFF\0"s) +
                           List("rec ", Chunk("00wb", "\x80"s) + Chunk("01db", "\x06\x05\x04\0"s));
  const std::string idx1 = Chunk("idx1", "01db"s + U32(0x10) + U32(4) + U32(4));
  auto clip =
      ReadAviClip(Riff(List("hdrl", Avih(50000) + auds + vids) + List("movi", movi) + idx1));
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->frames.size(), 2u);
  EXPECT_EQ(Pixels(*clip, 0), std::vector<uint32_t>{0x010203});
  EXPECT_EQ(Pixels(*clip, 1), std::vector<uint32_t>{0x040506});
  // The stream header's default rate would give 100000, so 50000 shows that the main header wins.
  EXPECT_EQ(clip->frame_period_us, 50000);
}

TEST(AviClipTest, FramePeriodComesFromTheMainHeaderThenTheStreamRate) {
  struct Case {
    uint32_t avih_us, scale, rate;
    int expected;
  };
  // With no main header period, scale 1 and rate 25 give 1000000 / 25 = 40000 microseconds. A rate
  // of zero cannot be divided by, so the default is used. The period 0xFFFFFFFF would be negative
  // in a signed 32-bit int, so it has to be limited before it is narrowed.
  const Case cases[] = {
      {66666, 1, 10, 66666},
      {0, 1, 25, 40000},  // no main header period: the stream's rate
      {0, 1, 0, AviClip::kDefaultFramePeriodUs},
      {0xFFFFFFFF, 1, 10, 10'000'000},  // held to ten seconds
      {10, 1, 10, 1000},                // and at least a millisecond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avih_us);
    std::string strl =
        List("strl", Strh("vids", c.scale, c.rate) + Chunk("strf", BitmapHeader(1, 1, 24, kRgb)));
    auto clip = ReadAviClip(Avi(strl, Chunk("00db", U32(0)), c.avih_us));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frame_period_us, c.expected);
  }
}

TEST(AviClipTest, WrittenClipsReadBackExactly) {
  // Few colours: 8-bit, with runs longer than one RLE run and stretches of
  // differing pixels longer than one literal run; odd width for row padding.
  std::vector<std::vector<uint32_t>> few;
  for (int f = 0; f < 3; ++f) {
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 301; ++x) {
        // An RLE8 run covers at most 255 pixels, so the flat row of 301 needs more than one.
        // Adding f shifts the second row and moves the white pixel of the last, so the three
        // frames differ. All rows together use 14 colours, well inside a 256-entry palette.
        uint32_t c = y == 0   ? 0x336699                                  // one colour
                     : y == 1 ? uint32_t((x + f) % 7) * 0x202020          // all changing
                     : y == 2 ? (x / 3 % 2 ? 0xFF8000 : uint32_t(x % 5))  // short runs
                              : uint32_t(x == f ? 0xFFFFFF : 0x000001);
        px.push_back(c);
      }
    }
    few.push_back(px);
  }
  // Too many colours for a palette: 24-bit.
  std::vector<uint32_t> many;
  // 17 * 17 = 289 distinct colours, more than 256. A 24-bit row is 51 bytes, so this clip needs
  // row padding as well.
  for (uint32_t i = 0; i < 17 * 17; ++i) many.push_back(i << 8 | 0x40);

  const AviClip clips[] = {MakeClip(301, 4, few, 33000), MakeClip(17, 17, {many, many}, 100000)};
  for (const AviClip& clip : clips) {
    // RLE8 is also asked for on the clip with too many colours. It must still read back exactly,
    // so the flag is a request that the writer can only follow when a palette suffices.
    for (bool rle8 : {false, true}) {
      SCOPED_TRACE(testing::Message() << clip.width << "x" << clip.height << (rle8 ? " rle8" : ""));
      std::string bytes = WriteAviClip(clip, rle8);
      auto back = ReadAviClip(bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->width, clip.width);
      EXPECT_EQ(back->height, clip.height);
      EXPECT_EQ(back->frame_period_us, clip.frame_period_us);
      EXPECT_EQ(back->frames, clip.frames);
    }
  }
  // RLE8 is really used where it can be: a flat picture shrinks.
  const AviClip flat = MakeClip(64, 64, {std::vector<uint32_t>(64 * 64, 0x336699)});
  // A flat row of 64 pixels fits in a two-byte run and a two-byte line end instead of 64 bytes.
  // Headers count on both sides, so the test asks only for a factor of four.
  EXPECT_LT(WriteAviClip(flat, true).size() * 4, WriteAviClip(flat, false).size());
}

TEST(AviClipTest, WriterRefusesClipsItCannotWrite) {
  AviClip no_frames = MakeClip(2, 2, {});
  // Three pixels make 12 bytes where a 2x2 frame needs 16. The writer reports refusal with an
  // empty string.
  AviClip short_frame = MakeClip(2, 2, {{1, 2, 3}});
  EXPECT_EQ(WriteAviClip(no_frames, false), "");
  EXPECT_EQ(WriteAviClip(short_frame, true), "");
}

TEST(AviClipTest, TheShippedBusyClipPlays) {
  std::ifstream in(VEXTRAMO_SOURCE_DIR "/res/bb.avi", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto clip = ReadAviClip(bytes.str());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->width, 16);
  EXPECT_EQ(clip->height, 16);
  EXPECT_GE(clip->frames.size(), 8u);
  EXPECT_LE(clip->frames.size(), 12u);
  EXPECT_GE(clip->frame_period_us, 40000);
  EXPECT_LE(clip->frame_period_us, 200000);
  // It moves: every frame differs from the one before, and it has a motif
  // in several colours, not a blank picture.
  for (size_t i = 0; i < clip->frames.size(); ++i) {
    // The modulo compares the last frame with the first, so a repeated playback does not stand
    // still where it starts over.
    EXPECT_NE(clip->frames[i], clip->frames[(i + 1) % clip->frames.size()]) << i;
  }
  auto px = Pixels(*clip, 0);
  std::sort(px.begin(), px.end());
  // std::unique only drops neighbouring duplicates, so the pixels are sorted first; what remains
  // is the number of distinct colours.
  EXPECT_GE(std::unique(px.begin(), px.end()) - px.begin(), 3);
}

TEST(AviClipTest, RejectsWhatIsNotAClipItPlays) {
  const std::string pal = Palette(kFour);
  const std::string rgb1x1 = BitmapHeader(1, 1, 24, kRgb);
  const std::string good = VideoAvi(rgb1x1, {U32(0)});
  // Replaces bytes 4 to 7, the RIFF size. The true value is the file size less 8, so the case
  // using size less 6 claims two bytes beyond the end.
  auto with_riff_size = [&](uint32_t size) {
    return good.substr(0, 4) + U32(size) + good.substr(8);
  };
  // The canvas is 4 wide and 2 high, which the RLE8 cases overstep by little: a run of 5, a
  // literal of 3 after 2 pixels, or a third line end.
  auto rle = [&](const std::string& data) {
    return VideoAvi(BitmapHeader(4, 2, 8, kRle8, 4) + pal, {data}, "00dc");
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Most cases break one rule and keep the rest valid, so a refusal points to that rule. A list
  // size of 0xFFFFFFF8 plus its 8-byte header wraps to 0 in 32 bits, so a bounds check by plain
  // addition would let it through. The 23-byte frame needs 2 rows of 12 bytes; its chunk's pad
  // byte makes 24 in the file but must not count as picture data. A lone dropped frame is refused
  // because there is no earlier picture to repeat.
  const Case cases[] = {
      {"empty", ""},
      {"only the RIFF tag", "RIFF"},
      {"big-endian RIFF", "RIFX" + good.substr(4)},
      {"a wave file", good.substr(0, 8) + "WAVE" + good.substr(12)},
      {"a PNG file", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s},
      {"RIFF size past the end", with_riff_size(uint32_t(good.size() - 6))},
      {"RIFF size that overflows", with_riff_size(0xFFFFFFFF)},
      {"RIFF size too small for the form type", with_riff_size(2)},
      {"chunk size past the end",
       Riff(List("hdrl", Avih(0) + List("strl", Strh("vids") + RawChunk("strf", 400, rgb1x1))) +
            List("movi", Chunk("00db", U32(0))))},
      {"movie list size that overflows",
       Riff(List("hdrl", Avih(0) + VideoStrl(rgb1x1)) + RawChunk("LIST", 0xFFFFFFF8, "movi"))},
      {"no header list", Riff(List("movi", Chunk("00db", U32(0))))},
      {"no movie list", Riff(List("hdrl", Avih(0) + VideoStrl(rgb1x1)))},
      {"no main header",
       Riff(List("hdrl", VideoStrl(rgb1x1)) + List("movi", Chunk("00db", U32(0))))},
      {"short main header", Riff(List("hdrl", Chunk("avih", U32(0)) + VideoStrl(rgb1x1)) +
                                 List("movi", Chunk("00db", U32(0))))},
      {"short stream header",
       Avi(List("strl", Chunk("strh", "vids"s + U32(0)) + Chunk("strf", rgb1x1)),
           Chunk("00db", U32(0)))},
      {"no video stream", Avi(List("strl", Strh("auds") + Chunk("strf", std::string(16, '\0'))),
                              Chunk("00wb", U32(0)))},
      {"no stream format", Avi(List("strl", Strh("vids")), Chunk("00db", U32(0)))},
      {"no frames", VideoAvi(rgb1x1, {})},
      {"only a dropped frame", VideoAvi(rgb1x1, {""})},
      {"frames of another stream", VideoAvi(rgb1x1, {U32(0)}, "01db")},
      {"short bitmap header", VideoAvi(rgb1x1.substr(0, 36), {U32(0)})},
      {"bitmap header larger than its chunk", VideoAvi(U32(44) + rgb1x1.substr(4), {U32(0)})},
      {"zero width", VideoAvi(BitmapHeader(0, 1, 24, kRgb), {U32(0)})},
      {"negative width", VideoAvi(BitmapHeader(-1, 1, 24, kRgb), {U32(0)})},
      {"zero height", VideoAvi(BitmapHeader(1, 0, 24, kRgb), {U32(0)})},
      {"most negative height", VideoAvi(BitmapHeader(1, INT32_MIN, 24, kRgb), {U32(0)})},
      {"more than 16M pixels", VideoAvi(BitmapHeader(5000, -5000, 24, kRgb), {""})},
      {"16M pixels and one row",
       VideoAvi(BitmapHeader(4096, 4097, 8, kRle8) + Palette(std::vector<uint32_t>(256)), {"\0\1"s},
                "00dc")},
      {"MJPG frames", VideoAvi(BitmapHeader(1, 1, 24, 0x47504A4D), {"\xFF\xD8\xFF\xD9"s}, "00dc")},
      {"4-bit frames", VideoAvi(BitmapHeader(1, 1, 4, kRgb, 4) + pal, {U32(0)})},
      {"RLE8 with 24 bits", VideoAvi(BitmapHeader(1, 1, 24, kRle8), {"\0\1"s}, "00dc")},
      {"RLE8 top-down", VideoAvi(BitmapHeader(4, -2, 8, kRle8, 4) + pal, {"\0\1"s}, "00dc")},
      {"bit fields with no masks", VideoAvi(BitmapHeader(1, 1, 16, kBitfields), {U32(0)})},
      {"bit fields with a zero mask",
       VideoAvi(BitmapHeader(1, 1, 16, kBitfields) + U32(0xF800) + U32(0) + U32(0x1F), {U32(0)})},
      {"bit fields with a broken mask",
       VideoAvi(BitmapHeader(1, 1, 16, kBitfields) + U32(0xF801) + U32(0x7E0) + U32(0x1E),
                {U32(0)})},
      {"16-bit masks wider than 16 bits",
       VideoAvi(BitmapHeader(1, 1, 16, kBitfields) + U32(0xFF0000) + U32(0xFF00) + U32(0xFF),
                {U32(0)})},
      {"more than 256 colours",
       VideoAvi(BitmapHeader(1, 1, 8, kRgb, 257) + Palette(std::vector<uint32_t>(257)), {U32(0)})},
      {"palette past its chunk",
       VideoAvi(BitmapHeader(1, 1, 8, kRgb, 4) + Palette({1, 2, 3}), {U32(0)})},
      {"256-colour palette missing", VideoAvi(BitmapHeader(1, 1, 8, kRgb, 0) + pal, {U32(0)})},
      {"frame shorter than its picture",
       VideoAvi(BitmapHeader(3, 2, 24, kRgb), {std::string(23, '\0')})},
      {"RLE8 run past the right edge", rle("\5\1\0\1"s)},
      {"RLE8 run after the last row", rle("\0\0\0\0\1\1"s)},
      {"RLE8 literal past the right edge", rle("\2\0\0\3\1\1\1\0"s)},
      {"RLE8 literal past the data", rle("\0\4\1\1"s)},
      {"RLE8 move past the right edge", rle("\0\2\5\0"s)},
      {"RLE8 move past the top", rle("\0\2\0\3"s)},
      {"RLE8 move cut short", rle("\0\2\1"s)},
      {"RLE8 line ends past the top", rle("\0\0\0\0\0\0"s)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadAviClip(c.bytes)) << c.name;
  }
  // Without this check, a mistake in the shared base file would make the cases built on it pass
  // for the wrong reason.
  EXPECT_TRUE(ReadAviClip(good));  // the base the cases above were cut from
}

TEST(AviClipTest, LimitsHowMuchAClipCanMakeItDecode) {
  // Frames are counted before any is decoded: ten thousand fit...
  const std::string strf = BitmapHeader(1, 1, 24, kRgb);
  // Each frame is one black 24-bit pixel with its row padding, so the count reaches the limit
  // while the decoded data stays small.
  std::vector<std::string> frames(platform::kAviMaxFrames, U32(0));
  auto clip = ReadAviClip(VideoAvi(strf, frames));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames.size(), platform::kAviMaxFrames);
  // ...one more does not.
  frames.push_back(U32(0));
  EXPECT_FALSE(ReadAviClip(VideoAvi(strf, frames)));
  // Five 4096x4096 frames from a few bytes of RLE would take 320 MiB.
  const std::string big = BitmapHeader(4096, 4096, 8, kRle8) + Palette(std::vector<uint32_t>(256));
  // The four empty chunks each repeat the first picture, so two bytes of frame data ask for five
  // full frames. Far below the frame count limit, this has to be stopped by the total decoded
  // size.
  EXPECT_FALSE(ReadAviClip(VideoAvi(big, {"\0\1"s, "", "", "", ""}, "00dc")));
}

TEST(AviClipTest, DamagedFilesNeverBreakTheReader) {
  // Every cut and every byte overwritten in small clips of each kind: the
  // reader gives nothing or a clip whose frames have the size it says.
  const AviClip small = MakeClip(3, 2, {{1, 2, 3, 1, 1, 2}, {3, 3, 3, 2, 1, 1}});
  // The third file covers 16-bit bit fields: a row of 3 pixels is 6 bytes padded to 8, so two rows
  // take 16.
  const std::vector<std::string> files = {
      WriteAviClip(small, false), WriteAviClip(small, true),
      VideoAvi(BitmapHeader(3, 2, 16, kBitfields) + U32(0xF800) + U32(0x7E0) + U32(0x1F),
               {std::string(16, '\x55')})};
  // An ASSERT leaves only this lambda, so a failure is recorded and the remaining cuts and
  // overwrites still run. An empty result is a valid answer to damage.
  auto check = [](const std::string& bytes) {
    auto clip = ReadAviClip(bytes);
    if (!clip) return;
    ASSERT_GT(clip->width, 0);
    ASSERT_GT(clip->height, 0);
    ASSERT_FALSE(clip->frames.empty());
    for (const auto& f : clip->frames) ASSERT_EQ(f.size(), size_t(clip->width * clip->height * 4));
  };
  for (const std::string& file : files) {
    // The undamaged file must be readable; otherwise check would return early on nearly everything
    // and prove nothing.
    ASSERT_TRUE(ReadAviClip(file));
    for (size_t n = 0; n < file.size(); ++n) {
      SCOPED_TRACE(n);
      // Keeps the first n bytes, from an empty file up to one byte short of the whole.
      check(file.substr(0, n));
      // In the top byte of a size, count or dimension these values make the field small, very
      // large or negative, which tests the reader's bounds and overflow checks at each position.
      for (char b : {'\0', '\x01', '\x7F', '\xFF'}) {
        std::string damaged = file;
        damaged[n] = b;
        check(damaged);
      }
    }
  }
}

}  // namespace
