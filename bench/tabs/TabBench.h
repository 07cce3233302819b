// Shared pieces of the tab benchmark's two runners (the browser's tab strip
// and the bare WebKitGTK floor) and of its driver: the memory of a process
// tree, pumping the main loop until the window has been drawn, the sequence
// of tabs the switch test visits, and the result line a runner prints.
#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tabbench {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d);
double Median(std::vector<double> values);
double Max(const std::vector<double>& values);

// A process below the root, with its command name.
struct Process {
  pid_t pid;
  std::string comm;
};
// Every living descendant of `root` (children, their children, ...).
std::vector<Process> Descendants(pid_t root);
bool IsWebProcess(const std::string& comm);
bool IsNetworkProcess(const std::string& comm);

// The proportional set size of `root` and all its descendants, split by
// kind, in MB (MiB).
struct TreeMemory {
  double total_mb = 0, self_mb = 0, web_mb = 0, network_mb = 0, other_mb = 0;
  int web_processes = 0, network_processes = 0, other_processes = 0;
  // Processes whose smaps_rollup could not be read (not counted).
  int unreadable = 0;
};
TreeMemory MeasureTree(pid_t root);

// Counts the paints of a window's frame clock, so a change can be timed up
// to the frame that shows it.
class PaintWatch {
 public:
  explicit PaintWatch(GtkWidget* toplevel);
  ~PaintWatch();
  // Pumps the main loop until a paint that started after this call has
  // finished and then until the loop is idle (nothing else ready). Returns
  // false after `timeout_ms`. `first_paint` receives when the first such
  // paint ended.
  bool WaitDrawnAndIdle(Clock::time_point* first_paint = nullptr, int timeout_ms = 2000);
  long paints() const { return paints_; }

 private:
  static void OnAfterPaint(GdkFrameClock*, gpointer self);
  GdkFrameClock* clock_ = nullptr;
  gulong handler_ = 0;
  long paints_ = 0;
  long first_paint_number_ = 0;
  Clock::time_point last_paint_;  // when paint number first_paint_number_ ended
};

// Pumps the main loop for `ms`.
void PumpFor(int ms);
// Pumps the main loop, blocking between events, until `done` or the
// timeout; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeout_ms);

// The tab the switch test visits next: a spread-out, repeatable choice
// among `count` tabs, never `current`.
int NextSwitchTarget(unsigned* state, int count, int current);

// The web sandbox decision both runners make the same way: on when bwrap
// and xdg-dbus-proxy are installed and bwrap can make a namespace here.
bool SandboxUsable();

// Kills one web process of this process's tree (the oldest first), waits
// for the views' reports and returns how many views lost their process;
// `terminated` is the count the caller's handlers keep.
int CrashOneWebProcess(const int& terminated);

// What a program does while nothing changes: the CPU its whole process
// tree uses, in percent of one core, and how often its main loop wakes.
struct IdleCpu {
  double percent = 0;
  // Of it this process's and the web processes'.
  double self_percent = 0, web_percent = 0;
  long wakeups = 0;
};
// Runs the main loop for `seconds` with nothing to do, and measures.
IdleCpu MeasureIdle(int seconds);
// How long idle is measured.
constexpr int kIdleSeconds = 10;

// How many file descriptors this process holds.
int OpenDescriptors();

// What a runner measures once its pages have loaded and settled: the
// memory of its process tree, then the tree at rest, and its descriptors.
struct TreeFigures {
  TreeMemory memory;
  IdleCpu idle;
  int descriptors = 0;
  // Their figures in a result line.
  void AddTo(std::map<std::string, double>& result) const;
};
TreeFigures MeasureTreeAtRest();

// A runner's result line: "RESULT key=value ...", read by the driver.
void PrintResult(const std::map<std::string, double>& values);

// How many switches and closes the runners time.
constexpr int kTimedActions = 100;

// The timed switches and closes of a runner, in ms: until the call returned
// and until the window was drawn after it.
struct ActionTimes {
  std::vector<double> switches, closes, switch_paints, close_paints;
  int timeouts = 0;  // actions not drawn in time
  // Their figures in a result line.
  void AddTo(std::map<std::string, double>& result) const;
};
// The pause before each timed action, so the frame clock's pacing of the
// previous frame is not part of it (a user does not click at 60 Hz).
constexpr int kGapMs = 40;
// The settling time after the last page completed, before memory is read.
constexpr int kSettleMs = 1500;
// How long all pages may take, and how long the loads may go without one
// more page completing: a group of views whose web process never started
// waits for ever (the engine reports nothing for them).
constexpr int kLoadTimeoutMs = 180000;
constexpr int kStallMs = 20000;

// Pumps the main loop until `*completed` reaches `tabs`, the loads stall
// (kStallMs without progress) or `timeout_ms` passes; returns whether all
// completed.
bool WaitAllComplete(const int* completed, int tabs, int timeout_ms);

}  // namespace tabbench
