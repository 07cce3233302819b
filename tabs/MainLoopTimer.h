// The session keeper's timer on the main loop: one GLib timeout at a time,
// gone with the timer.
#pragma once

#include <glibmm/main.h>

#include "tabs/core/SessionKeeper.h"

class CMainLoopTimer : public CSessionKeeper::Timer {
 public:
  ~CMainLoopTimer() override { Cancel(); }
  void Start(int ms, std::function<void()> fire) override {
    Cancel();
    fire_ = std::move(fire);
    source_ = Glib::signal_timeout().connect(
        [this] {
          // The call may start the next one; this source ends either way.
          source_ = {};
          auto fire = std::move(fire_);
          fire_ = nullptr;
          if (fire) fire();
          return false;
        },
        ms);
  }
  void Cancel() override {
    source_.disconnect();
    fire_ = nullptr;
  }
  bool pending() const override { return source_.connected(); }
  int64_t Now() const override { return g_get_monotonic_time() / 1000; }

 private:
  sigc::connection source_;
  std::function<void()> fire_;
};
