// Makes sure one instance of the program runs per store, and lets a later
// start hand its addresses to it.
//
// The running instance holds a lock file beside the store for its whole
// life; the kernel releases it when the process ends in any way, so a
// crashed instance never blocks the next start. Because the lock belongs to
// the store and not to a runtime folder, two starts on one store always meet,
// whatever their XDG_RUNTIME_DIR says.
//
// Once its main window exists, the instance answers on a Unix socket in its
// own runtime folder (mode 0700) and writes that socket's path into the lock
// file, where a later start finds it. A later start sends one request that
// carries all its addresses; the answer comes only after they have been
// handled, so the sender waits as for a synchronous window message. Both ends
// check that the peer runs as the same user, and the request's length is
// bounded before anything is read into memory.
//
// Wire format of a request: 'H', a 32-bit big-endian payload length, then the
// payload: each address followed by a zero byte. The answer is one byte 'K'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class SingleInstance {
 public:
  // The most a request may carry: the addresses and their zero bytes.
  static constexpr size_t kMaxPayload = 4u << 20;
  // At most this many later starts are served at a time; more are dropped
  // and try again.
  static constexpr size_t kMaxClients = 32;

  enum class Status {
    Primary,    // this process is the running instance
    Secondary,  // another process is
    Refused,    // the lock cannot be used (see error())
  };
  enum class SendResult {
    Answered,     // the running instance handled the request
    NoInstance,   // no instance holds the lock any more
    TimedOut,     // an instance runs but did not answer in time
    Unreachable,  // an instance runs but takes no requests (no usable socket)
    TooLarge,     // the addresses do not fit in one request; nothing was sent
  };

  // `lock_path`: the lock file (beside the store); `runtime_folder`: where
  // this instance makes its socket if it becomes the running one.
  SingleInstance(std::string lock_path, std::string runtime_folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Creates the lock file's folder (mode 0700) when missing and tries to take
  // the lock. Needs neither the toolkit nor the store.
  Status Acquire();
  const std::string& error() const { return error_; }

  // For the running instance: makes the socket (creating the runtime folder
  // 0700, refusing one another user owns), publishes its path in the lock
  // file and answers requests from the default main context. `handler` runs
  // on the main loop with the addresses in the order given; the answer is
  // sent when it returns. Returns false, with error() set, when no socket
  // can be had; later starts are then told at once that the instance cannot
  // be reached.
  using Handler = std::function<void(const std::vector<std::string>& addresses)>;
  bool Listen(Handler handler);

  // For a later start: sends the addresses (possibly none) in one request
  // and waits for the answer. The running instance may not be listening yet
  // (it starts to once its window exists), so the connection is retried
  // until `timeout_ms` has passed.
  SendResult Send(const std::vector<std::string>& addresses, int timeout_ms);

  // The bytes of a request carrying `addresses`.
  static std::string EncodeRequest(const std::vector<std::string>& addresses);
  // The addresses of a complete payload; false when it is not one (an
  // address not ended by its zero byte).
  static bool DecodePayload(const std::string& payload, std::vector<std::string>* addresses);

 private:
  bool PrepareRuntimeFolder();
  bool Publish(const std::string& text);
  // What the lock file says: the socket path, "" while the instance has not
  // published one yet. `reachable` is false when it said it has none.
  std::string PublishedSocket(bool* reachable) const;
  bool InstanceRunning() const;
  static int OnListenReady(int fd, unsigned condition, void* self);
  static int OnClientReady(int fd, unsigned condition, void* self);
  // Reads what has arrived; true once the request is complete or broken.
  bool ReadRequest(int fd);
  void CloseClient(int fd);

  std::string lock_path_;
  std::string runtime_folder_;
  std::string socket_path_;
  std::string error_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned listen_source_ = 0;
  Handler handler_;
  struct Client {
    unsigned source = 0;
    unsigned timeout = 0;
    std::string received;  // header and payload so far
    bool broken = false;
  };
  std::map<int, Client> clients_;
};

}  // namespace platform
