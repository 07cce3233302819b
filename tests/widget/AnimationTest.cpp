#include "platform/Animation.h"

#include <fstream>

#include "platform/AviClip.h"
#include "platform/Paths.h"
#include "tests/widget/WidgetTest.h"

namespace {

using namespace std::string_literals;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The colour of frame i of the clips below, as 0xRRGGBB.
uint32_t FrameColour(int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 0x80; }

// A clip of `frames` flat frames, each in its own colour.
std::string MakeClip(const std::string& path, int frames, int period_ms, int size = 4) {
  platform::AviClip clip;
  clip.width = clip.height = size;
  clip.frame_period_us = period_ms * 1000;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> rgba;
    for (int p = 0; p < size * size; ++p) {
      uint32_t c = FrameColour(i);
      rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
    }
    clip.frames.push_back(rgba);
  }
  WriteFile(path, platform::WriteAviClip(clip, true));
  return path;
}

std::string ShippedClip() { return platform::FindDataFile(".", "bb.avi"); }

// What the widget paints once the main loop has laid it out, as 0xAARRGGBB
// per pixel, top row first.
class Snapshot {
 public:
  explicit Snapshot(Gtk::Widget& w)
      // A new clip asks for a new size; let the layout that follows finish.
      : surface_((test::Pump(100),
                  Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w.get_allocated_width(),
                                              w.get_allocated_height()))) {
    gtk_widget_draw(w.gobj(), Cairo::Context::create(surface_)->cobj());
    surface_->flush();
  }
  uint32_t At(int x, int y) const {
    return *reinterpret_cast<const uint32_t*>(surface_->get_data() + y * surface_->get_stride() +
                                              x * 4);
  }

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

// An animation in a window of its own, 40x40.
struct Shown {
  Gtk::Window window;
  platform::Animation animation;
  Shown() {
    window.set_default_size(40, 40);
    window.add(animation);
    window.show_all();
    EXPECT_TRUE(test::PumpUntil([&] { return animation.get_allocated_width() == 40; }));
  }
};

TEST(AnimationTest, FilesThatAreNotClipsLeaveItEmpty) {
  test::TempDir dir;
  std::string good;
  {
    std::ifstream in(ShippedClip(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 100u);
  WriteFile(dir.path() + "/truncated.avi", good.substr(0, good.size() / 2));
  WriteFile(dir.path() + "/picture.avi", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10"s);
  WriteFile(dir.path() + "/empty.avi", "");
  const std::string bad[] = {dir.path() + "/missing.avi", dir.path() + "/truncated.avi",
                             dir.path() + "/picture.avi", dir.path() + "/empty.avi", dir.path()};

  Shown shown;
  platform::Animation& a = shown.animation;
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    // A good clip playing before, so nothing of it may be left.
    ASSERT_TRUE(a.Open(ShippedClip()));
    a.Play();
    test::Pump(30);
    EXPECT_FALSE(a.Open(path));
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(a.playing());
    EXPECT_EQ(a.running_timers(), 0);
    int w = -1, h = -1, natural = -1;
    a.get_preferred_width(w, natural);
    a.get_preferred_height(h, natural);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Playing an empty animation starts nothing and paints nothing.
    a.Play();
    EXPECT_FALSE(a.playing());
    EXPECT_EQ(a.running_timers(), 0);
    test::Pump(50);
    EXPECT_EQ(a.current_frame(), 0);
    Snapshot painted(a);
    EXPECT_EQ(painted.At(20, 20), 0u);
    a.Stop();
    EXPECT_EQ(a.current_frame(), 0);
  }
}

TEST(AnimationTest, PlaysTheShippedClipInALoop) {
  Shown shown;
  platform::Animation& a = shown.animation;
  ASSERT_TRUE(a.Open(ShippedClip())) << ShippedClip();
  EXPECT_FALSE(a.playing());
  int w = 0, h = 0, natural = 0;
  a.get_preferred_width(w, natural);
  a.get_preferred_height(h, natural);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  const int last = a.frame_count() - 1;
  ASSERT_GE(last, 7);

  a.Play();
  EXPECT_TRUE(a.playing());
  EXPECT_TRUE(test::PumpUntil([&] { return a.current_frame() == last; }));
  EXPECT_TRUE(test::PumpUntil([&] { return a.current_frame() == 0; }));  // and round again
  EXPECT_TRUE(test::PumpUntil([&] { return a.current_frame() == 1; }));
}

TEST(AnimationTest, PlayingTwiceRunsOneTimer) {
  test::TempDir dir;
  Shown shown;
  platform::Animation& a = shown.animation;
  ASSERT_TRUE(a.Open(MakeClip(dir.path() + "/long.avi", 200, 20)));
  EXPECT_EQ(a.frame_period_ms(), 20);
  a.Play();
  a.Play();
  EXPECT_EQ(a.running_timers(), 1);
  // 400 ms at 20 ms a frame is 20 frames; a second timer would make it 40.
  test::Pump(400);
  EXPECT_GE(a.current_frame(), 1);
  EXPECT_LE(a.current_frame(), 30);
  a.Stop();
  a.Play();
  a.Play();
  EXPECT_EQ(a.running_timers(), 1);
}

TEST(AnimationTest, PaintsTheCurrentFrameCentredAndStopGoesBackToTheFirst) {
  test::TempDir dir;
  Shown shown;
  platform::Animation& a = shown.animation;
  ASSERT_TRUE(a.Open(MakeClip(dir.path() + "/colours.avi", 10, 20)));
  auto opaque = [](int frame) { return 0xFF000000 | FrameColour(frame); };
  {
    // The 4x4 frame in the middle of 40x40: pixels 18 to 21.
    Snapshot painted(a);
    EXPECT_EQ(painted.At(18, 18), opaque(0));
    EXPECT_EQ(painted.At(21, 21), opaque(0));
    EXPECT_EQ(painted.At(17, 18), 0u);
    EXPECT_EQ(painted.At(22, 21), 0u);
    EXPECT_EQ(painted.At(0, 0), 0u);
  }

  a.Play();
  ASSERT_TRUE(test::PumpUntil([&] { return a.current_frame() >= 2; }));
  {
    Snapshot painted(a);
    EXPECT_EQ(painted.At(20, 20), opaque(a.current_frame()));
  }

  a.Stop();
  EXPECT_FALSE(a.playing());
  EXPECT_EQ(a.running_timers(), 0);
  EXPECT_EQ(a.current_frame(), 0);
  test::Pump(100);
  EXPECT_EQ(a.current_frame(), 0);
  Snapshot painted(a);
  EXPECT_EQ(painted.At(20, 20), opaque(0));
}

}  // namespace
