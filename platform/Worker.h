// One job on a thread of its own, for work that would hold up the window
// (reading a large file, a long store write): the window's thread starts it,
// may cancel it, reads how far it is, and hears of its end on its own main
// loop. The job must not touch the toolkit or the window thread's store
// connection.
#pragma once

#include <glibmm/dispatcher.h>

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class Worker {
 public:
  // What the job sees of the window's thread.
  class Control {
   public:
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void SetProgress(double fraction) { progress_.store(fraction, std::memory_order_relaxed); }

   private:
    friend class Worker;
    std::atomic<bool> cancelled_{false};
    std::atomic<double> progress_{0};
  };
  using Job = std::function<void(Control&)>;

  // Made on the window's thread, whose main loop then hears of the ends.
  Worker();
  // Cancels a job that still runs and waits for it to end.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs `job` on a new thread; `done` is called on the window's thread
  // once it has ended, whether it finished or saw the cancel. One job at a
  // time.
  void Start(Job job, std::function<void()> done);
  // Asks the job to stop; it ends at its next look at cancelled().
  void Cancel() { control_.cancelled_.store(true, std::memory_order_relaxed); }
  double progress() const { return control_.progress_.load(std::memory_order_relaxed); }

 private:
  void OnEnded();

  Glib::Dispatcher ended_;
  Control control_;
  std::thread thread_;
  std::function<void()> done_;
};

}  // namespace platform
