// The animation control: plays a silent AVI clip (see AviClip.h) in a loop,
// each frame centred in the widget's area.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace platform {

class Animation : public Gtk::DrawingArea {
 public:
  Animation();
  ~Animation() override;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Loads the clip in `path`, stopping what was playing. On any failure the
  // animation is left empty and false is returned.
  bool Open(const std::string& path);
  // Starts looping from the current frame at the clip's frame rate. Does
  // nothing when empty or already playing.
  void Play();
  // Stops and goes back to the first frame.
  void Stop();

  bool playing() const { return playing_; }
  int current_frame() const { return current_; }
  int frame_count() const { return int(frames_.size()); }
  bool empty() const { return frames_.empty(); }
  int frame_period_ms() const { return period_ms_; }
  // Frame timers alive on the main loop: 1 while playing, else 0.
  int running_timers() const { return live_timers_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  static gboolean OnTimer(gpointer self);
  static void OnTimerGone(gpointer self);
  void RemoveTimer();
  void Clear();

  std::vector<Glib::RefPtr<Gdk::Pixbuf>> frames_;
  int width_ = 0;
  int height_ = 0;
  int period_ms_ = 0;
  int current_ = 0;
  bool playing_ = false;
  guint timer_ = 0;
  int live_timers_ = 0;
};

}  // namespace platform
