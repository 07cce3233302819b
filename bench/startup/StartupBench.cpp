// Time from exec to the main window being mapped, for the browser and for a
// bare toolkit window, seen from the X server.
//
// It watches the root window for maps of new top-level windows, so it needs
// a display without a reparenting window manager:
//   xvfb-run -a build/bench/bench_startup [RUNS]
// Each start gets a fresh home and XDG folders, so the browser starts as the
// first instance on a fresh store every time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"

extern char** environ;

namespace {

constexpr double kTargetRatio = 1.3;
constexpr auto kMapTimeout = std::chrono::seconds(30);
constexpr auto kExitTimeout = std::chrono::seconds(5);

using Clock = std::chrono::steady_clock;

struct Target {
  const char* label;
  const char* binary;
  const char* title;  // the main window's name starts with this
};

std::vector<Target> Targets() {
  std::vector<Target> targets = {
      {"vextramo", VEXTRAMO_BINARY, "Vextramo"},
      {"bare window", BARE_WINDOW_BINARY, "Bare window"},
      // Not the baseline: what any window that shows text and an icon costs.
      {"text window", TEXT_WINDOW_BINARY, "Text window"},
  };
  // Another build to compare with, in the same run: --before PATH.
  if (const char* before = std::getenv("VEXTRAMO_BEFORE_BINARY"); before && *before) {
    targets.push_back({"before", before, "Vextramo"});
  }
  return targets;
}

// Windows can go away between the event and the request about them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool NameStarts(Display* dpy, Window w, const char* prefix) {
  char* name = nullptr;
  bool match = false;
  if (XFetchName(dpy, w, &name) && name) {
    match = std::strncmp(name, prefix, std::strlen(prefix)) == 0;
    XFree(name);
  }
  return match;
}

std::string Tail(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

// Ends the child's process group: SIGTERM, then SIGKILL if it lingers.
void Stop(pid_t pid) {
  ::kill(-pid, SIGTERM);
  auto deadline = Clock::now() + kExitTimeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(2000);
  }
  ::kill(-pid, SIGKILL);  // anything it started
}

// One start of `target`; returns the seconds until its window was mapped, or
// a negative number (with the reason printed) when it never was.
double StartOnce(Display* dpy, const Target& target) {
  bench::TempDir dir("startup");
  if (dir.path().empty()) {
    std::fprintf(stderr, "bench_startup: cannot make a folder under /tmp\n");
    return -1;
  }
  std::vector<std::string> env = bench::ChildEnvironment(dir.path());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string log = dir.path() + "/output.log";
  char* argv[] = {const_cast<char*>(target.binary), nullptr};
  Window root = DefaultRootWindow(dpy);

  // Events of earlier starts are not this start's.
  XSync(dpy, False);
  while (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
  }

  auto t0 = Clock::now();
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("bench_startup: fork");
    return -1;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    ::close(ConnectionNumber(dpy));
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::execve(target.binary, argv, envp.data());
    _exit(127);
  }
  ::setpgid(pid, pid);  // also here, so the group exists before Stop() can run

  std::vector<Window> unnamed;  // mapped, but no matching name (yet)
  double elapsed = -1;
  std::string failure;
  while (elapsed < 0 && failure.empty()) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      Window w = 0;
      if (ev.type == MapNotify && ev.xmap.event == root) {
        w = ev.xmap.window;
        // Select first, then look: a name set in between still arrives.
        XSelectInput(dpy, w, PropertyChangeMask);
        unnamed.push_back(w);
      } else if (ev.type == PropertyNotify && ev.xproperty.atom == XA_WM_NAME &&
                 std::find(unnamed.begin(), unnamed.end(), ev.xproperty.window) != unnamed.end()) {
        w = ev.xproperty.window;
      }
      if (w && NameStarts(dpy, w, target.title)) {
        elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        break;
      }
    }
    if (elapsed >= 0) break;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      failure = "ended before its window was mapped (status " + std::to_string(status) + ")";
      pid = 0;
      break;
    }
    if (Clock::now() - t0 > kMapTimeout) {
      failure = "no window named \"" + std::string(target.title) +
                "...\" was mapped on the root window in time (is a window manager running?)";
      break;
    }
    pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    ::poll(&pfd, 1, 10);
  }
  if (pid > 0) Stop(pid);
  if (!failure.empty()) {
    std::fprintf(stderr, "bench_startup: %s %s\n%s\n", target.binary, failure.c_str(),
                 Tail(log).c_str());
  }
  return elapsed;
}

struct Series {
  std::vector<double> v;
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(v.begin(), v.end()); }
  double Max() const { return *std::max_element(v.begin(), v.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--before" && i + 1 < argc) {
      setenv("VEXTRAMO_BEFORE_BINARY", argv[++i], 1);
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  const std::vector<Target> kTargets = Targets();
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_startup: no X display; run it as: xvfb-run -a %s\n", argv[0]);
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);

  // One uncounted start of each brings the binaries and libraries into the
  // page cache, so the first counted start is not a cold one.
  for (const Target& target : kTargets) {
    if (StartOnce(dpy, target) < 0) return 1;
  }
  const size_t kCount = kTargets.size();
  std::vector<Series> series(kCount);
  // Interleaved, alternating which goes first.
  for (int r = 0; r < runs; ++r) {
    for (size_t k = 0; k < kCount; ++k) {
      size_t t = r % 2 ? kCount - 1 - k : k;
      double s = StartOnce(dpy, kTargets[t]);
      if (s < 0) return 1;
      series[t].v.push_back(s);
    }
  }
  XCloseDisplay(dpy);

  std::printf("Exec to main window mapped: medians of %d (min..max), after one warm-up start each\n",
              runs);
  for (size_t t = 0; t < kCount; ++t) {
    std::printf("  %-12s %8.1f ms (%.1f..%.1f)\n", kTargets[t].label, series[t].Median() * 1e3,
                series[t].Min() * 1e3, series[t].Max() * 1e3);
  }
  double ratio = series[0].Median() / series[1].Median();
  std::printf("  ratio vextramo/bare %.2fx (target: at most %.1fx) %s\n", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "within target" : "ABOVE TARGET");
  std::printf("  ratio text window/bare %.2fx (one line of text and one icon)\n",
              series[2].Median() / series[1].Median());
  if (kCount > 3) {
    std::printf("  ratio before/bare %.2fx\n", series[3].Median() / series[1].Median());
  }
  return 0;
}
