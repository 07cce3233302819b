#include "platform/Worker.h"

namespace platform {

Worker::Worker() { ended_.connect(sigc::mem_fun(*this, &Worker::OnEnded)); }

Worker::~Worker() {
  if (thread_.joinable()) {
    Cancel();
    thread_.join();
  }
}

void Worker::Start(Job job, std::function<void()> done) {
  if (thread_.joinable()) thread_.join();  // a job whose end is still on its way
  control_.cancelled_ = false;
  control_.progress_ = 0;
  done_ = std::move(done);
  running_ = true;
  thread_ = std::thread([this, job = std::move(job)] {
    job(control_);
    ended_.emit();
  });
}

void Worker::OnEnded() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  if (auto done = std::exchange(done_, {})) done();
}

}  // namespace platform
