#include "platform/Worker.h"

#include <utility>

namespace platform {

Worker::Worker() { ended_.connect(sigc::mem_fun(*this, &Worker::OnEnded)); }

Worker::~Worker() {
  if (thread_.joinable()) {
    Cancel();
    thread_.join();
  }
}

void Worker::Start(Job job, std::function<void()> done) {
  if (thread_.joinable()) thread_.join();  // the last job's thread, long ended
  control_.cancelled_ = false;
  control_.progress_ = 0;
  done_ = std::move(done);
  thread_ = std::thread([this, job = std::move(job)]() mutable {
    job(control_);
    job = nullptr;  // what it holds goes on this thread
    ended_.emit();
  });
}

void Worker::OnEnded() {
  // The thread has nothing left to do but end; it is joined later, since
  // a thread that freed much memory can take tens of milliseconds to end.
  if (auto done = std::exchange(done_, {})) done();
}

}  // namespace platform
