#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/I18n.h"

namespace platform {
namespace {

constexpr int kClientTimeoutMs = 5000;
constexpr char kRequest = 'H';
constexpr char kAnswer = 'K';
constexpr size_t kHeader = 5;  // kRequest and the payload length
// What the lock file holds when the instance has no socket.
constexpr const char* kNoSocket = "-";
constexpr size_t kMaxLockText = 4096;

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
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

// A regular file of this user, as an open descriptor shows it.
bool OwnRegularFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void SetSendTimeout(int fd, int ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

SingleInstance::SingleInstance(std::string lock_path, std::string runtime_folder)
    : lock_path_(std::move(lock_path)), runtime_folder_(std::move(runtime_folder)) {}

SingleInstance::~SingleInstance() {
  while (!clients_.empty()) CloseClient(clients_.begin()->first);
  if (listen_source_) g_source_remove(listen_source_);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// ---- The lock ----

SingleInstance::Status SingleInstance::Acquire() {
  if (lock_fd_ >= 0) return Status::Primary;
  std::string folder = Folder(lock_path_);
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    error_ = Compose(_("无法创建 %1：%2"), {folder, std::strerror(errno)});
    return Status::Refused;
  }
  // Close-on-exec keeps child processes from inheriting, and so keeping,
  // the lock after this process has ended.
  int fd = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    error_ = Compose(_("无法打开实例锁 %1：%2"), {lock_path_, std::strerror(errno)});
    return Status::Refused;
  }
  if (!OwnRegularFile(fd)) {
    ::close(fd);
    error_ = Compose(_("%1 不是本用户的文件"), {lock_path_});
    return Status::Refused;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Status::Secondary;
    error_ = Compose(_("无法锁定 %1：%2"), {lock_path_, std::strerror(e)});
    return Status::Refused;
  }
  lock_fd_ = fd;
  // What a crashed instance published is no longer true.
  Publish("");
  return Status::Primary;
}

bool SingleInstance::InstanceRunning() const {
  int fd = ::open(lock_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  // A shared lock is granted only while nobody holds the exclusive one.
  bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return running;
}

bool SingleInstance::Publish(const std::string& text) {
  if (lock_fd_ < 0 || ::ftruncate(lock_fd_, 0) != 0) return false;
  if (text.empty()) return true;
  // A reader takes the text only with its line end, so a half-written
  // text reads as "not yet".
  std::string line = text + "\n";
  return ::pwrite(lock_fd_, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
}

std::string SingleInstance::PublishedSocket(bool* reachable) const {
  *reachable = true;
  int fd = ::open(lock_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return "";
  std::string text;
  if (OwnRegularFile(fd)) {
    char buffer[kMaxLockText + 1];
    ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n > 0 && static_cast<size_t>(n) <= kMaxLockText)
      text.assign(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (text.empty() || text.back() != '\n') return "";
  text.pop_back();
  if (text == kNoSocket) {
    *reachable = false;
    return "";
  }
  return text;
}

// ---- The running instance's socket ----

bool SingleInstance::PrepareRuntimeFolder() {
  const std::string& folder = runtime_folder_;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    error_ = Compose(_("无法创建 %1：%2"), {folder, std::strerror(errno)});
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    error_ = Compose(_("无法查看 %1：%2"), {folder, std::strerror(errno)});
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error_ = Compose(_("%1 不是文件夹"), {folder});
    return false;
  }
  if (st.st_uid != getuid()) {
    error_ = Compose(_("%1 属于另一个用户"), {folder});
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    error_ = Compose(_("无法把 %1 设为只有本用户可用"), {folder});
    return false;
  }
  return true;
}

bool SingleInstance::Listen(Handler handler) {
  if (lock_fd_ < 0 || listen_fd_ >= 0) return false;
  auto refuse = [this] {
    Publish(kNoSocket);
    return false;
  };
  if (!PrepareRuntimeFolder()) return refuse();
  // Named after the store, so instances of other stores sharing the runtime
  // folder keep their own sockets, and the next instance of this store
  // replaces a crashed one's.
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, lock_path_.c_str(), -1);
  socket_path_ = runtime_folder_ + "/instance-" + std::string(digest).substr(0, 16) + ".socket";
  g_free(digest);
  sockaddr_un addr;
  if (!FillAddress(socket_path_, &addr)) {
    error_ = Compose(_("套接字路径太长：%1"), {socket_path_});
    return refuse();
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = Compose(_("无法创建套接字：%1"), {std::strerror(errno)});
    return refuse();
  }
  // A socket left by a crashed instance of this store: this process holds
  // the store's lock, so nobody else can be answering on it.
  ::unlink(socket_path_.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    error_ = Compose(_("无法在 %1 上接收连接：%2"), {socket_path_, std::strerror(errno)});
    ::close(fd);
    return refuse();
  }
  listen_fd_ = fd;
  handler_ = std::move(handler);
  listen_source_ =
      g_unix_fd_add(fd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&OnListenReady), this);
  if (!Publish(socket_path_)) {
    error_ = Compose(_("无法写入 %1"), {lock_path_});
    return false;
  }
  return true;
}

int SingleInstance::OnListenReady(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  while (self->clients_.size() < kMaxClients) {
    int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) break;
    if (!SameUser(client)) {
      ::close(client);
      continue;
    }
    Client c;
    c.source = g_unix_fd_add(client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                             reinterpret_cast<GUnixFDSourceFunc>(&OnClientReady), self);
    // A peer that connects and does not finish its request is dropped.
    struct Expiry {
      SingleInstance* self;
      int fd;
    };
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
        new Expiry{self, client}, [](gpointer p) { delete static_cast<Expiry*>(p); });
    self->clients_[client] = std::move(c);
  }
  if (self->clients_.size() < kMaxClients) return G_SOURCE_CONTINUE;
  // Full: the rest wait in the backlog until a client is done.
  self->listen_source_ = 0;
  return G_SOURCE_REMOVE;
}

bool SingleInstance::ReadRequest(int fd) {
  Client& c = clients_[fd];
  char chunk[65536];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return false;  // more to come
    if (n <= 0) {
      c.broken = true;  // the peer went before its request was whole
      return true;
    }
    c.received.append(chunk, static_cast<size_t>(n));
    if (c.received[0] != kRequest) {
      c.broken = true;
      return true;
    }
    if (c.received.size() < kHeader) continue;
    uint32_t length = 0;
    for (size_t i = 1; i < kHeader; ++i)
      length = (length << 8) | static_cast<unsigned char>(c.received[i]);
    // Bounded before more is kept: a peer cannot make this process hold
    // more than one request's worth.
    if (length > kMaxPayload || c.received.size() > kHeader + length) {
      c.broken = true;
      return true;
    }
    if (c.received.size() == kHeader + length) return true;
  }
}

int SingleInstance::OnClientReady(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  if (!self->ReadRequest(fd)) return G_SOURCE_CONTINUE;
  Client& c = self->clients_[fd];
  // This source ends by returning FALSE; the expiry must not close the
  // socket while the handler runs (it may run a nested main loop).
  c.source = 0;
  if (c.timeout) g_source_remove(c.timeout);
  c.timeout = 0;
  std::vector<std::string> addresses;
  if (!c.broken && DecodePayload(c.received.substr(kHeader), &addresses)) {
    c.received.clear();
    if (self->handler_) self->handler_(addresses);
    // The peer is blocked waiting for this one byte.
    SendAll(fd, std::string(1, kAnswer));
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
  if (!listen_source_ && listen_fd_ >= 0 && clients_.size() < kMaxClients) {
    listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN,
                                   reinterpret_cast<GUnixFDSourceFunc>(&OnListenReady), this);
  }
}

// ---- The request ----

std::string SingleInstance::EncodeRequest(const std::vector<std::string>& addresses) {
  std::string payload;
  for (const std::string& address : addresses) {
    // An address from a command line holds no zero byte; one that did would
    // end there.
    payload.append(address.c_str());
    payload.push_back('\0');
  }
  std::string bytes(1, kRequest);
  uint32_t length = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>((length >> shift) & 0xff));
  return bytes + payload;
}

bool SingleInstance::DecodePayload(const std::string& payload,
                                   std::vector<std::string>* addresses) {
  addresses->clear();
  if (!payload.empty() && payload.back() != '\0') return false;
  size_t start = 0;
  while (start < payload.size()) {
    size_t end = payload.find('\0', start);
    addresses->push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

SingleInstance::SendResult SingleInstance::Send(const std::vector<std::string>& addresses,
                                                int timeout_ms) {
  std::string request = EncodeRequest(addresses);
  if (request.size() - kHeader > kMaxPayload) return SendResult::TooLarge;
  const int64_t deadline = NowMs() + timeout_ms;
  auto wait_a_little = [&] {
    if (NowMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  };
  while (true) {
    if (!InstanceRunning()) return SendResult::NoInstance;
    bool reachable = true;
    std::string path = PublishedSocket(&reachable);
    if (!reachable) return SendResult::Unreachable;
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
      // Not published yet: the running instance is still building its window.
      if (!wait_a_little()) return SendResult::TimedOut;
      continue;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::TimedOut;
    SetSendTimeout(fd, static_cast<int>(std::max<int64_t>(1, deadline - NowMs())));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      if (!wait_a_little()) return SendResult::TimedOut;
      continue;
    }
    if (!SameUser(fd)) {
      ::close(fd);
      return SendResult::Unreachable;
    }
    bool answered = false;
    if (SendAll(fd, request)) {
      pollfd p{fd, POLLIN, 0};
      int left;
      while ((left = static_cast<int>(deadline - NowMs())) > 0) {
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        char answer = 0;
        if (r == 1) answered = ::read(fd, &answer, 1) == 1 && answer == kAnswer;
        break;
      }
    }
    ::close(fd);
    if (answered) return SendResult::Answered;
    if (!InstanceRunning()) return SendResult::NoInstance;
    // Dropped without an answer while the instance runs: it was full or is
    // being replaced; try again while there is time.
    if (!wait_a_little()) return SendResult::TimedOut;
  }
}

}  // namespace platform
