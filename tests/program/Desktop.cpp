/*
 * Runs the program under test on private buses and reads and operates it through the accessibility
 * tree. One Session per process starts the session bus, the accessibility bus and the registry; a
 * Desktop then points the environment at them and at fresh folders, starts programs and finds
 * their windows by pid. Accessible wraps a node of the tree with its reference count. Program
 * exits arrive through the GLib main context, so they are noticed while a wait iterates it.
 * Cleanup runs from Desktop to Session, with a forked Watchdog for the case where this process
 * dies first.
 */
#include "tests/program/Desktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

// Last: the X headers define macros (None, Status) that other headers use
// as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Processes of this one.

// Our children as /proc lists them, including orphans handed to us as the
// subreaper.
std::vector<pid_t> Children() {
  std::vector<pid_t> out;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return out;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Entries such as "self" or "meminfo" do not parse as a whole positive number and are passed
    // over.
    if (pid <= 0 || *end) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    // A process may end between the listing and this read; it is then left out.
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    // Reading starts after the last parenthesis. For "42 (a) b) S 7 1" that leaves " S 7 1", which
    // gives state S and parent 7.
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
    if (ppid == self) out.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return out;
}

// True when `pid` has ended; reaps it when it is our child.
bool Gone(pid_t pid) {
  int status = 0;
  // With WNOHANG the result is the pid once the child has ended, 0 while it runs, and -1 when it
  // is not our child. A child reaped by an earlier call also comes back as -1 and is then settled
  // by the checks below.
  pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) return true;
  if (r == 0) return false;
  // Not our child: gone when it no longer exists or is a zombie of another.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t close = line.rfind(')');
  // One space separates the closing parenthesis from the state letter, hence the offset of 2.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool AllGone(const std::vector<pid_t>& pids, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    bool all = true;
    // Gone() stands on the left so that it is called for each pid even after one was found
    // running; with the operands swapped, ended children later in the list would not be reaped in
    // this round.
    for (pid_t pid : pids) all = Gone(pid) && all;
    if (all) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Asks the processes to end, then makes them.
void EndProcesses(const std::vector<pid_t>& pids, int grace_ms = 3000) {
  if (pids.empty()) return;
  // SIGTERM goes to the whole group before the wait, so the processes share one grace period
  // instead of getting one after another.
  for (pid_t pid : pids) kill(pid, SIGTERM);
  if (AllGone(pids, grace_ms)) return;
  for (pid_t pid : pids) kill(pid, SIGKILL);
  AllGone(pids, 5000);
}

// Ends every child of ours except `keep`, again and again, since the
// children of an ended one become ours.
void Sweep(const std::set<pid_t>& keep) {
  // Ending a process can hand us its children, which the next round picks up from a new listing.
  // The limit keeps a process that goes on spawning from holding up the exit for good.
  for (int round = 0; round < 20; ++round) {
    std::vector<pid_t> strays;
    for (pid_t pid : Children()) {
      if (!keep.count(pid)) strays.push_back(pid);
    }
    if (strays.empty()) return;
    EndProcesses(strays, 2000);
  }
}

// ---------------------------------------------------------------------------
// The watchdog: kills what it was told of, and removes the session's folder,
// when this process goes away without saying goodbye. The child runs only
// async-signal-safe calls, since this process may have threads when it forks.

class Watchdog {
 public:
  // The parent keeps the write end of a pipe and the child reads from the other. When the parent
  // dies, however it dies, the kernel closes the write end and the child's read returns end of
  // file, which is its signal to clean up.
  explicit Watchdog(const std::string& folder) {
    int fds[2];
    // Close-on-exec matters here: a started program that inherited the write end would keep the
    // pipe open after our death, and the child would go on waiting.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Everything the child needs is ready before the fork.
    std::string rm = "rm", flags = "-rf", path = folder;
    // The pointers refer to local strings. That is enough, as the child has its own copy of them
    // after the fork and does not return from Run().
    char* remove[] = {rm.data(), flags.data(), path.data(), nullptr};
    pid_ = fork();
    if (pid_ == 0) Run(fds[0], fds[1], remove);
    close(fds[0]);
    if (pid_ < 0) {
      close(fds[1]);
      return;
    }
    fd_ = fds[1];
  }
  // The 0 tells the child that cleanup was done here, so it leaves without killing or removing
  // anything. The wait then reaps it.
  ~Watchdog() {
    if (fd_ < 0) return;
    Send(0);
    close(fd_);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  void Guard(pid_t pid) {
    // The sign carries the meaning on the pipe: a positive number guards that pid, a negative one
    // releases it, and 0 ends the watch. A pid of 0 or below must therefore not be sent.
    if (pid > 0) Send(pid);
  }
  void Release(pid_t pid) {
    if (pid > 0) Send(-pid);
  }

 private:
  void Send(int32_t value) {
    // Four bytes are far below PIPE_BUF, so a message is written whole and the reader does not see
    // half of one. Without a watchdog the descriptor is -1 and the call does nothing.
    if (fd_ >= 0) (void)!write(fd_, &value, sizeof value);
  }
  [[noreturn]] static void Run(int in, int out, char** remove) {
    // The child's own copy of the write end must go, or its read would not see end of file when
    // the parent dies.
    close(out);
    // Ctrl+C in a terminal reaches the whole process group. The child has to outlast it to clean
    // up after the parent.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) sigaction(sig, &ignore, nullptr);
    // Hold no other descriptor open: a bus connection kept here would outlive us.
    if (in > 3) close_range(3, in - 1, 0);
    close_range(in + 1, ~0U, 0);
    constexpr int kMax = 1024;
    // A fixed array on the stack, because allocating memory is not async-signal-safe.
    pid_t guarded[kMax];
    int count = 0;
    int32_t value = 0;
    while (true) {
      ssize_t r = read(in, &value, sizeof value);
      if (r < 0 && errno == EINTR) continue;
      if (r != sizeof value) break;  // this process is gone
      if (value == 0) _exit(0);      // it cleaned up itself
      if (value > 0 && count < kMax) {
        guarded[count++] = value;
      } else if (value < 0) {
        for (int i = 0; i < count; ++i) {
          // The last entry fills the gap, since order does not matter: releasing 5 from {5, 8, 9}
          // leaves {9, 8}.
          if (guarded[i] == -value) guarded[i] = guarded[--count];
        }
      }
    }
    // The processes are killed before the folder is removed, so that they do not go on writing
    // into it. The _exit below is reached only if the exec fails.
    for (int i = 0; i < count; ++i) kill(guarded[i], SIGKILL);
    execv("/bin/rm", remove);
    _exit(0);
  }

  pid_t pid_ = -1;
  int fd_ = -1;
};

// ---------------------------------------------------------------------------
// The session: the buses this process and its programs share.

// The environment with `drop` removed and `set` added.
std::vector<std::string> Environment(const std::vector<std::string>& drop,
                                     const std::vector<std::pair<std::string, std::string>>& set) {
  // A name in `set` is removed from the inherited entries too, so the result holds one value for
  // it and not two.
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const auto& d : drop) dropped = dropped || d == name;
    for (const auto& s : set) dropped = dropped || s.first == name;
    if (!dropped) out.push_back(entry);
  }
  for (const auto& s : set) out.push_back(s.first + "=" + s.second);
  return out;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// callers pass Raw(...).data() straight into a spawn call, and the temporary vector lives until
// that call returns.
std::vector<char*> Raw(std::vector<std::string>& strings) {
  std::vector<char*> raw;
  for (auto& s : strings) raw.push_back(s.data());
  raw.push_back(nullptr);
  return raw;
}

// The accessibility bus launcher named by its activation file.
std::string LauncherPath() {
  std::vector<std::string> dirs = {"/usr/share", "/usr/local/share"};
  if (const char* data = std::getenv("XDG_DATA_DIRS")) {
    std::string all = data;
    // Splits at colons and skips empty parts. "/a::/b" gives "/a" at 0, nothing at 3, and "/b" at
    // 4; then `at` becomes 7, past the size of 6, and the loop ends.
    for (size_t at = 0; at <= all.size();) {
      size_t colon = all.find(':', at);
      if (colon == std::string::npos) colon = all.size();
      // Inserting before the last two entries keeps the order of the variable and leaves the two
      // default folders to be searched last.
      if (colon > at) dirs.insert(dirs.end() - 2, all.substr(at, colon - at));
      at = colon + 1;
    }
  }
  for (const auto& dir : dirs) {
    std::ifstream service(dir + "/dbus-1/services/org.a11y.Bus.service");
    std::string line;
    while (std::getline(service, line)) {
      if (line.rfind("Exec=", 0) == 0) {
        std::string exec = line.substr(5);
        // Keeps the command without its arguments. When there is no space, find() gives npos and
        // the whole text is returned.
        return exec.substr(0, exec.find(' '));
      }
    }
  }
  return "/usr/libexec/at-spi-bus-launcher";
}

void DieWithParent(gpointer signal) {
  // Runs in the child between fork and exec, and the setting survives the exec. The kernel sends
  // the signal when the thread that spawned the child ends, so programs should be started from a
  // thread that lives as long as they are needed.
  prctl(PR_SET_PDEATHSIG, GPOINTER_TO_INT(signal));
}

struct Session {
  Session();
  ~Session();

  // The processes a sweep between two Desktops must leave alone, since the next Desktop uses them
  // again. Pids not yet known are 0 and are taken out.
  std::set<pid_t> Own() const {
    std::set<pid_t> own = {bus_pid, launcher_pid, a11y_bus_pid, registry_pid};
    if (watchdog) own.insert(watchdog->pid());
    own.erase(0);
    return own;
  }
  // The pid owning `name` on `connection`; 0 when nobody does.
  static pid_t Owner(GDBusConnection* connection, const char* name);

  // Set as the last step of the constructor. While it is false, `error` says which step failed.
  bool ok = false;
  std::string error;
  std::string root;
  std::string bus_address;
  std::string a11y_address;
  pid_t bus_pid = 0;
  pid_t launcher_pid = 0;
  pid_t a11y_bus_pid = 0;
  pid_t registry_pid = 0;
  std::unique_ptr<Watchdog> watchdog;
  GDBusConnection* session_bus = nullptr;
  GDBusConnection* a11y_bus = nullptr;
  int desktops = 0;
  bool desktop_alive = false;
};

pid_t Session::Owner(GDBusConnection* connection, const char* name) {
  if (!connection) return 0;
  GError* err = nullptr;
  // Asks the bus daemon itself which process holds the name. Without auto-start the question
  // cannot bring the service to life by itself.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &err);
  if (!reply) {
    g_clear_error(&err);
    return 0;
  }
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return static_cast<pid_t>(pid);
}

// Each step needs the one before it: session bus, launcher, address of the accessibility bus, then
// libatspi and the registry. A failed step returns early instead of throwing, so the destructor
// still runs at exit and ends whatever had been started.
Session::Session() {
  // Orphans of our programs and of the buses become ours, to be ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  gchar* dir = g_dir_make_tmp("vextramo-desktop-XXXXXX", nullptr);
  if (!dir) {
    error = "no temporary folder";
    return;
  }
  root = dir;
  g_free(dir);
  // Made before the first process is started, so that each one can be guarded as soon as its pid
  // is known.
  watchdog = std::make_unique<Watchdog>(root);
  std::string run = root + "/session";
  mkdir(run.c_str(), 0700);

  // The session bus. Activated helpers get no DISPLAY: they have no business
  // with the shared test display.
  std::string socket = run + "/bus";
  bus_address = "unix:path=" + socket;
  {
    // With --fork the started command returns once the daemon runs in the background, so the
    // synchronous spawn below does not block. The daemon's pid comes from --print-pid; the daemon
    // itself becomes our child because this process is the subreaper.
    std::vector<std::string> argv = {"dbus-daemon", "--session", "--address=" + bus_address,
                                     "--fork", "--print-pid"};
    std::vector<std::string> envp = Environment({"DISPLAY", "WAYLAND_DISPLAY"}, {});
    gchar* out = nullptr;
    gint status = 0;
    GError* err = nullptr;
    if (!g_spawn_sync(nullptr, Raw(argv).data(), Raw(envp).data(), G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, nullptr, &status, &err) ||
        !g_spawn_check_wait_status(status, &err)) {
      error = std::string("dbus-daemon: ") + err->message;
      g_error_free(err);
      g_free(out);
      return;
    }
    bus_pid = static_cast<pid_t>(std::atol(out));
    g_free(out);
    watchdog->Guard(bus_pid);
  }

  // The accessibility bus, through its launcher, started without DISPLAY so
  // that it does not announce itself on the root window of the shared display.
  {
    // AT_SPI_BUS_ADDRESS is dropped from the launcher's environment so that the address of an
    // outer desktop's bus does not leak in.
    std::vector<std::string> argv = {LauncherPath(), "--launch-immediately", "--a11y=1"};
    std::vector<std::string> envp = Environment(
        {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"},
        {{"DBUS_SESSION_BUS_ADDRESS", bus_address}, {"XDG_RUNTIME_DIR", run}});
    GPid pid = 0;
    GError* err = nullptr;
    if (!g_spawn_async(nullptr, Raw(argv).data(), Raw(envp).data(), G_SPAWN_DO_NOT_REAP_CHILD,
                       DieWithParent, GINT_TO_POINTER(SIGTERM), &pid, &err)) {
      error = argv[0] + ": " + err->message;
      g_error_free(err);
      return;
    }
    launcher_pid = pid;
    watchdog->Guard(launcher_pid);
  }

  GError* err = nullptr;
  // Connects by address because DBUS_SESSION_BUS_ADDRESS has not been set in this process; it may
  // still name the bus of the outer desktop.
  session_bus = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!session_bus) {
    error = std::string("session bus: ") + err->message;
    g_error_free(err);
    return;
  }
  // Asked without auto-start: an activated second launcher would race ours.
  auto deadline = Clock::now() + std::chrono::seconds(20);
  // The launcher needs a moment to claim its name, and until then the call fails. It is repeated
  // every 20 ms until it answers, the launcher ends or the deadline passes.
  while (a11y_address.empty()) {
    GVariant* reply = g_dbus_connection_call_sync(
        session_bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &err);
    if (reply) {
      const gchar* address = nullptr;
      g_variant_get(reply, "(&s)", &address);
      a11y_address = address ? address : "";
      g_variant_unref(reply);
      break;
    }
    std::string why = err->message;
    g_clear_error(&err);
    if (Gone(launcher_pid) || Clock::now() > deadline) {
      error = "the accessibility bus did not come up: " + why;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Must come before atspi_init(), which takes the bus address from this variable.
  setenv("AT_SPI_BUS_ADDRESS", a11y_address.c_str(), 1);

  a11y_bus = g_dbus_connection_new_for_address_sync(
      a11y_address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!a11y_bus) {
    error = std::string("accessibility bus: ") + err->message;
    g_error_free(err);
    return;
  }
  // The bus answers for its own name with the pid of its daemon. The launcher started that daemon,
  // so its pid is not known from a spawn here.
  a11y_bus_pid = Owner(a11y_bus, "org.freedesktop.DBus");
  watchdog->Guard(a11y_bus_pid);

  // Every read goes to the program: a cached tree would answer from the past.
  setenv("ATSPI_NO_CACHE", "1", 1);
  if (atspi_init() != 0) {
    error = "libatspi could not attach to the accessibility bus";
    return;
  }
  // In milliseconds: how long a call may wait for an answer, and the longer allowance for an
  // application that is just starting.
  atspi_set_timeout(3000, 15000);
  // Asking the desktop for its applications starts the registry daemon.
  AtspiAccessible* desktop = atspi_get_desktop(0);
  // The count is not used and an error is dropped; the call is made for its effect, which the
  // registry's pid below confirms.
  atspi_accessible_get_child_count(desktop, &err);
  g_clear_error(&err);
  g_object_unref(desktop);
  registry_pid = Owner(a11y_bus, "org.a11y.atspi.Registry");
  if (!registry_pid) {
    error = "the accessibility registry did not start";
    return;
  }
  watchdog->Guard(registry_pid);
  ok = true;
}

// libatspi and the connections are let go while the buses still run. The watchdog is kept out of
// the sweep and dismissed after it, so that it still covers a death in the middle of the cleanup.
Session::~Session() {
  if (atspi_is_initialized()) atspi_exit();
  if (a11y_bus) g_object_unref(a11y_bus);
  if (session_bus) g_object_unref(session_bus);
  std::vector<pid_t> mine;
  for (pid_t pid : {registry_pid, launcher_pid, a11y_bus_pid, bus_pid}) {
    if (pid > 0) mine.push_back(pid);
  }
  EndProcesses(mine);
  std::set<pid_t> keep;
  if (watchdog) keep.insert(watchdog->pid());
  Sweep(keep);
  watchdog.reset();
  if (!root.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
}

Session& TheSession() {
  // Built on the first call and destroyed at normal process exit, so the Desktops of one test run
  // share the buses.
  static Session session;
  return session;
}

// ---------------------------------------------------------------------------
// Reads of the tree.

std::string Take(gchar* text) {
  // Takes over a string that libatspi allocated and frees it; null becomes an empty string.
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

// A handle that is not empty owns one reference to its node: copying adds one, moving hands it on,
// and the destructor drops it.
Accessible::Accessible(const Accessible& other) : node_(other.node_) {
  if (node_) g_object_ref(node_);
}

Accessible& Accessible::operator=(const Accessible& other) {
  if (this != &other) {
    // The new reference is taken before the old one is dropped. Both handles may hold the same
    // node, and the other order could free it in between.
    if (other.node_) g_object_ref(other.node_);
    if (node_) g_object_unref(node_);
    node_ = other.node_;
  }
  return *this;
}

Accessible::Accessible(Accessible&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }

Accessible& Accessible::operator=(Accessible&& other) noexcept {
  if (this != &other) {
    if (node_) g_object_unref(node_);
    node_ = other.node_;
    other.node_ = nullptr;
  }
  return *this;
}

Accessible::~Accessible() {
  if (node_) g_object_unref(node_);
}

// An empty string stands for an empty handle, a failed call and a node without a name alike; the
// error is cleared and not reported.
std::string Accessible::name() const {
  if (!node_) return "";
  GError* err = nullptr;
  std::string out = Take(atspi_accessible_get_name(node_, &err));
  g_clear_error(&err);
  return out;
}

std::string Accessible::description() const {
  if (!node_) return "";
  GError* err = nullptr;
  std::string out = Take(atspi_accessible_get_description(node_, &err));
  g_clear_error(&err);
  return out;
}

AtspiRole Accessible::role() const {
  if (!node_) return ATSPI_ROLE_INVALID;
  GError* err = nullptr;
  AtspiRole out = atspi_accessible_get_role(node_, &err);
  // A node that cannot be read gets the invalid role, so it does not match a search for a real
  // one.
  if (err) out = ATSPI_ROLE_INVALID;
  g_clear_error(&err);
  return out;
}

std::string Accessible::role_name() const {
  if (!node_) return "";
  GError* err = nullptr;
  std::string out = Take(atspi_accessible_get_role_name(node_, &err));
  g_clear_error(&err);
  return out;
}

bool Accessible::Has(AtspiStateType state) const {
  if (!node_) return false;
  AtspiStateSet* states = atspi_accessible_get_state_set(node_);
  if (!states) return false;
  // A defunct node, one whose object is gone from the program, has no state as far as callers can
  // tell. It therefore counts as neither visible nor showing.
  bool out = atspi_state_set_contains(states, state) &&
             !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
  g_object_unref(states);
  return out;
}

std::vector<Accessible> Accessible::children() const {
  std::vector<Accessible> out;
  if (!node_) return out;
  GError* err = nullptr;
  gint count = atspi_accessible_get_child_count(node_, &err);
  g_clear_error(&err);
  // The program may change its tree between the count and these reads. A child that is gone by
  // then is left out, so positions in the result can differ from the program's own indexes.
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node_, i, &err);
    g_clear_error(&err);
    if (child) out.emplace_back(child);
  }
  return out;
}

namespace {

Accessible FindBelow(const Accessible& node, const std::function<bool(const Accessible&)>& match,
                     const std::function<bool(const Accessible&)>& descend, int depth) {
  // The match is tested before `descend`, so a node that is not to be entered can still be the
  // result. The search goes depth first and returns the first match in tree order.
  if (match(node)) return node;
  if (depth >= 40 || (descend && !descend(node))) return {};
  for (const Accessible& child : node.children()) {
    if (Accessible found = FindBelow(child, match, descend, depth + 1)) return found;
  }
  return {};
}

}  // namespace

Accessible Accessible::Find(const std::function<bool(const Accessible&)>& match,
                            const std::function<bool(const Accessible&)>& descend) const {
  if (!node_) return {};
  return FindBelow(*this, match, descend, 0);
}

Accessible Accessible::Find(AtspiRole role, const std::string& name) const {
  return Find([&](const Accessible& a) {
    // The search also tests the node it starts from, so that node is excluded by its pointer. An
    // empty `name` accepts a node by role alone.
    return a.get() != node_ && a.role() == role && (name.empty() || a.name() == name);
  });
}

bool Accessible::SelectChild(int index) const {
  AtspiSelection* selection = node_ ? atspi_accessible_get_selection_iface(node_) : nullptr;
  if (!selection) return false;
  GError* err = nullptr;
  bool done = atspi_selection_select_child(selection, index, &err);
  g_clear_error(&err);
  g_object_unref(selection);
  return done;
}

bool Accessible::DoAction(const std::string& action) const {
  if (!node_) return false;
  AtspiAction* iface = atspi_accessible_get_action_iface(node_);
  if (!iface) return false;
  GError* err = nullptr;
  gint count = atspi_action_get_n_actions(iface, &err);
  g_clear_error(&err);
  gint chosen = -1;
  for (gint i = 0; i < count && chosen < 0; ++i) {
    // An empty `action` takes the first one at index 0 without reading its name.
    if (action.empty() || Take(atspi_action_get_action_name(iface, i, &err)) == action) chosen = i;
    g_clear_error(&err);
  }
  // With no fitting action `chosen` is still -1, and the result is false without a call to the
  // program.
  bool done = chosen >= 0 && atspi_action_do_action(iface, chosen, &err);
  g_clear_error(&err);
  g_object_unref(iface);
  return done;
}

namespace {

void OutlineInto(const Accessible& node, int depth, int max_depth, std::string& out) {
  // Two spaces per level: a node at depth 2 is indented by four.
  out += std::string(2 * depth, ' ') + node.role_name() + " \"" + node.name() + "\"";
  if (node.showing()) out += " showing";
  if (node.selected()) out += " selected";
  out += '\n';
  AtspiRole role = node.role();
  // Web content is the web engine's: its tree can be large and slow to walk.
  if (depth >= max_depth || role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_DOCUMENT_FRAME) {
    return;
  }
  for (const Accessible& child : node.children()) OutlineInto(child, depth + 1, max_depth, out);
}

}  // namespace

std::string Accessible::Outline(int max_depth) const {
  std::string out;
  if (node_) OutlineInto(*this, 0, max_depth, out);
  return out;
}

// ---------------------------------------------------------------------------

Desktop::Desktop(const std::string& language) {
  Session& session = TheSession();
  if (!session.ok) {
    error_ = session.error;
    return;
  }
  // The flag is cleared by the destructor of the live Desktop. A second one would save the first
  // one's variables as if they were the originals.
  if (session.desktop_alive) {
    error_ = "one Desktop at a time: they share this process's environment";
    return;
  }
  root_ = session.root + "/desktop-" + std::to_string(++session.desktops);
  home_ = root_ + "/home";
  config_home_ = root_ + "/config";
  runtime_dir_ = root_ + "/run";
  // The first five entries are folders, and the loop below makes them by position. A variable that
  // does not name a folder belongs after them.
  std::vector<std::pair<std::string, std::string>> set = {
      {"HOME", home_},
      {"XDG_CONFIG_HOME", config_home_},
      {"XDG_DATA_HOME", root_ + "/data"},
      {"XDG_CACHE_HOME", root_ + "/cache"},
      {"XDG_RUNTIME_DIR", runtime_dir_},
      {"DBUS_SESSION_BUS_ADDRESS", session.bus_address},
      {"AT_SPI_BUS_ADDRESS", session.a11y_address},
      // The C library reads LANGUAGE only under a locale other than "C".
      {"LC_ALL", "C.UTF-8"},
  };
  if (!language.empty()) set.emplace_back("LANGUAGE", language);
  mkdir(root_.c_str(), 0700);
  for (size_t i = 0; i < 5; ++i) {
    if (mkdir(set[i].second.c_str(), 0700) != 0) {
      error_ = "cannot make " + set[i].second;
      return;
    }
  }
  // Called before a variable is changed. A null pointer records that it was not set, which is
  // different from set but empty.
  auto save = [this](const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_env_.emplace_back(name, old ? std::make_unique<std::string>(old) : nullptr);
  };
  for (const auto& [name, value] : set) {
    save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  if (language.empty()) {
    save("LANGUAGE");
    unsetenv("LANGUAGE");
  }
  // NO_AT_BRIDGE and GTK_A11Y can keep a GTK program off the accessibility bus, where these tests
  // could not see it.
  for (const char* name : {"NO_AT_BRIDGE", "GTK_A11Y", "LC_MESSAGES", "LANG"}) {
    save(name);
    unsetenv(name);
  }
  session.desktop_alive = true;
  // Set last. The early returns above happen before the environment is touched, so the destructor
  // has nothing to undo when this is false.
  ok_ = true;
}

Desktop::~Desktop() {
  if (!ok_) return;
  // The programs must be gone before their folders are removed, or they could write into them
  // again.
  EndPrograms();
  RestoreEnvironment();
  Session& session = TheSession();
  session.desktop_alive = false;
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void Desktop::RestoreEnvironment() {
  // Goes backwards so that if a name were saved twice, its earliest value would be the one left in
  // place.
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  saved_env_.clear();
}

void Desktop::EndPrograms() {
  auto all_ended = [this] {
    for (auto& p : programs_) {
      if (!p->ended) return false;
    }
    return true;
  };
  // SIGTERM first, and SIGKILL for what is still running after 5 seconds. `ended` is set when the
  // child watch reaps a program, so a pid that may already belong to another process is not
  // signalled.
  for (int sig : {SIGTERM, SIGKILL}) {
    for (auto& p : programs_) {
      if (!p->ended) kill(p->pid, sig);
    }
    if (WaitUntil(all_ended, 5000)) break;
  }
  for (auto& p : programs_) {
    // The watch holds a plain pointer to the Program, so it must not outlive it.
    if (!p->ended && p->watch) g_source_remove(p->watch);
  }
  // What the programs left behind: the web engine's processes, helpers the
  // session bus started for them.
  Sweep(TheSession().Own());
}

Program& Desktop::Start(const std::vector<std::string>& args) {
  // Held by pointer so that its address stays the same when the vector grows; the returned
  // reference and the child watch below both depend on that.
  programs_.push_back(std::make_unique<Program>());
  Program& program = *programs_.back();
  std::vector<std::string> argv = {VEXTRAMO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  GError* err = nullptr;
  // A null environment means the program inherits ours, which the constructor has prepared.
  // G_SPAWN_DO_NOT_REAP_CHILD keeps it a direct child, as the child watch requires.
  if (!ok_ || !g_spawn_async(nullptr, Raw(argv).data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                             DieWithParent, GINT_TO_POINTER(SIGKILL), &program.pid, &err)) {
    ADD_FAILURE() << "cannot start " << VEXTRAMO_BINARY << ": "
                  << (err ? err->message : error_.c_str());
    g_clear_error(&err);
    // Lets later waits return at once instead of running into their timeout, and keeps
    // EndPrograms() from sending a signal to a pid that was not filled in.
    program.ended = true;
    return program;
  }
  TheSession().watchdog->Guard(program.pid);
  program.watch = g_child_watch_add(
      program.pid,
      [](GPid pid, gint status, gpointer data) {
        auto* p = static_cast<Program*>(data);
        p->ended = true;
        p->watch = 0;
        // Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 137.
        p->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The child has been reaped, so its number may be given to another process. The watchdog
        // must forget it, or it could later kill a stranger.
        TheSession().watchdog->Release(pid);
        g_spawn_close_pid(pid);
      },
      &program);
  return program;
}

bool Desktop::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Handles what is pending without blocking; the child watches that set `ended` run here. The
    // condition is tested afterwards and before the deadline, so it gets at least one try even
    // with a timeout of 0.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Desktop::WaitEnded(Program& program, int timeout_ms) {
  return WaitUntil([&] { return program.ended; }, timeout_ms);
}

bool Desktop::WaitForWindow(Program& program, int timeout_ms) {
  GPid previous = watched_;
  // Set before the wait because Window() looks for the application with this pid. If no window
  // shows, the earlier program is watched again.
  watched_ = program.pid;
  bool shown = WaitUntil([&] { return program.ended || Window(); }, timeout_ms) && !program.ended;
  if (!shown) watched_ = previous;
  return shown;
}

Accessible Desktop::WaitForTopLevel(Program& program, const std::string& name, int timeout_ms) {
  // Unlike in WaitForWindow(), the program stays the watched one even when the wait fails.
  watched_ = program.pid;
  Accessible found;
  // The assignment inside the condition keeps the handle that ended the wait, so the tree is not
  // searched a second time.
  WaitUntil([&] { return program.ended || (found = TopLevel(name)); }, timeout_ms);
  return program.ended ? Accessible() : found;
}

Accessible Desktop::App() const {
  if (!watched_) return {};
  Accessible desktop(atspi_get_desktop(0));
  for (Accessible& app : desktop.children()) {
    GError* err = nullptr;
    guint pid = atspi_accessible_get_process_id(app.get(), &err);
    g_clear_error(&err);
    // Matched by pid and not by name, so that two running copies of the program can be told apart.
    if (static_cast<GPid>(pid) == watched_) return app;
  }
  return {};
}

Accessible Desktop::Window() const {
  for (Accessible& top : App().children()) {
    // The title prefix tells the main window from the program's other frames, which TopLevel()
    // finds.
    if (top.role() == ATSPI_ROLE_FRAME && top.name().rfind("Vextramo - ", 0) == 0 &&
        top.showing()) {
      return top;
    }
  }
  return {};
}

Accessible Desktop::TabList() const {
  // The menu bar is not entered: it holds no tab strip, and reading its menus would cost a call to
  // the program for each item.
  return Window().Find([](const Accessible& a) { return a.role() == ATSPI_ROLE_PAGE_TAB_LIST; },
                       [](const Accessible& a) { return a.role() != ATSPI_ROLE_MENU_BAR; });
}

std::vector<std::string> Desktop::TabCaptions() const {
  std::vector<std::string> out;
  for (const Accessible& tab : TabList().children()) {
    if (tab.role() == ATSPI_ROLE_PAGE_TAB) out.push_back(tab.name());
  }
  return out;
}

int Desktop::SelectedTab() const {
  int index = 0;
  for (const Accessible& tab : TabList().children()) {
    // Other children of the strip are not counted, so the index fits TabCaptions() and PressTab().
    // With a button, tab A and the selected tab B as children, the result is 1.
    if (tab.role() != ATSPI_ROLE_PAGE_TAB) continue;
    if (tab.selected()) return index;
    ++index;
  }
  return -1;
}

bool Desktop::TabStripShowing() const { return TabList().showing(); }

bool Desktop::GroupTreeShowing() const {
  // The tree is known by a cell named "Tab Groups", looked for among its children and one level
  // below them. Menus and the tab strip are not searched.
  Accessible tree = Window().Find(
      [](const Accessible& a) {
        if (a.role() != ATSPI_ROLE_TREE_TABLE) return false;
        // A row's picture and text are cells inside one cell of the row.
        for (const Accessible& cell : a.children()) {
          if (cell.name() == "Tab Groups") return true;
          for (const Accessible& part : cell.children()) {
            if (part.name() == "Tab Groups") return true;
          }
        }
        return false;
      },
      [](const Accessible& a) {
        return a.role() != ATSPI_ROLE_MENU_BAR && a.role() != ATSPI_ROLE_PAGE_TAB_LIST;
      });
  return tree.showing();
}

bool Desktop::PressMenuItem(const std::vector<std::string>& path) const {
  // An item below `menu` (not the menu itself: a submenu may carry the
  // caption of one of its items).
  auto item_named = [](const std::string& caption, const Accessible& menu) {
    // `menu` is captured by value, so the matcher holds its own reference and does not depend on
    // the caller's variable.
    return [caption, menu](const Accessible& a) {
      AtspiRole role = a.role();
      return a.get() != menu.get() &&
             (role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_MENU_ITEM ||
              role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM) &&
             a.name() == caption;
    };
  };
  // As a user does: open each menu on the way, then choose the item once it
  // shows.
  Accessible at = Window().Find(ATSPI_ROLE_MENU_BAR);
  // For {"File", "Open"} the first round opens File and waits until Open shows; the second finds
  // Open without opening it, and the last line presses it. A caption that is not found leaves `at`
  // empty, which ends in false.
  for (size_t i = 0; i < path.size(); ++i) {
    if (!at) return false;
    Accessible next = at.Find(item_named(path[i], at));
    // The wait's result is not looked at: the next round searches again and decides by what it
    // finds.
    if (i + 1 < path.size() && next.DoAction()) {
      Accessible inner = next;
      WaitUntil([&] { return inner.Find(item_named(path[i + 1], inner)).showing(); }, 5000);
    }
    at = next;
  }
  return at.DoAction();
}

bool Desktop::PressTab(int index) const {
  Accessible list = TabList();
  std::vector<Accessible> tabs;
  for (Accessible& tab : list.children()) {
    if (tab.role() == ATSPI_ROLE_PAGE_TAB) tabs.push_back(tab);
  }
  if (index < 0 || index >= static_cast<int>(tabs.size())) return false;
  if (tabs[index].DoAction()) return true;
  // The toolkit's tabs have no action of their own: the tab list chooses
  // them.
  return list.SelectChild(index);
}

Accessible Desktop::TopLevel(const std::string& name) const {
  Accessible main = Window();
  for (Accessible& top : App().children()) {
    // The main window is left out by its node, and the line below leaves out other frames with its
    // title prefix. With an empty `name` the first remaining window is taken.
    if (!top.showing() || (main && top.get() == main.get())) continue;
    if (top.role() == ATSPI_ROLE_FRAME && top.name().rfind("Vextramo - ", 0) == 0) continue;
    if (name.empty() || top.name() == name) return top;
  }
  return {};
}

bool Desktop::Click(const Accessible& node, unsigned button) {
  if (!node) return false;
  AtspiComponent* component = atspi_accessible_get_component_iface(node.get());
  if (!component) return false;
  GError* err = nullptr;
  AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &err);
  g_object_unref(component);
  g_clear_error(&err);
  if (!box) return false;
  // Aims at the middle of the node: a box at x 100 with width 50 is clicked at 125.
  const int x = box->x + box->width / 2, y = box->y + box->height / 2;
  g_free(box);
  // Opened at the first click and kept for the life of the process, so it stays with the display
  // that DISPLAY named then.
  static Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  // The release follows the press after 30 ms. The flush sends the events without waiting for the
  // program, so a caller has to wait for the effect of the click itself.
  XTestFakeButtonEvent(display, button, False, 30);
  XFlush(display);
  return true;
}

std::string Desktop::Outline() const {
  // Falls back step by step: the main window, then the application's other windows to a depth of
  // 3, then a line on what became of the process.
  if (Accessible window = Window()) return window.Outline();
  if (Accessible app = App()) return app.Outline(3);
  std::string out =
      "(no application of pid " + std::to_string(watched_) + " on the accessibility bus";
  // The child watch runs only while a wait iterates the main context.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  for (const auto& p : programs_) {
    if (p->pid != watched_) continue;
    if (!p->ended) {
      out += "; it is still running";
    } else if (p->exit_code > 128) {
      // Undoes the sum made in the child watch: 139 is reported as signal 11.
      out += "; it was ended by signal " + std::to_string(p->exit_code - 128);
    } else {
      out += "; it exited with " + std::to_string(p->exit_code);
    }
  }
  return out + ")\n";
}

}  // namespace test
