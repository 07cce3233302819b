/*
 * Starts the mail program as a child process and keeps the attachment files in a folder per run
 * under a root per user. WriteMailFile makes the run's folder on first use; its path and lock
 * descriptor stay in the shared Run() state until RemoveMailFiles clears them. The lock held on
 * that folder tells a sweep by another process that the run is still alive, and the lock on the
 * root keeps making a folder and sweeping apart.
 */
#include "platform/Mail.h"

#include <fcntl.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRunPrefix = "run-";
constexpr const char* kLockName = ".lock";

// This run's mail folder and the lock that marks it as in use. On the heap,
// so that it still exists when the exit handler runs.
struct RunFolder {
  std::string path;
  int lock = -1;
};

RunFolder& Run() {
  static RunFolder* run = new RunFolder;
  return *run;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The root folder, made private to this user when missing. A root that is not
// a folder of this user's (in a shared temporary directory someone else may
// have made it first) is never used.
bool EnsureRoot(const std::string& root, std::string* error) {
  if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = Errno(root.c_str());
    return false;
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link under the root's name fails the folder test
  // below instead of leading elsewhere.
  if (lstat(root.c_str(), &st) != 0) {
    *error = Errno(root.c_str());
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    *error = root + ": not a folder of this user";
    return false;
  }
  // Mode 0755 leaves 055 here and is narrowed to 0700; mode 0700 leaves 0 and needs no change.
  if ((st.st_mode & 077) != 0 && chmod(root.c_str(), 0700) != 0) {
    *error = Errno(root.c_str());
    return false;
  }
  return true;
}

// Holds the root's lock while a run folder is made or the leftovers are
// swept, so a sweep never sees a folder that is still being set up.
class RootLock {
 public:
  explicit RootLock(const std::string& root)
      : fd_(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    // Waits while another process holds the lock; closing the descriptor releases it.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~RootLock() {
    if (fd_ >= 0) close(fd_);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool EnsureRunFolder(std::string* error) {
  RunFolder& run = Run();
  if (!run.path.empty()) return true;
  std::string root = MailFilesRoot();
  if (!EnsureRoot(root, error)) return false;
  RootLock guard(root);
  if (!guard.ok()) {
    *error = Errno(root.c_str());
    return false;
  }
  std::string path = root + "/" + kRunPrefix + "XXXXXX";
  // mkdtemp replaces the X's in place, so from here path holds the folder's real name.
  if (!mkdtemp(path.data())) {
    *error = Errno(root.c_str());
    return false;
  }
  std::string lock_path = path + "/" + kLockName;
  // The descriptor stays open for the whole run, and the kernel drops its lock when the process
  // ends, even by a crash. O_CLOEXEC keeps a started program from inheriting it and holding the
  // lock longer.
  int lock = open(lock_path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    *error = Errno(lock_path.c_str());
    if (lock >= 0) close(lock);
    std::error_code ec;
    fs::remove_all(path, ec);
    return false;
  }
  run.path = path;
  run.lock = lock;
  // RemoveMailFiles clears the path, so a later write can make a new folder and come here again;
  // the exit handler is still registered once.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RemoveMailFiles);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so each pass continues after those already written.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

struct Watch {
  std::function<void(bool)> ended;
};

void OnToolEnded(GPid pid, gint status, gpointer data) {
  // Takes back the Watch that StartMailTool allocated, so it is freed after this one call.
  std::unique_ptr<Watch> watch(static_cast<Watch*>(data));
  g_spawn_close_pid(pid);
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (watch->ended) watch->ended(ok);
}

}  // namespace

std::string FindMailTool() {
  gchar* found = g_find_program_in_path("xdg-email");
  std::string path = found ? found : "";
  g_free(found);
  return path;
}

bool StartMailTool(const std::string& tool, const std::string& subject,
                   const std::vector<std::string>& attachments, std::function<void(bool ok)> ended) {
  std::vector<std::string> args = {tool, "--subject", subject};
  for (const std::string& file : attachments) {
    args.push_back("--attach");
    args.push_back(file);
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not grow from here on: a push_back
  // could move them.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                     &error)) {
    g_error_free(error);
    return false;
  }
  // Watching the pid needs G_SPAWN_DO_NOT_REAP_CHILD above; without it GLib would reap the child
  // itself and its exit status would be lost.
  g_child_watch_add(pid, OnToolEnded, new Watch{std::move(ended)});
  return true;
}

std::string MailFilesRoot() {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return (tmp / ("vextramo-mail-" + std::to_string(geteuid()))).string();
}

std::string MailFolder() { return Run().path; }

std::string WriteMailFile(const std::string& bytes, const std::string& suffix, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!EnsureRunFolder(error)) return {};
  std::string path = Run().path + "/vexXXXXXX" + suffix;
  // The suffix length tells mkostemps where the X's end: with ".png" it skips the last 4 bytes.
  int fd = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) {
    *error = Errno(Run().path.c_str());
    return {};
  }
  bool written = WriteAll(fd, bytes);
  if (!written) *error = Errno(path.c_str());
  // close can report a write error that was delayed until now. An earlier error from WriteAll
  // keeps its own text.
  if (close(fd) != 0 && written) {
    written = false;
    *error = Errno(path.c_str());
  }
  if (!written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

void RemoveMailFiles() {
  RunFolder& run = Run();
  if (run.path.empty()) return;
  std::error_code ec;
  // The files go before the lock is released, so a sweep elsewhere finds the folder in use until
  // its removal here is over.
  fs::remove_all(run.path, ec);
  if (run.lock >= 0) close(run.lock);
  run.path.clear();
  run.lock = -1;
}

void RemoveLeftoverMailFiles() {
  std::string root = MailFilesRoot();
  struct stat st {};
  if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return;
  RootLock guard(root);
  if (!guard.ok()) return;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::string name = entry.path().filename().string();
    if (name.rfind(kRunPrefix, 0) != 0 || entry.path().string() == Run().path) continue;
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    std::string lock_path = entry.path().string() + "/" + kLockName;
    // Only a missing lock file counts as ended below; after any other failure to open it the
    // folder stays.
    int lock = open(lock_path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // A folder is made and locked under the root's lock, so one without a
    // lock file, or whose lock nobody holds, belongs to a run that has ended.
    bool ended = lock < 0 ? errno == ENOENT : flock(lock, LOCK_EX | LOCK_NB) == 0;
    if (lock >= 0) close(lock);
    std::error_code removing;
    if (ended) fs::remove_all(entry.path(), removing);
  }
}

}  // namespace platform
