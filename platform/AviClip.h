// Silent AVI clips as the animation control plays them: a RIFF 'AVI ' file
// with one video stream of uncompressed DIB frames (8-bit palettized, 16, 24
// or 32 bits) or RLE8 frames. Audio and other streams are skipped.
//
// Everything here works on bytes in memory and never trusts them: any file
// that is not such a clip gives nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One decoded picture: width * height RGBA pixels, rows top-down.
struct AviFrame {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

struct AviClip {
  // Used when the file gives no frame rate at all.
  static constexpr int kDefaultFramePeriodUs = 100'000;

  int width = 0;
  int height = 0;
  // Microseconds each frame stays on screen; as read, always in [1 ms, 10 s].
  int frame_period_us = kDefaultFramePeriodUs;
  // Each width * height * 4 bytes of RGBA, rows top-down, alpha 255.
  std::vector<std::vector<uint8_t>> frames;

  AviFrame Frame(size_t index) const { return {frames.at(index), width, height}; }
};

// Limits on what a clip may make the reader allocate.
constexpr int64_t kAviMaxPixels = int64_t{1} << 24;  // per frame
constexpr size_t kAviMaxFrames = 10'000;
constexpr int64_t kAviMaxDecodedBytes = int64_t{256} << 20;  // all frames together

// Decodes a whole clip, or nullopt when the bytes are not a clip this reader
// plays: truncated, a chunk running past its container, no video stream, no
// frames, an unsupported depth or compression, bad RLE data, or sizes beyond
// the limits above. A zero-length frame chunk repeats the previous frame; an
// RLE8 frame draws over the one before it, so delta frames work.
std::optional<AviClip> ReadAviClip(std::string_view bytes);

// Writes a clip that ReadAviClip reads back to the same pixels (alpha is not
// stored; it reads back as 255). Clips of at most 256 colours are written
// 8-bit palettized, RLE8-compressed when `rle8` is set; others are written as
// uncompressed 24-bit frames whatever `rle8` says. Frames are stored bottom-up
// with an 'idx1' index. Returns an empty string for a clip without frames or
// with a frame of the wrong size.
std::string WriteAviClip(const AviClip& clip, bool rle8);

}  // namespace platform
