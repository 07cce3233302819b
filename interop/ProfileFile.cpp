/*
 * Reads or copies a file in chunks under a size limit, and provides a temporary folder for such
 * copies. Both ReadProfileFile and CopyProfileFile open through OpenForReading, which checks the
 * file's kind and size, and then run ReadChunks with a sink that either appends to a string or
 * writes to the target. Failures come back as a message in `error`, which must not be null.
 */
#include "interop/ProfileFile.h"

#include "platform/I18n.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace interop {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Cause(int error_number) { return g_strerror(error_number); }

std::string TooLarge(const std::string& path, size_t limit) {
  // The shift turns bytes into whole MB: 1024u << 20 is shown as 1024.
  return platform::Compose(_("%1 太大（超过 %2 MB）"), {path, std::to_string(limit >> 20)});
}

// Opens a regular file for reading within `limit`; -1 with `error` set.
int OpenForReading(const std::string& path, size_t limit, std::string* error, off_t* size) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its type could
  // be checked.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = platform::Compose(_("无法打开 %1：%2"), {path, Cause(errno)});
    return -1;
  }
  struct stat st;
  // The check uses the open descriptor and not the path, so it describes the very file that will
  // be read, even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = platform::Compose(_("%1 不是普通文件"), {path});
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    *error = TooLarge(path, limit);
  } else {
    // Reads of a regular file never block; blocking mode keeps the loop simple.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = st.st_size;
    return fd;
  }
  close(fd);
  return -1;
}

// Reads a file opened by OpenForReading chunk by chunk into `sink`, which
// returns false (having set `error`) to stop.
template <typename Sink>
bool ReadChunks(int fd, const std::string& path, size_t limit, std::string* error, Sink sink) {
  char buffer[1 << 16];
  size_t total = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = platform::Compose(_("无法读取 %1：%2"), {path, Cause(errno)});
      return false;
    }
    if (got == 0) return true;
    total += static_cast<size_t>(got);
    // Counted again although the size was checked on opening, because the file may grow while it
    // is read. The chunk that passes the limit never reaches the sink.
    if (total > limit) {
      *error = TooLarge(path, limit);
      return false;
    }
    if (!sink(buffer, static_cast<size_t>(got))) return false;
  }
}

}  // namespace

std::optional<std::string> ReadProfileFile(const std::string& path, size_t limit,
                                           std::string* error) {
  off_t size = 0;
  Fd fd(OpenForReading(path, limit, error, &size));
  if (fd.get() < 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  auto append = [&bytes](const char* data, size_t n) {
    bytes.append(data, n);
    return true;
  };
  if (!ReadChunks(fd.get(), path, limit, error, append)) return std::nullopt;
  return bytes;
}

bool CopyProfileFile(const std::string& from, const std::string& to, size_t limit,
                     std::string* error) {
  off_t size = 0;
  Fd in(OpenForReading(from, limit, error, &size));
  if (in.get() < 0) return false;
  // O_EXCL makes an existing name fail, a symbolic link included, so nothing already there is
  // overwritten.
  Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) {
    *error = platform::Compose(_("无法写入 %1：%2"), {to, Cause(errno)});
    return false;
  }
  auto write_all = [&](const char* data, size_t n) {
    while (n > 0) {
      ssize_t wrote = write(out.get(), data, n);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        *error = platform::Compose(_("无法写入 %1：%2"), {to, Cause(errno)});
        return false;
      }
      // write may take fewer bytes than asked, so the loop goes on from where it stopped.
      data += wrote;
      n -= static_cast<size_t>(wrote);
    }
    return true;
  };
  return ReadChunks(in.get(), from, limit, error, write_all);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

ScratchFolder::ScratchFolder() {
  // TMPDIR as it is now, not as GLib cached it at its first use.
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is unset, empty or relative falls back to /tmp. mkdtemp replaces the X's in
  // `name` itself, and path_ stays empty if it fails.
  std::string name = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/vextramo-import-XXXXXX";
  if (mkdtemp(name.data())) path_ = name;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  if (DIR* dir = opendir(path_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        // unlink does not remove folders, so the copies must lie directly in this folder: a
        // subfolder would make the rmdir below fail and leave it behind.
        unlink((path_ + "/" + entry->d_name).c_str());
      }
    }
    closedir(dir);
  }
  rmdir(path_.c_str());
}

}  // namespace interop
