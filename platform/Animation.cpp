/*
 * Decodes a clip into one pixbuf per frame and steps through them with a main-loop timer. Open
 * fills the frames and the period, Play starts the timer, a tick advances the frame number and
 * asks for a redraw, and on_draw paints whichever frame is current. Clear has to stop the timer
 * before it empties the frames, because the tick takes the number modulo the frame count.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/AviClip.h"

namespace platform {
namespace {

// Larger files are not clips worth reading into memory.
constexpr std::streamoff kMaxFileBytes = std::streamoff{256} << 20;

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) return false;
  out->resize(size_t(size));
  in.seekg(0);
  return bool(in.read(out->data(), size));
}

}  // namespace

Animation::Animation() = default;

// The timer holds a bare pointer to this object, so it must go before the object does; its destroy
// notification still writes live_timers_.
Animation::~Animation() { RemoveTimer(); }

bool Animation::Open(const std::string& path) {
  Clear();
  std::string bytes;
  if (!ReadFile(path, &bytes)) return false;
  std::optional<AviClip> clip = ReadAviClip(bytes);
  if (!clip) return false;

  for (const auto& rgba : clip->frames) {
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, clip->width, clip->height);
    if (!pixbuf) {
      Clear();
      return false;
    }
    // A pixbuf may pad its rows, so each row is copied to its own rowstride offset instead of the
    // frame going over in one block.
    const size_t row_bytes = size_t(clip->width) * 4;
    for (int y = 0; y < clip->height; ++y) {
      std::memcpy(pixbuf->get_pixels() + size_t(y) * size_t(pixbuf->get_rowstride()),
                  rgba.data() + size_t(y) * row_bytes, row_bytes);
    }
    frames_.push_back(std::move(pixbuf));
  }
  width_ = clip->width;
  height_ = clip->height;
  // Rounds to the nearest millisecond: 33,333 us gives 33 and 66,667 us gives 67.
  period_ms_ = std::max(1, (clip->frame_period_us + 500) / 1000);
  queue_resize();
  queue_draw();
  return true;
}

void Animation::Play() {
  if (empty() || playing_) return;
  playing_ = true;
  ++live_timers_;
  timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, guint(period_ms_), &Animation::OnTimer, this,
                              &Animation::OnTimerGone);
}

void Animation::Stop() {
  RemoveTimer();
  playing_ = false;
  current_ = 0;
  queue_draw();
}

gboolean Animation::OnTimer(gpointer self) {
  auto* a = static_cast<Animation*>(self);
  a->current_ = (a->current_ + 1) % a->frame_count();
  a->queue_draw();
  return G_SOURCE_CONTINUE;
}

// Runs when the main loop drops the timer, whoever removed it.
void Animation::OnTimerGone(gpointer self) { --static_cast<Animation*>(self)->live_timers_; }

void Animation::RemoveTimer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

void Animation::Clear() {
  Stop();
  frames_.clear();
  width_ = height_ = period_ms_ = 0;
  queue_resize();
}

bool Animation::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (empty()) return false;
  const auto& frame = frames_[size_t(current_)];
  // In an area smaller than the clip the offset turns negative and both sides are cut: 30 pixels
  // for a 40-pixel frame gives -5.
  const int x = (get_allocated_width() - width_) / 2;
  const int y = (get_allocated_height() - height_) / 2;
  Gdk::Cairo::set_source_pixbuf(cr, frame, x, y);
  cr->rectangle(x, y, width_, height_);
  cr->fill();
  return true;
}

void Animation::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = width_;
}

void Animation::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = height_;
}

}  // namespace platform
