/*
 * Reads and writes AVI clips held in memory. The reader splits the RIFF body into chunks that are
 * views into the input, takes the picture format from the first video stream's headers, gathers
 * that stream's frame chunks in file order and decodes each to top-down RGBA. The writer goes the
 * other way: it gathers a palette, encodes the frames bottom-up, then builds the headers around
 * them from the sizes it has seen. Both sides share the chunk ids and the compression constants,
 * so a change to a header offset in one has to be matched in the other.
 */
#include "platform/AviClip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

namespace platform {
namespace {

// Puts the first character in the lowest byte, so the result equals what Le32 reads from the file:
// "RIFF" becomes 0x46464952.
constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyframe = 0x10;
constexpr int64_t kMinPeriodUs = 1'000;
constexpr int64_t kMaxPeriodUs = 10'000'000;

// Little-endian reads; the caller has checked the bounds.
uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

struct Chunk {
  uint32_t id;
  std::string_view data;
};

// Splits the body of a RIFF or LIST chunk into its chunks. False when a
// chunk's size runs past the end of the body. A missing pad byte after the
// last chunk and fewer than 8 stray bytes at the end are tolerated.
bool SplitChunks(std::string_view body, std::vector<Chunk>* out) {
  // `at` never passes body.size(), which keeps the unsigned subtractions below from wrapping. The
  // size is compared with what is left, not added to `at` first.
  size_t at = 0;
  while (body.size() - at >= 8) {
    uint32_t id = Le32(body, at);
    uint64_t size = Le32(body, at + 4);
    at += 8;
    if (size > body.size() - at) return false;
    out->push_back({id, body.substr(at, size_t(size))});
    // Chunks start at even offsets and the pad byte is not counted in the size: 5 bytes of data
    // move `at` by 6.
    at += size_t(size) + (size & 1);
    if (at > body.size()) at = body.size();
  }
  return true;
}

// The body of a LIST chunk of the given type after its type tag, or nullopt.
std::optional<std::string_view> ListBody(const Chunk& c, uint32_t type) {
  if (c.id != FourCC("LIST") || c.data.size() < 4 || Le32(c.data, 0) != type) return std::nullopt;
  return c.data.substr(4);
}

using Rgba = std::array<uint8_t, 4>;

// One colour channel held in a bit mask of a 16- or 32-bit pixel.
struct Channel {
  // For the mask 0x03E0, shift is 5 and max is 31. A default Channel has max 0, so Value may be
  // called only on one that came from Of; a zero mask marks a channel that was not set.
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  static std::optional<Channel> Of(uint32_t mask) {
    if (mask == 0) return std::nullopt;
    Channel c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    uint32_t bits = mask >> c.shift;
    // Adding 1 to a solid run of ones carries past all of them, leaving no bit in common: 11111
    // and 100000. With a gap, 101 and 110 share a bit.
    if ((bits & (bits + 1)) != 0) return std::nullopt;  // not one contiguous run
    c.max = bits;
    return c;
  }
  uint8_t Value(uint32_t pixel) const {
    uint64_t v = (pixel & mask) >> shift;
    // Scales to 0..255 with rounding: with max 31, the value 16 gives (4080 + 15) / 31 = 132, and
    // 31 gives 255. The 64-bit types keep the product from overflowing for wide masks.
    return uint8_t((v * 255 + max / 2) / max);
  }
};

// What the stream's BITMAPINFOHEADER says about its frames.
struct Format {
  int width = 0;
  int height = 0;
  bool top_down = false;
  int bits = 0;
  bool rle8 = false;
  int64_t stride = 0;
  std::array<Rgba, 256> palette{};
  Channel red, green, blue;
};

std::optional<Format> ReadFormat(std::string_view strf) {
  if (strf.size() < 40) return std::nullopt;
  uint32_t header_size = Le32(strf, 0);
  if (header_size < 40 || header_size > strf.size()) return std::nullopt;
  auto width = int32_t(Le32(strf, 4));
  auto height = int32_t(Le32(strf, 8));
  int bits = Le16(strf, 14);
  uint32_t compression = Le32(strf, 16);
  uint32_t colours_used = Le32(strf, 32);

  Format f;
  // INT32_MIN is refused because the negation below, which turns a top-down height into a positive
  // one, has no result for it.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  f.width = width;
  f.top_down = height < 0;
  f.height = f.top_down ? -height : height;
  if (int64_t{f.width} * f.height > kAviMaxPixels) return std::nullopt;
  f.bits = bits;
  // Rows are padded to whole 32-bit words. A width of 5 gives 8 bytes at 8 bits and 16 bytes at 24
  // bits.
  f.stride = (int64_t{f.width} * bits + 31) / 32 * 4;

  if (compression == kBiRle8) {
    // RLE bitmaps are always stored bottom-up.
    if (bits != 8 || f.top_down) return std::nullopt;
    f.rle8 = true;
  } else if (compression == kBiBitfields) {
    if (bits != 16 && bits != 32) return std::nullopt;
    // The masks follow a plain header, or sit at the same place in a larger one.
    const size_t at = 40;
    if (strf.size() < at + 12) return std::nullopt;
    auto r = Channel::Of(Le32(strf, at));
    auto g = Channel::Of(Le32(strf, at + 4));
    auto b = Channel::Of(Le32(strf, at + 8));
    if (!r || !g || !b) return std::nullopt;
    // A 16-bit pixel has no upper half, so a mask reaching into it could never match the pixel's
    // bits.
    if (bits == 16 && ((r->mask | g->mask | b->mask) >> 16) != 0) return std::nullopt;
    f.red = *r;
    f.green = *g;
    f.blue = *b;
  } else if (compression == kBiRgb) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    // Without masks in the file, 16-bit pixels hold five bits per channel. At 32 bits the channels
    // stay unset, which tells DecodeUncompressed to take the bytes in fixed B, G, R order.
    if (bits == 16) {
      f.red = *Channel::Of(0x7C00);
      f.green = *Channel::Of(0x03E0);
      f.blue = *Channel::Of(0x001F);
    }
  } else {
    return std::nullopt;  // a codec: MJPG, cvid, msvc, ...
  }

  // Indices beyond a short palette stay valid and show as opaque black, so the decoders can look
  // up any byte without a range check.
  for (Rgba& c : f.palette) c = {0, 0, 0, 255};
  if (bits == 8) {
    // A count of zero stands for the full 256 entries. The table starts after the header's own
    // stated size, and dividing the remaining bytes by 4 tests the room without multiplying a
    // number from the file.
    uint32_t count = colours_used ? colours_used : 256;
    if (count > 256) return std::nullopt;
    if ((strf.size() - header_size) / 4 < count) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = header_size + 4 * i;
      f.palette[i] = {uint8_t(strf[at + 2]), uint8_t(strf[at + 1]), uint8_t(strf[at]), 255};
    }
  }
  return f;
}

// The chunk ids of the video stream's frames: "NNdb" (uncompressed) and
// "NNdc" (compressed), NN the stream's number in two decimal digits.
bool IsFrameChunk(uint32_t id, int stream) {
  if (stream < 0 || stream > 99) return false;
  // Read little-endian, the two digits land in the low half of the id, tens first, and the two
  // letters in the high half. Stream 1 therefore matches "01db" and "01dc".
  uint32_t digits = uint32_t('0' + stream / 10) | uint32_t('0' + stream % 10) << 8;
  return (id & 0xFFFF) == digits &&
         ((id >> 16) == ('d' | 'b' << 8) || (id >> 16) == ('d' | 'c' << 8));
}

// Frames come out in file order, and the index chunk is not consulted. Frames may also sit in "rec
// " lists, which are followed one level deep only, so nested lists cannot drive the recursion.
// `ok` is only ever set to false; the caller sets it to true beforehand and must discard the
// frames when it comes back false.
void CollectFrames(std::string_view movi, int stream, std::vector<std::string_view>* frames,
                   bool* ok, int depth = 0) {
  std::vector<Chunk> chunks;
  if (!SplitChunks(movi, &chunks)) {
    *ok = false;
    return;
  }
  for (const Chunk& c : chunks) {
    if (IsFrameChunk(c.id, stream)) {
      frames->push_back(c.data);
    } else if (auto rec = ListBody(c, FourCC("rec ")); rec && depth == 0) {
      CollectFrames(*rec, stream, frames, ok, depth + 1);
    }
  }
}

// Decodes RLE8 data over `indices` (bottom-up rows), leaving pixels the data
// skips as they were. False when a run or a move leaves the frame, or the
// data ends inside an escape.
bool DecodeRle8(std::string_view data, const Format& f, std::vector<uint8_t>* indices) {
  const int64_t w = f.width, h = f.height;
  // x may rest at w and y at h, one past the last pixel or row, since an end-of-line code may
  // follow the final row. Each branch that writes pixels therefore checks y >= h first and that
  // the run fits the row; runs do not wrap to the next one.
  int64_t x = 0, y = 0;
  size_t at = 0;
  auto* out = indices->data();
  // Data that stops between codes without an end-of-bitmap code is accepted, and a single leftover
  // byte is ignored.
  while (data.size() - at >= 2) {
    uint8_t count = uint8_t(data[at]);
    uint8_t code = uint8_t(data[at + 1]);
    at += 2;
    // A non-zero first byte is a run: 03 07 writes index 7 three times. Zero starts an escape
    // whose meaning is in the second byte.
    if (count > 0) {
      if (y >= h || x + count > w) return false;
      std::fill_n(out + y * w + x, count, code);
      x += count;
      continue;
    }
    switch (code) {
      case 0:  // end of line
        x = 0;
        if (++y > h) return false;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // move right and up
        if (data.size() - at < 2) return false;
        x += uint8_t(data[at]);
        y += uint8_t(data[at + 1]);
        at += 2;
        if (x > w || y > h) return false;
        break;
      }
      default: {  // `code` literal indices, padded to a 16-bit boundary
        if (data.size() - at < code) return false;
        if (y >= h || x + code > w) return false;
        std::copy_n(data.data() + at, code, out + y * w + x);
        x += code;
        // Three literals take four bytes with their padding. The clamp below accepts data whose
        // last pad byte is absent and keeps the loop's subtraction from wrapping.
        at += code + (code & 1);
        if (at > data.size()) at = data.size();
        break;
      }
    }
  }
  return true;
}

void IndicesToRgba(const std::vector<uint8_t>& indices, const Format& f,
                   std::vector<uint8_t>* out) {
  const size_t w = size_t(f.width);
  for (size_t y = 0; y < size_t(f.height); ++y) {
    // The indices are kept bottom-up as RLE stores them, so output row 0 reads the last row of
    // indices.
    const uint8_t* src = indices.data() + (size_t(f.height) - 1 - y) * w;
    uint8_t* dst = out->data() + y * w * 4;
    for (size_t x = 0; x < w; ++x) std::copy_n(f.palette[src[x]].data(), 4, dst + x * 4);
  }
}

bool DecodeUncompressed(std::string_view data, const Format& f, std::vector<uint8_t>* out) {
  // This one check covers the reads of all rows below; bytes beyond the last row are ignored.
  if (int64_t(data.size()) < f.stride * f.height) return false;
  const size_t w = size_t(f.width), h = size_t(f.height);
  for (size_t row = 0; row < h; ++row) {
    const auto* src = reinterpret_cast<const uint8_t*>(data.data()) + row * size_t(f.stride);
    uint8_t* dst = out->data() + (f.top_down ? row : h - 1 - row) * w * 4;
    for (size_t x = 0; x < w; ++x, dst += 4) {
      switch (f.bits) {
        case 8:
          std::copy_n(f.palette[src[x]].data(), 4, dst);
          break;
        case 16: {
          uint32_t p = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
          dst[0] = f.red.Value(p);
          dst[1] = f.green.Value(p);
          dst[2] = f.blue.Value(p);
          dst[3] = 255;
          break;
        }
        case 24:
          dst[0] = src[3 * x + 2];
          dst[1] = src[3 * x + 1];
          dst[2] = src[3 * x];
          dst[3] = 255;
          break;
        case 32:
          if (f.red.mask) {
            const uint8_t* s = src + 4 * x;
            uint32_t p =
                uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
            dst[0] = f.red.Value(p);
            dst[1] = f.green.Value(p);
            dst[2] = f.blue.Value(p);
          } else {
            dst[0] = src[4 * x + 2];
            dst[1] = src[4 * x + 1];
            dst[2] = src[4 * x];
          }
          dst[3] = 255;
          break;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<AviClip> ReadAviClip(std::string_view bytes) {
  if (bytes.size() < 12 || Le32(bytes, 0) != FourCC("RIFF") || Le32(bytes, 8) != FourCC("AVI ")) {
    return std::nullopt;
  }
  // The RIFF size counts from byte 8 and includes the four bytes of the "AVI " tag, hence at least
  // 4 here and 4 less for the body that starts at byte 12. Bytes after the RIFF chunk are not
  // looked at.
  uint64_t riff_size = Le32(bytes, 4);
  if (riff_size < 4 || riff_size > bytes.size() - 8) return std::nullopt;
  std::vector<Chunk> top;
  if (!SplitChunks(bytes.substr(12, size_t(riff_size) - 4), &top)) return std::nullopt;

  std::optional<std::string_view> hdrl, movi;
  for (const Chunk& c : top) {
    if (!hdrl) hdrl = ListBody(c, FourCC("hdrl"));
    if (!movi) movi = ListBody(c, FourCC("movi"));
  }
  if (!hdrl || !movi) return std::nullopt;

  std::vector<Chunk> header;
  if (!SplitChunks(*hdrl, &header)) return std::nullopt;
  std::optional<std::string_view> avih;
  std::optional<Format> format;
  int video_stream = -1;
  uint32_t scale = 0, rate = 0;
  int stream = 0;
  for (const Chunk& c : header) {
    if (c.id == FourCC("avih") && !avih) {
      if (c.data.size() < 56) return std::nullopt;
      avih = c.data;
      continue;
    }
    auto strl = ListBody(c, FourCC("strl"));
    if (!strl) continue;
    // Stream lists of every kind are counted, since the number is what frame chunks carry in their
    // ids. With audio first and video second, the video stream is 1. Only the first video stream
    // is used; later lists are passed over.
    int number = stream++;
    if (format) continue;
    std::vector<Chunk> parts;
    if (!SplitChunks(*strl, &parts)) return std::nullopt;
    const Chunk* strh = nullptr;
    const Chunk* strf = nullptr;
    for (const Chunk& p : parts) {
      if (p.id == FourCC("strh") && !strh) strh = &p;
      if (p.id == FourCC("strf") && !strf) strf = &p;
    }
    if (!strh || strh->data.size() < 48) return std::nullopt;
    if (Le32(strh->data, 0) != FourCC("vids")) continue;  // audio, text, ...
    if (!strf) return std::nullopt;
    format = ReadFormat(strf->data);
    if (!format) return std::nullopt;
    video_stream = number;
    scale = Le32(strh->data, 20);
    rate = Le32(strh->data, 24);
  }
  if (!avih || !format) return std::nullopt;

  std::vector<std::string_view> chunks;
  bool ok = true;
  CollectFrames(*movi, video_stream, &chunks, &ok);
  if (!ok || chunks.empty() || chunks.size() > kAviMaxFrames) return std::nullopt;
  const int64_t frame_bytes = int64_t{format->width} * format->height * 4;
  // Dividing the limit avoids a product that could overflow. At 640 x 480 a frame takes 1,228,800
  // bytes, so 218 frames fit. Empty chunks count too, because a repeated frame is stored as a full
  // copy.
  if (int64_t(chunks.size()) > kAviMaxDecodedBytes / frame_bytes) return std::nullopt;

  AviClip clip;
  clip.width = format->width;
  clip.height = format->height;
  // The main header's period wins; the stream's scale and rate serve only when it is zero. A scale
  // of 1001 with a rate of 30000 gives 33,366 us. The value stays 64-bit until it has been
  // clamped, so the cast to int cannot lose anything.
  int64_t period = Le32(*avih, 0);
  if (period == 0 && scale != 0 && rate != 0) period = int64_t{scale} * 1'000'000 / rate;
  if (period == 0) period = AviClip::kDefaultFramePeriodUs;
  clip.frame_period_us = int(std::clamp(period, kMinPeriodUs, kMaxPeriodUs));

  // Lives outside the loop because an RLE8 frame may skip pixels, which then keep their index from
  // the frame before. The first frame draws over index 0.
  std::vector<uint8_t> indices;
  if (format->rle8) indices.assign(size_t(format->width) * size_t(format->height), 0);
  for (std::string_view data : chunks) {
    // An empty chunk before the first picture has nothing to repeat and is left out. A clip made
    // only of such chunks ends with no frames and is refused after the loop.
    if (data.empty()) {
      // A dropped frame: the previous picture stays up for another period.
      if (!clip.frames.empty()) clip.frames.push_back(clip.frames.back());
      continue;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(frame_bytes));
    if (format->rle8) {
      if (!DecodeRle8(data, *format, &indices)) return std::nullopt;
      IndicesToRgba(indices, *format, &rgba);
    } else if (!DecodeUncompressed(data, *format, &rgba)) {
      return std::nullopt;
    }
    clip.frames.push_back(std::move(rgba));
  }
  if (clip.frames.empty()) return std::nullopt;
  return clip;
}

namespace {

void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char(v >> (8 * i)));
}
void Put16(std::string* s, uint16_t v) {
  s->push_back(char(v));
  s->push_back(char(v >> 8));
}

std::string MakeChunk(uint32_t id, const std::string& data) {
  std::string s;
  Put32(&s, id);
  // The stored size leaves out the pad byte, as SplitChunks expects: 5 bytes of data are written
  // as size 5 and take 14 bytes in all.
  Put32(&s, uint32_t(data.size()));
  s += data;
  if (data.size() & 1) s.push_back('\0');
  return s;
}

std::string MakeList(uint32_t type, const std::string& body) {
  std::string data;
  // The type tag is part of the list's data, so the chunk size covers it.
  Put32(&data, type);
  return MakeChunk(FourCC("LIST"), data + body);
}

// One bottom-up row of palette indices as RLE8 codes: runs of two or more
// equal indices as runs, other stretches as literal runs (three or more) or
// runs of one.
void EncodeRle8Row(const uint8_t* row, size_t w, std::string* out) {
  // The row 5 5 5 1 2 3 3 becomes 03 05, 01 01, 01 02, 02 03. Counts are single bytes, so a run or
  // a literal stretch ends at 255 and the next round goes on from there.
  size_t i = 0;
  while (i < w) {
    size_t run = 1;
    while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out->push_back(char(run));
      out->push_back(char(row[i]));
      i += run;
      continue;
    }
    // Collects indices up to the start of the next equal pair. The run test above has already
    // failed at i, so at least one index is taken and the loop moves on.
    size_t j = i;
    while (j < w && j - i < 255 && !(j + 1 < w && row[j] == row[j + 1])) ++j;
    size_t n = j - i;
    // After a zero byte the values 0, 1 and 2 are escapes, so one or two literals cannot be
    // written as a stretch and go out as runs of one.
    if (n < 3) {
      for (size_t k = i; k < j; ++k) {
        out->push_back(1);
        out->push_back(char(row[k]));
      }
    } else {
      out->push_back(0);
      out->push_back(char(n));
      out->append(reinterpret_cast<const char*>(row + i), n);
      if (n & 1) out->push_back(0);
    }
    i = j;
  }
}

}  // namespace

std::string WriteAviClip(const AviClip& clip, bool rle8) {
  if (clip.width <= 0 || clip.height <= 0 || clip.frames.empty()) return {};
  if (int64_t{clip.width} * clip.height > kAviMaxPixels) return {};
  const size_t w = size_t(clip.width), h = size_t(clip.height);
  for (const auto& f : clip.frames) {
    if (f.size() != w * h * 4) return {};
  }

  // A palette in the order colours first appear, unless there are too many.
  std::map<uint32_t, uint8_t> index_of;
  std::vector<uint32_t> palette;
  for (const auto& f : clip.frames) {
    // Counting stops at 257 entries. The 257th colour gets no index, as a byte cannot hold it; it
    // is added only to show that a palette will not do. Alpha plays no part in telling colours
    // apart.
    for (size_t p = 0; p < w * h && palette.size() <= 256; ++p) {
      uint32_t rgb = uint32_t(f[4 * p]) << 16 | uint32_t(f[4 * p + 1]) << 8 | f[4 * p + 2];
      if (index_of.count(rgb)) continue;
      if (palette.size() < 256) index_of[rgb] = uint8_t(palette.size());
      palette.push_back(rgb);
    }
  }
  const bool paletted = palette.size() <= 256;
  rle8 = rle8 && paletted;
  const int bits = paletted ? 8 : 24;
  const size_t stride = (w * bits + 31) / 32 * 4;
  const uint32_t frame_id = rle8 ? FourCC("00dc") : FourCC("00db");

  std::string movi, index;
  // Index offsets are measured from the "movi" tag, so the first chunk is at 4. If it holds 6
  // bytes of data, its 8-byte header brings the next one to 18.
  size_t offset = 4;  // from the 'movi' tag to each chunk
  size_t largest = 0;
  for (const auto& f : clip.frames) {
    std::string data;
    if (paletted) {
      std::vector<uint8_t> row(w);
      for (size_t y = 0; y < h; ++y) {
        // Rows are taken from the last to the first, because the positive height written in the
        // stream format says bottom-up.
        const uint8_t* src = f.data() + (h - 1 - y) * w * 4;
        for (size_t x = 0; x < w; ++x) {
          const uint8_t* p = src + 4 * x;
          row[x] = index_of[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
        if (rle8) {
          EncodeRle8Row(row.data(), w, &data);
          // The length is given explicitly, since a plain literal would end at its first zero
          // byte. The last row gets no end-of-line code; end-of-bitmap follows it instead.
          if (y + 1 < h) data += std::string("\0\0", 2);  // end of line
        } else {
          data.append(reinterpret_cast<const char*>(row.data()), w);
          data.append(stride - w, '\0');
        }
      }
      if (rle8) data += std::string("\0\1", 2);  // end of bitmap
    } else {
      for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = f.data() + (h - 1 - y) * w * 4;
        for (size_t x = 0; x < w; ++x) {
          data.push_back(char(src[4 * x + 2]));
          data.push_back(char(src[4 * x + 1]));
          data.push_back(char(src[4 * x]));
        }
        data.append(stride - w * 3, '\0');
      }
    }
    std::string chunk = MakeChunk(frame_id, data);
    Put32(&index, frame_id);
    // Each frame encodes all of its pixels and relies on no earlier one, so all are marked as key
    // frames.
    Put32(&index, kAviifKeyframe);
    Put32(&index, uint32_t(offset));
    Put32(&index, uint32_t(data.size()));
    // Advances by the whole chunk, header and pad byte included, whereas the index entry above
    // records the bare data size.
    offset += chunk.size();
    largest = std::max(largest, data.size());
    movi += chunk;
  }

  const uint32_t period = clip.frame_period_us > 0 ? uint32_t(clip.frame_period_us)
                                                   : uint32_t(AviClip::kDefaultFramePeriodUs);
  const auto frames = uint32_t(clip.frames.size());

  std::string avih;
  Put32(&avih, period);
  // The largest frame times the frames per second: 5,000 bytes at 100,000 us gives 50,000. The
  // period is at least 1 here, so the division is defined.
  Put32(&avih, uint32_t(uint64_t(largest) * 1'000'000 / period));  // max bytes per second
  Put32(&avih, 0);                                                 // padding granularity
  Put32(&avih, kAvifHasIndex);
  Put32(&avih, frames);
  Put32(&avih, 0);  // initial frames
  Put32(&avih, 1);  // streams
  Put32(&avih, uint32_t(largest));
  Put32(&avih, uint32_t(w));
  Put32(&avih, uint32_t(h));
  // Ten 4-byte fields and these 16 bytes make 56, the least ReadAviClip accepts for this header.
  avih.append(16, '\0');

  std::string strh;
  Put32(&strh, FourCC("vids"));
  Put32(&strh, 0);  // handler
  Put32(&strh, 0);  // flags
  Put16(&strh, 0);  // priority
  Put16(&strh, 0);  // language
  Put32(&strh, 0);  // initial frames
  // Scale and rate must stay at bytes 20 and 24, where the reader looks for them. A period of
  // 100,000 over 1,000,000 means 10 frames per second.
  Put32(&strh, period);
  Put32(&strh, 1'000'000);  // rate / scale = frames per second
  Put32(&strh, 0);          // start
  Put32(&strh, frames);
  Put32(&strh, uint32_t(largest));
  Put32(&strh, 0xFFFFFFFF);  // default quality
  Put32(&strh, 0);           // sample size varies
  Put16(&strh, 0);
  Put16(&strh, 0);
  Put16(&strh, uint16_t(w));
  Put16(&strh, uint16_t(h));

  std::string strf;
  Put32(&strf, 40);
  Put32(&strf, uint32_t(w));
  Put32(&strf, uint32_t(h));  // positive: bottom-up
  Put16(&strf, 1);
  Put16(&strf, uint16_t(bits));
  Put32(&strf, rle8 ? kBiRle8 : kBiRgb);
  Put32(&strf, rle8 ? uint32_t(largest) : uint32_t(stride * h));
  Put32(&strf, 0);
  Put32(&strf, 0);
  // The reader sizes the palette by this count, so it must equal the number of entries appended
  // below. Zero is written only for 24-bit frames, which have no palette.
  Put32(&strf, paletted ? uint32_t(palette.size()) : 0);
  Put32(&strf, 0);
  if (paletted) {
    for (uint32_t rgb : palette) Put32(&strf, rgb);  // stored as B, G, R, 0
  }

  std::string hdrl =
      MakeChunk(FourCC("avih"), avih) +
      MakeList(FourCC("strl"), MakeChunk(FourCC("strh"), strh) + MakeChunk(FourCC("strf"), strf));
  std::string body;
  Put32(&body, FourCC("AVI "));
  body += MakeList(FourCC("hdrl"), hdrl);
  body += MakeList(FourCC("movi"), movi);
  body += MakeChunk(FourCC("idx1"), index);
  return MakeChunk(FourCC("RIFF"), body);
}

}  // namespace platform
