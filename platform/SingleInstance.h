// Makes sure one instance of the program runs per user, and lets a later
// start talk to it.
//
// The running instance holds a lock file for its whole life; the kernel
// releases it when the process ends in any way, so a crashed instance never
// blocks the next start. Once its main window exists, the instance answers
// requests on a Unix socket beside the lock: "open the hand-off address" and
// "flash". A request is answered only after it has been handled, so the
// sender waits as for a synchronous window message. Both ends check that the
// peer runs as the same user.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace platform {

class SingleInstance {
 public:
  enum class Request : char { OpenHandOff = 'O', Flash = 'F' };
  enum class Status {
    Primary,    // this process is the running instance
    Secondary,  // another process is
    Refused,    // the folder cannot be used safely (see error())
  };
  enum class SendResult {
    Answered,    // the running instance handled the request
    NoInstance,  // no instance holds the lock any more
    TimedOut,    // an instance runs but did not answer in time
  };

  explicit SingleInstance(std::string folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Creates the folder (mode 0700) when missing, refuses one that another
  // user owns, and tries to take the instance lock.
  Status Acquire();
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }

  // For the running instance: answers requests from the default main
  // context. `handler` runs on the main loop; the answer is sent when it
  // returns. Returns false when the socket cannot be set up.
  using Handler = std::function<void(Request)>;
  bool Listen(Handler handler);

  // For a later start: sends a request and waits for the answer. The running
  // instance may not be listening yet (it starts to once its window exists),
  // so the connection is retried until `timeout_ms` has passed.
  SendResult Send(Request request, int timeout_ms);

  // Held by a later start from before it writes the hand-off address until
  // the running instance has answered, so that several starts at once hand
  // over one address after the other.
  class HandOffLock {
   public:
    explicit HandOffLock(const SingleInstance& instance);
    ~HandOffLock();
    HandOffLock(const HandOffLock&) = delete;
    HandOffLock& operator=(const HandOffLock&) = delete;
    bool held() const { return fd_ >= 0; }

   private:
    int fd_ = -1;
  };

 private:
  bool PrepareFolder();
  bool InstanceRunning() const;
  static int OnListenReady(int fd, unsigned condition, void* self);
  static int OnClientReady(int fd, unsigned condition, void* self);
  void CloseClient(int fd);

  std::string folder_;
  std::string error_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned listen_source_ = 0;
  Handler handler_;
  struct Client {
    unsigned source = 0;
    unsigned timeout = 0;
  };
  std::map<int, Client> clients_;
};

}  // namespace platform
