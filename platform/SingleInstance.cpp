#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

constexpr int kClientTimeoutMs = 5000;
constexpr char kAnswer = 'K';

std::string Join(const std::string& folder, const char* name) { return folder + "/" + name; }

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The peer of a connected Unix socket runs as the same user.
bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
  while (!clients_.empty()) CloseClient(clients_.begin()->first);
  if (listen_source_) g_source_remove(listen_source_);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(Join(folder_, "socket").c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool SingleInstance::PrepareFolder() {
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    error_ = "cannot create " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st{};
  if (::lstat(folder_.c_str(), &st) != 0) {
    error_ = "cannot inspect " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error_ = folder_ + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    error_ = folder_ + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder_.c_str(), 0700) != 0) {
    error_ = "cannot make " + folder_ + " private";
    return false;
  }
  return true;
}

SingleInstance::Status SingleInstance::Acquire() {
  if (lock_fd_ >= 0) return Status::Primary;
  if (!PrepareFolder()) return Status::Refused;
  // Close-on-exec keeps child processes from inheriting, and so keeping,
  // the lock after this process has ended.
  int fd = ::open(Join(folder_, "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
  if (fd < 0) {
    error_ = std::string("cannot open the instance lock: ") + std::strerror(errno);
    return Status::Refused;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (errno == EWOULDBLOCK) return Status::Secondary;
    error_ = std::string("cannot lock the instance lock: ") + std::strerror(errno);
    return Status::Refused;
  }
  lock_fd_ = fd;
  return Status::Primary;
}

bool SingleInstance::InstanceRunning() const {
  int fd = ::open(Join(folder_, "instance.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock is granted only while nobody holds the exclusive one.
  bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return running;
}

bool SingleInstance::Listen(Handler handler) {
  if (lock_fd_ < 0 || listen_fd_ >= 0) return false;
  std::string path = Join(folder_, "socket");
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) {
    error_ = "socket path too long: " + path;
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket left by an instance that crashed: this process holds the lock,
  // so nobody else can be answering on it.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    error_ = std::string("cannot listen: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  listen_fd_ = fd;
  handler_ = std::move(handler);
  listen_source_ =
      g_unix_fd_add(fd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&OnListenReady), this);
  return true;
}

int SingleInstance::OnListenReady(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  while (true) {
    int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) break;
    if (!SameUser(client)) {
      ::close(client);
      continue;
    }
    Client c;
    c.source = g_unix_fd_add(client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                             reinterpret_cast<GUnixFDSourceFunc>(&OnClientReady), self);
    // A peer that connects and says nothing is dropped after a while.
    struct Expiry {
      SingleInstance* self;
      int fd;
    };
    auto* expiry = new Expiry{self, client};
    c.timeout = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kClientTimeoutMs,
        [](gpointer p) -> gboolean {
          auto* e = static_cast<Expiry*>(p);
          auto it = e->self->clients_.find(e->fd);
          if (it != e->self->clients_.end()) {
            it->second.timeout = 0;  // this source ends by returning FALSE
            e->self->CloseClient(e->fd);
          }
          return G_SOURCE_REMOVE;
        },
        expiry, [](gpointer p) { delete static_cast<Expiry*>(p); });
    self->clients_[client] = c;
  }
  return G_SOURCE_CONTINUE;
}

int SingleInstance::OnClientReady(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  char byte = 0;
  ssize_t n = ::read(fd, &byte, 1);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
  // The source is removed by returning FALSE; forget it before closing.
  self->clients_[fd].source = 0;
  if (n == 1 && (byte == static_cast<char>(Request::OpenHandOff) ||
                 byte == static_cast<char>(Request::Flash))) {
    if (self->handler_) self->handler_(static_cast<Request>(byte));
    // The peer is blocked waiting for this one byte.
    ssize_t written;
    do {
      written = ::send(fd, &kAnswer, 1, MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
  }
  self->CloseClient(fd);
  return G_SOURCE_REMOVE;
}

void SingleInstance::CloseClient(int fd) {
  auto it = clients_.find(fd);
  if (it == clients_.end()) return;
  if (it->second.source) g_source_remove(it->second.source);
  if (it->second.timeout) g_source_remove(it->second.timeout);
  clients_.erase(it);
  ::close(fd);
}

SingleInstance::SendResult SingleInstance::Send(Request request, int timeout_ms) {
  std::string path = Join(folder_, "socket");
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return SendResult::TimedOut;
  const int64_t deadline = NowMs() + timeout_ms;
  while (true) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::TimedOut;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      if (!SameUser(fd)) {
        ::close(fd);
        return SendResult::TimedOut;
      }
      char byte = static_cast<char>(request);
      char answer = 0;
      bool answered = false;
      if (::send(fd, &byte, 1, MSG_NOSIGNAL) == 1) {
        pollfd p{fd, POLLIN, 0};
        int left;
        while ((left = static_cast<int>(deadline - NowMs())) > 0) {
          int r = ::poll(&p, 1, left);
          if (r < 0 && errno == EINTR) continue;
          if (r == 1) answered = ::read(fd, &answer, 1) == 1 && answer == kAnswer;
          break;
        }
      }
      ::close(fd);
      if (answered) return SendResult::Answered;
      return InstanceRunning() ? SendResult::TimedOut : SendResult::NoInstance;
    }
    ::close(fd);
    // Not listening yet: the running instance may still be building its
    // window, or it may have ended.
    if (!InstanceRunning()) return SendResult::NoInstance;
    if (NowMs() >= deadline) return SendResult::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SingleInstance::HandOffLock::HandOffLock(const SingleInstance& instance) {
  fd_ = ::open(Join(instance.folder_, "handoff.lock").c_str(),
               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

SingleInstance::HandOffLock::~HandOffLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
