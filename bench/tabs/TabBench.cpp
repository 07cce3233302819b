/*
 * Measures what a process tree costs in memory, CPU time and wake-ups, and how long window actions
 * take to paint, from /proc and the GLib default main context. Descendants() takes a snapshot of
 * the tree, and the memory sums, the CPU sums and the crash step all build on it. The waits run
 * the main loop from the caller's stack through PumpFor() and PumpUntil(), so other callbacks run
 * during these calls. MeasureIdle() swaps the context's poll function for a counting one and puts
 * it back before it returns.
 */
#include "bench/tabs/TabBench.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "bench/common/BenchSupport.h"

namespace tabbench {
namespace {

// The last closing parenthesis ends the name, so "42 (a) b) S 7" leaves "S 7" and gives parent 7.
// On false, *parent is left as it was.
bool ReadParent(pid_t pid, pid_t* parent) {
  std::string text = bench::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold blanks and parentheses.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long ppid = 0;
  if (!(rest >> state >> ppid)) return false;
  *parent = static_cast<pid_t>(ppid);
  return true;
}

std::string Comm(pid_t pid) {
  std::istringstream in(bench::ReadProcFile("/proc/" + std::to_string(pid) + "/comm"));
  std::string name;
  std::getline(in, name);
  return name;
}

// "Pss:" of smaps_rollup in kB; -1 when it cannot be read.
long PssKb(pid_t pid) {
  std::istringstream in(bench::ReadProcFile("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  std::string line;
  while (std::getline(in, line)) {
    // The colon in the prefix keeps lines such as "Pss_Anon:" out. strtol skips the blanks after
    // it and stops before the unit.
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return -1;
}

// User and system CPU time of a process, in clock ticks; -1 when gone.
long CpuTicks(pid_t pid) {
  std::string text = bench::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 1));
  // After the name: state, then fields 4 to 13, then utime and stime.
  std::string field;
  // State plus fields 4 to 13 makes 1 + 10 = 11 words to skip.
  for (int i = 0; i < 11 && rest >> field; ++i) {
  }
  long utime = 0, stime = 0;
  if (!(rest >> utime >> stime)) return -1;
  return utime + stime;
}

// The CPU time of `root` and every descendant now, by process, with each
// one's command name.
std::map<pid_t, std::pair<long, std::string>> TreeTicks(pid_t root) {
  // The root is put in by hand because Descendants() leaves it out. Its name stays empty, so it is
  // never counted as a web process.
  std::map<pid_t, std::pair<long, std::string>> ticks = {{root, {CpuTicks(root), ""}}};
  for (const Process& p : Descendants(root)) ticks[p.pid] = {CpuTicks(p.pid), p.comm};
  return ticks;
}

// Counts the passes of the default main context, each one a wake-up.
GPollFunc g_poll = nullptr;
// This count is not reset between measurements; users take the difference of two readings.
long g_polls = 0;
gint CountingPoll(GPollFD* fds, guint count, gint timeout) {
  ++g_polls;
  return g_poll(fds, count, timeout);
}

}  // namespace

// Blocks for kIdleSeconds while the main loop runs. The descriptors are those of this process
// alone, not of the tree.
TreeFigures MeasureTreeAtRest() {
  TreeFigures figures;
  figures.memory = MeasureTree(getpid());
  figures.idle = MeasureIdle(kIdleSeconds);
  figures.descriptors = OpenDescriptors();
  return figures;
}

void TreeFigures::AddTo(std::map<std::string, double>& result) const {
  result["pss_mb"] = memory.total_mb;
  result["self_mb"] = memory.self_mb;
  result["web_mb"] = memory.web_mb;
  result["network_mb"] = memory.network_mb;
  result["other_mb"] = memory.other_mb;
  result["web_processes"] = memory.web_processes;
  result["network_processes"] = memory.network_processes;
  result["other_processes"] = memory.other_processes;
  result["unreadable"] = memory.unreadable;
  result["idle_cpu"] = idle.percent;
  result["idle_wakeups"] = idle.wakeups;
  result["idle_self_cpu"] = idle.self_percent;
  result["idle_web_cpu"] = idle.web_percent;
}

// Compares CPU ticks per process before and after pumping the loop. 100 percent means one core
// fully used, so a busy tree can exceed it.
IdleCpu MeasureIdle(int seconds) {
  GMainContext* context = g_main_context_default();
  // CountingPoll() calls through g_poll, so this must be set before the swap below.
  if (!g_poll) g_poll = g_main_context_get_poll_func(context);
  auto before = TreeTicks(getpid());
  long polls_before = g_polls;
  g_main_context_set_poll_func(context, CountingPoll);
  auto start = Clock::now();
  PumpFor(seconds * 1000);
  double elapsed_s = Ms(Clock::now() - start) / 1000;
  g_main_context_set_poll_func(context, g_poll);
  IdleCpu idle;
  // Our own pump's wake-up at its end is not the program's.
  idle.wakeups = g_polls - polls_before - 1;
  long ticks = 0, self = 0, web = 0;
  for (const auto& [pid, now] : TreeTicks(getpid())) {
    // A process whose time cannot be read now is left out. One that ended during the interval is
    // not in this second snapshot, so its time is missing too.
    if (now.first < 0) continue;
    auto then = before.find(pid);
    // A process that started meanwhile counts from 0.
    long used =
        now.first - (then != before.end() && then->second.first >= 0 ? then->second.first : 0);
    ticks += used;
    if (pid == getpid()) self += used;
    if (IsWebProcess(now.second)) web += used;
  }
  // With 100 ticks a second over 5 s, one tick is 100 / 100 / 5 = 0.2 percent, so 25 ticks give 5
  // percent.
  double per_tick = 100.0 / sysconf(_SC_CLK_TCK) / elapsed_s;
  idle.percent = ticks * per_tick;
  idle.self_percent = self * per_tick;
  idle.web_percent = web * per_tick;
  return idle;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5,
// and no values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void ActionTimes::AddTo(std::map<std::string, double>& result) const {
  result["switch_ms"] = Median(switches);
  result["switch_max_ms"] = Max(switches);
  result["close_ms"] = Median(closes);
  result["close_max_ms"] = Max(closes);
  result["switch_paint_ms"] = Median(switch_paints);
  result["close_paint_ms"] = Median(close_paints);
  result["action_timeouts"] = timeouts;
}

// Reads /proc once to map each parent to its children, then walks down from the root, which is not
// part of the result.
std::vector<Process> Descendants(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  if (DIR* dir = opendir("/proc")) {
    while (dirent* entry = readdir(dir)) {
      char* end = nullptr;
      long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end) continue;
      pid_t parent = 0;
      if (ReadParent(static_cast<pid_t>(pid), &parent)) {
        children[parent].push_back(static_cast<pid_t>(pid));
      }
    }
    closedir(dir);
  }
  std::vector<Process> found;
  std::vector<pid_t> todo = {root};
  std::set<pid_t> seen = {root};
  while (!todo.empty()) {
    pid_t pid = todo.back();
    todo.pop_back();
    for (pid_t child : children[pid]) {
      // Parents are read one after another while processes come and go, so the map need not be a
      // true tree. The set lets each process in once and guarantees the walk ends.
      if (!seen.insert(child).second) continue;
      found.push_back({child, Comm(child)});
      todo.push_back(child);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Process& a, const Process& b) { return a.pid < b.pid; });
  return found;
}

// /proc/PID/comm keeps 15 characters.
bool IsWebProcess(const std::string& comm) { return comm.rfind("WebKitWebProces", 0) == 0; }
bool IsNetworkProcess(const std::string& comm) { return comm.rfind("WebKitNetworkPr", 0) == 0; }

TreeMemory MeasureTree(pid_t root) {
  TreeMemory m;
  long self = PssKb(root);
  if (self < 0) ++m.unreadable;
  // An unreadable root gives -1, which counts as 0 here and shows up in unreadable instead.
  m.self_mb = std::max(self, 0L) / 1024.0;
  for (const Process& p : Descendants(root)) {
    long kb = PssKb(p.pid);
    if (kb < 0) {
      ++m.unreadable;
      continue;
    }
    double mb = kb / 1024.0;
    if (IsWebProcess(p.comm)) {
      m.web_mb += mb;
      ++m.web_processes;
    } else if (IsNetworkProcess(p.comm)) {
      m.network_mb += mb;
      ++m.network_processes;
    } else {
      m.other_mb += mb;
      ++m.other_processes;
    }
  }
  m.total_mb = m.self_mb + m.web_mb + m.network_mb + m.other_mb;
  return m;
}

PaintWatch::PaintWatch(GtkWidget* toplevel) {
  // An unrealized widget has no frame clock. Then no paint is ever counted and WaitDrawnAndIdle()
  // can only time out.
  clock_ = gtk_widget_get_frame_clock(toplevel);
  if (clock_) {
    g_object_ref(clock_);
    handler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(OnAfterPaint), this);
  }
}

PaintWatch::~PaintWatch() {
  if (clock_) {
    g_signal_handler_disconnect(clock_, handler_);
    g_object_unref(clock_);
  }
}

void PaintWatch::OnAfterPaint(GdkFrameClock*, gpointer self) {
  auto* watch = static_cast<PaintWatch*>(self);
  // Only the awaited paint sets the time, so later paints during the same wait do not move it.
  if (++watch->paints_ == watch->first_paint_number_) watch->last_paint_ = Clock::now();
}

// Waits for a paint that ends after this call, then for an idle loop, both within one timeout. It
// does not ask for a paint itself. Without one, *first_paint gets the time of giving up.
bool PaintWatch::WaitDrawnAndIdle(Clock::time_point* first_paint, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  first_paint_number_ = paints_ + 1;
  bool ok = PumpUntil([&] { return paints_ >= first_paint_number_; }, timeout_ms);
  if (first_paint) *first_paint = ok ? last_paint_ : Clock::now();
  if (!ok) return false;
  // Idle: a source of the lowest priority gets its turn, so nothing else
  // was ready. Asking g_main_context_pending() at every step instead would
  // add a pass over all sources of the loop to each step, and with hundreds
  // of views attached that pass is what a step costs.
  bool idle = false;
  guint source = g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &idle, nullptr);
  // The idle wait gets what the paint left over: 500 ms when 1500 of 2000 are used. An overrun is
  // negative and is raised to 0.
  int left = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
  if (PumpUntil([&] { return idle; }, std::max(left, 0))) return true;
  // Not idle in time: the callback must not outlive the flag.
  g_source_remove(source);
  return false;
}

void PumpFor(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  bool woke = false;
  guint timer = g_timeout_add(
      static_cast<guint>(ms),
      [](gpointer w) -> gboolean {
        *static_cast<bool*>(w) = true;
        return G_SOURCE_REMOVE;
      },
      &woke);
  while (!woke && Clock::now() < until) g_main_context_iteration(nullptr, TRUE);
  // If the time ran out first, the timer still points at the local flag and must go. If it fired,
  // it has already removed itself.
  if (!woke) g_source_remove(timer);
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. A slow callback can push the return past the deadline.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Wakes the blocking iteration now and then, so the deadline is seen.
  guint ticker = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ok = true;
  while (!done()) {
    if (Clock::now() > deadline) {
      ok = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(ticker);
  return ok;
}

// Gives up early when the count has not changed for kStallMs. The caller's callbacks must raise
// *completed from within the main loop.
bool WaitAllComplete(const int* completed, int tabs, int timeout_ms) {
  int seen = -1;
  auto progress = Clock::now();
  PumpUntil(
      [&] {
        if (*completed != seen) {
          seen = *completed;
          progress = Clock::now();
        }
        return *completed >= tabs || Clock::now() - progress > std::chrono::milliseconds(kStallMs);
      },
      timeout_ms);
  // Counted again because a stall also ends PumpUntil() with true.
  return *completed >= tabs;
}

// The same starting state gives the same sequence. State 1 with 5 tabs becomes 1103527590; shifted
// by 8 that is 4310654, modulo 4 is 2, so the step is 3 and tab 3 leads to (3 + 3) % 5 = 1. The
// step lies between 1 and count - 1, so the target is never the current tab.
int NextSwitchTarget(unsigned* state, int count, int current) {
  if (count < 2) return current;
  *state = *state * 1103515245u + 12345u;
  int step = 1 + static_cast<int>((*state >> 8) % static_cast<unsigned>(count - 1));
  return (current + step) % count;
}

bool SandboxUsable() {
  for (const char* program : {"bwrap", "xdg-dbus-proxy"}) {
    gchar* path = g_find_program_in_path(program);
    if (!path) return false;
    g_free(path);
  }
  // Finding bwrap is not enough, as the system may refuse it the namespaces it needs. A trial run
  // of "true" shows whether it works, and blocks until that ends.
  const gchar* argv[] = {"bwrap", "--ro-bind", "/", "/", "true", nullptr};
  gint status = 0;
  bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                         static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                  G_SPAWN_STDERR_TO_DEV_NULL),
                         nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
            g_spawn_check_wait_status(status, nullptr);
  return ok;
}

// Kills web processes in pid order until one makes terminated rise, and returns by how much: from
// 2 to 5 gives 3. The caller's handler must raise the counter from the main loop. 0 means no kill
// was reported.
int CrashOneWebProcess(const int& terminated) {
  for (const Process& p : Descendants(getpid())) {
    if (!IsWebProcess(p.comm)) continue;
    int before = terminated;
    kill(p.pid, SIGKILL);
    // Every view of the process reports; wait until the count stands still.
    PumpUntil([&] { return terminated > before; }, 5000);
    int seen = terminated;
    auto still_since = Clock::now();
    PumpUntil(
        [&] {
          if (terminated != seen) {
            seen = terminated;
            still_since = Clock::now();
          }
          return Clock::now() - still_since > std::chrono::milliseconds(1000);
        },
        10000);
    // A spare process that no view used yet takes no tab: try the next.
    if (terminated > before) return terminated - before;
  }
  return 0;
}

// Entries starting with a dot are "." and "..". If the folder cannot be opened, the result is -1.
int OpenDescriptors() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++n;
    }
    closedir(dir);
  }
  return n - 1;  // the one of opendir itself
}

// Prints one line with the keys in sorted order, counts with decimals too: 12 becomes 12.000. The
// flush gets it out even if the process later ends abruptly.
void PrintResult(const std::map<std::string, double>& values) {
  std::printf("RESULT");
  for (const auto& [key, value] : values) std::printf(" %s=%.3f", key.c_str(), value);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace tabbench
