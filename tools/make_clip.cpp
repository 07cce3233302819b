// Writes res/bb.avi, the busy animation of the close bar: eight dots on a
// ring, one bright and a fading tail behind it, turning one step a frame.
//
//   make_clip OUT.avi
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "platform/AviClip.h"

namespace {

constexpr int kSize = 16;
constexpr int kDots = 8;
constexpr double kRing = 5.5;  // centre of the clip to centre of a dot
constexpr double kDotRadius = 1.8;
constexpr int kPeriodUs = 100'000;  // a turn takes 0.8 s

struct Rgb {
  uint8_t r, g, b;
};
// The window background of the desktop's default theme, so the clip shows no
// square of its own there.
constexpr Rgb kBackground{246, 245, 244};
// The head, then its tail, then the resting dots.
constexpr Rgb kShades[] = {{20, 80, 180}, {70, 120, 200}, {130, 160, 210}, {200, 205, 215}};

platform::AviClip MakeClip() {
  platform::AviClip clip;
  clip.width = clip.height = kSize;
  clip.frame_period_us = kPeriodUs;
  const double centre = (kSize - 1) / 2.0;
  for (int frame = 0; frame < kDots; ++frame) {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        Rgb c = kBackground;
        for (int dot = 0; dot < kDots; ++dot) {
          // Dot 0 at the top, the rest clockwise.
          double angle = 2 * std::numbers::pi * dot / kDots;
          double dx = x - (centre + kRing * std::sin(angle));
          double dy = y - (centre - kRing * std::cos(angle));
          if (dx * dx + dy * dy > kDotRadius * kDotRadius) continue;
          int behind = (frame - dot + kDots) % kDots;
          c = kShades[behind < 3 ? behind : 3];
        }
        uint8_t* p = &rgba[(y * kSize + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
      }
    }
    clip.frames.push_back(std::move(rgba));
  }
  return clip;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.avi\n", argv[0]);
    return 2;
  }
  std::string bytes = platform::WriteAviClip(MakeClip(), /*rle8=*/true);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (bytes.empty() || !out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
