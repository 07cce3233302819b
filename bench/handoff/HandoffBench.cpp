// Time a later start takes to hand its addresses to the running instance:
// from exec of `vextramo ADDRESS...` until it has ended, the running window
// having opened the addresses. Against a floor measured in the same run: a
// program with nothing but the single-instance protocol
// (bench_handoff_floor) handing the same addresses to the same running
// instance. `--before PATH` also times another build of the browser against
// a running instance of its own (to compare with an earlier version).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_handoff [--runs N] [--before PATH]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fstream>
#include <sstream>

#include "bench/common/BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kHandOffTimeout = std::chrono::seconds(30);

// A running instance of a browser build, in a home of its own.
struct Instance {
  std::unique_ptr<bench::TempDir> home;
  std::vector<std::string> env;
  pid_t pid = 0;
};

// Starts `argv` with `env`, its output into `log`, in a process group of
// its own; returns its pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log) {
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, a[0], &actions, &attr, a.data(), e.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Waits for `pid` until `timeout`; its exit code, or -1 when it was killed
// for taking too long.
int Wait(pid_t pid, std::chrono::seconds timeout) {
  auto deadline = Clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One timed later start; seconds, or a negative number when it failed.
double TimeStart(const std::string& binary, const std::vector<std::string>& addresses,
                 const Instance& instance) {
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), addresses.begin(), addresses.end());
  auto start = Clock::now();
  pid_t pid = Spawn(argv, instance.env, instance.home->File("later.log"));
  if (!pid) return -1;
  int code = Wait(pid, kHandOffTimeout);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return code == 1 ? seconds : -1;
}

bool StartInstance(const std::string& binary, Instance* instance) {
  instance->home = std::make_unique<bench::TempDir>("handoff");
  instance->env = bench::ChildEnvironment(instance->home->path());
  instance->pid = Spawn({binary}, instance->env, instance->home->File("instance.log"));
  if (!instance->pid) return false;
  // Up once it listens: it publishes its socket in the lock beside the
  // store (an earlier build made it in the runtime folder). A later start
  // made before that could take the lock first and become the instance.
  std::string lock = instance->home->path() + "/XDG_CONFIG_HOME/vextramo/instance.lock";
  std::string socket = instance->home->path() + "/XDG_RUNTIME_DIR/vextramo/socket";
  auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    // file_size gives -1 for a lock not made yet: only a written one counts.
    std::error_code socket_ec, lock_ec;
    bool listening = std::filesystem::exists(socket, socket_ec);
    std::uintmax_t written = std::filesystem::file_size(lock, lock_ec);
    if (listening || (!lock_ec && written > 0)) {
      return TimeStart(binary, {"http://127.0.0.1:9/warm-up"}, *instance) > 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Log(const Instance& instance) {
  std::ifstream in(instance.home->File("instance.log"));
  std::stringstream text;
  text << in.rdbuf();
  std::ifstream later(instance.home->File("later.log"));
  text << later.rdbuf();
  std::string s = text.str();
  return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
}

void StopInstance(Instance& instance) {
  if (!instance.pid) return;
  ::kill(-instance.pid, SIGTERM);
  if (Wait(instance.pid, std::chrono::seconds(5)) == -1) ::kill(-instance.pid, SIGKILL);
}

struct Series {
  std::vector<double> seconds;
  int failed = 0;
  double Median() const {
    if (seconds.empty()) return 0;
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
  double Min() const {
    return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
  }
  double Max() const {
    return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end());
  }
};

struct Target {
  std::string label;
  std::string binary;
  Instance* instance;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string before;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--before" && i + 1 < argc) {
      before = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_handoff [--runs N] [--before PATH]\n");
      return 2;
    }
  }
  Instance current, earlier;
  if (!StartInstance(VEXTRAMO_BINARY, &current)) {
    std::fprintf(stderr, "the browser did not come up:\n%s\n", Log(current).c_str());
    StopInstance(current);
    return 1;
  }
  std::vector<Target> targets = {{"vextramo", VEXTRAMO_BINARY, &current},
                                 {"floor", HANDOFF_FLOOR_BINARY, &current}};
  if (!before.empty()) {
    if (!StartInstance(before, &earlier)) {
      std::fprintf(stderr, "the earlier build did not come up:\n%s\n", Log(earlier).c_str());
      StopInstance(earlier);
      StopInstance(current);
      return 1;
    }
    targets.push_back({"before", before, &earlier});
  }

  // One address, and three in one start (an earlier build that takes only
  // one is not given three).
  std::map<std::string, Series> one, three;
  for (int run = 0; run < runs; ++run) {
    std::vector<Target> order = targets;
    if (run % 2) std::reverse(order.begin(), order.end());
    for (const Target& t : order) {
      std::string base = "http://127.0.0.1:9/" + t.label + "-" + std::to_string(run);
      double s = TimeStart(t.binary, {base}, *t.instance);
      if (s < 0)
        ++one[t.label].failed;
      else
        one[t.label].seconds.push_back(s);
      if (t.label == "before") continue;
      s = TimeStart(t.binary, {base + "/a", base + "/b", base + "/c"}, *t.instance);
      if (s < 0)
        ++three[t.label].failed;
      else
        three[t.label].seconds.push_back(s);
    }
  }
  StopInstance(current);
  StopInstance(earlier);

  auto print = [&](const char* what, std::map<std::string, Series>& series) {
    std::printf("%s (medians of %d, min..max)\n", what, runs);
    double floor = series["floor"].Median();
    for (const Target& t : targets) {
      if (!series.count(t.label)) continue;
      const Series& s = series[t.label];
      std::printf("  %-9s %7.1f ms (%.1f..%.1f)  %.2fx floor%s\n", t.label.c_str(),
                  s.Median() * 1000, s.Min() * 1000, s.Max() * 1000,
                  floor > 0 ? s.Median() / floor : 0,
                  s.failed ? ("  " + std::to_string(s.failed) + " failed").c_str() : "");
    }
  };
  print("Later start with one address, exec to exit", one);
  print("Later start with three addresses, exec to exit", three);
  if (!before.empty() && one["before"].Median() > 0) {
    std::printf("vextramo / before, one address: %.2fx\n",
                one["vextramo"].Median() / one["before"].Median());
  }
  return 0;
}
