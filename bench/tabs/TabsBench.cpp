// Many tabs at once: the browser's tab strip against a bare WebKitGTK
// program doing the same work (bench_tabs_floor), for a small and for a
// full strip.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_tabs [--runs R] [--tabs N,N,...]
//
// Without arguments it is the driver: for each N (default 50 and 470) it
// starts R (default 3) runs of each side, interleaved, each a process of its
// own with fresh home, data, cache, config and runtime folders, and prints
// the medians and the ratios. With "--vextramo N" it is the browser's runner:
// a window holding a CBrowserTabCtrl on the real WebKit control, opening N
// tabs with AddTab("Tess", address, true) as a tab group does.
//
// A runner reports: the time from the first tab opened to the last page's
// top document completed; the PSS of its whole process tree (itself, the
// web and network processes, the sandbox's bwrap and D-Bus proxy
// processes); with the largest N, the time to switch to another tab and to
// close the current one, each up to the frame that shows it (median of 100);
// and how many tabs lose their page when one web process is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/tabs/PageServer.h"
#include "bench/tabs/TabBench.h"
#include "platform/Registry.h"
#include "platform/webcontrol/WebEngine.h"
#include "platform/webcontrol/WebKitControl.h"
#include "settings/SettingsStore.h"
#include "tabs/BrowserTabCtrl.h"

extern char** environ;

using namespace tabbench;

namespace {

constexpr double kTargetRatio = 1.2;
constexpr double kTargetTotalGiB = 8.0;
constexpr double kTargetActionMs = 16.0;

// How the engine shares web processes in a run: the pages come from `sites`
// sites in turn, and up to `views_per_process` views of one site share a
// process. Given to the driver as --sites and --views-per-process, which
// hands them to both runners.
struct Sharing {
  int sites = 1;
  int views_per_process = platform::WebEngine::kViewsPerProcess;
  // The web processes the sharing rule gives for `tabs` tabs.
  int ExpectedProcesses(int tabs) const {
    int per_site = (tabs + sites - 1) / sites;
    return std::min(sites, tabs) * ((per_site + views_per_process - 1) / views_per_process);
  }
  std::vector<std::string> Args() const {
    return {"--sites", std::to_string(sites), "--views-per-process",
            std::to_string(views_per_process)};
  }
};

// Reads --sites and --views-per-process wherever they are in the arguments,
// and blanks them out for the rest of the parsing.
Sharing ParseSharing(int argc, char** argv) {
  Sharing sharing;
  static char blank[] = "";
  for (int i = 1; i + 1 < argc; ++i) {
    int* target = !std::strcmp(argv[i], "--sites")               ? &sharing.sites
                  : !std::strcmp(argv[i], "--views-per-process") ? &sharing.views_per_process
                                                                 : nullptr;
    if (!target) continue;
    *target = std::max(1, std::atoi(argv[i + 1]));
    argv[i] = argv[i + 1] = blank;
    ++i;
  }
  return sharing;
}

// ---- The browser's runner ----

struct TabState {
  std::string url;
  bool done = false;
};

void CountTermination(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer counter) {
  ++*static_cast<int*>(counter);
}

int RunVextramo(int tabs, bool timed, const Sharing& sharing) {
  int argc = 1;
  char name[] = "bench_tabs";
  char* args[] = {name, nullptr};
  char** argv = args;
  Gtk::Main kit(argc, argv);

  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string store = std::string(config && *config ? config : "/tmp") + "/vextramo/registry.db";
  platform::InstallStore(platform::Registry::Open(store, nullptr, settings::SeedDefaults));
  platform::SetWebControlFactory(platform::MakeWebKitControl);
  PageServer server(sharing.sites);
  platform::WebEngine::Get().set_views_per_process(sharing.views_per_process);

  Gtk::Window window;
  window.set_title("Vextramo tabs");
  window.set_default_size(1024, 768);
  CBrowserTabCtrl strip;
  window.add(strip);
  window.show_all();
  PaintWatch paints(GTK_WIDGET(window.gobj()));
  PumpUntil([&] { return window.get_mapped() && paints.paints() > 0; }, 10000);
  PumpFor(200);

  std::vector<TabState> state(static_cast<size_t>(tabs));
  int completed = 0, terminated = 0;
  Clock::time_point last_completion;
  auto start = Clock::now();
  for (int i = 0; i < tabs; ++i) {
    TabState& tab = state[static_cast<size_t>(i)];
    tab.url = server.Url(i);
    int at = strip.AddTab("Tess", tab.url, true);
    CBrowserPageDlg* page = strip.page(at);
    platform::WebControl* control = page ? page->browser().control() : nullptr;
    if (!control) {
      std::fprintf(stderr, "bench_tabs: tab %d has no control\n", i);
      return 1;
    }
    // Frames report their documents too; only the top one's address counts.
    control->signal_document_complete().connect([&, i](const std::string& uri) {
      TabState& t = state[static_cast<size_t>(i)];
      if (t.done || uri != t.url) return;
      t.done = true;
      ++completed;
      last_completion = Clock::now();
    });
    if (auto* web = dynamic_cast<platform::WebKitControl*>(control)) {
      g_signal_connect(web->web_view(), "web-process-terminated", G_CALLBACK(CountTermination),
                       &terminated);
    }
  }
  double open_loop_ms = Ms(Clock::now() - start);
  bool loaded = WaitAllComplete(&completed, tabs, kLoadTimeoutMs);
  if (!loaded) {
    for (int i = 0; i < strip.tab_count(); ++i) {
      if (state[static_cast<size_t>(i)].done) continue;
      platform::WebControl* control = strip.page(i)->browser().control();
      std::fprintf(stderr, "bench_tabs: tab %d not complete: busy %d, at %s, captioned \"%s\"\n", i,
                   control && control->Busy(),
                   control ? control->LocationURL().c_str() : "(no control)", strip.caption(i).c_str());
    }
  }
  double load_ms = Ms((loaded ? last_completion : Clock::now()) - start);
  PumpFor(kSettleMs);
  TreeMemory memory = MeasureTree(getpid());

  std::map<std::string, double> result = {
      {"ok", loaded ? 1 : 0},
      {"tabs", tabs},
      {"opened", strip.tab_count()},
      {"completed", completed},
      {"load_ms", load_ms},
      {"open_loop_ms", open_loop_ms},
      {"pss_mb", memory.total_mb},
      {"self_mb", memory.self_mb},
      {"web_mb", memory.web_mb},
      {"network_mb", memory.network_mb},
      {"other_mb", memory.other_mb},
      {"web_processes", memory.web_processes},
      {"network_processes", memory.network_processes},
      {"other_processes", memory.other_processes},
      {"unreadable", memory.unreadable},
      {"descriptors", OpenDescriptors()},
      {"sandboxed", platform::WebEngine::Get().sandboxed() ? 1 : 0},
      {"views_per_process", sharing.views_per_process},
      {"sites", sharing.sites},
      {"requests", server.requests()},
  };

  if (timed && loaded) {
    ActionTimes times;
    Clock::time_point painted;
    unsigned seed = 12345;
    for (int k = 0; k < kTimedActions; ++k) {
      PumpFor(kGapMs);
      int target = NextSwitchTarget(&seed, strip.get_n_pages(), strip.get_current_page());
      auto t = Clock::now();
      // What a click on the tab does: the notebook's own switch.
      strip.set_current_page(target);
      if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
      times.switches.push_back(Ms(Clock::now() - t));
      times.switch_paints.push_back(Ms(painted - t));
    }
    // The strip keeps at least one tab of those opened.
    for (int k = 0; k < std::min(kTimedActions, tabs - 1); ++k) {
      PumpFor(kGapMs);
      auto t = Clock::now();
      strip.CloseCurrentTab();
      if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
      times.closes.push_back(Ms(Clock::now() - t));
      times.close_paints.push_back(Ms(painted - t));
    }
    times.AddTo(result);
  }
  result["crash_tabs"] = CrashOneWebProcess(terminated);
  PrintResult(result);
  // Taking 470 views down one by one is no part of the figures.
  std::_Exit(loaded ? 0 : 1);
}

// ---- The driver ----

using Result = std::map<std::string, double>;

std::string SelfPath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("bench_tabs") : path.string();
}

// Waits for the processes the run left behind (web processes outlive the
// runner for a moment; as a subreaper the driver inherits them), and ends
// the ones that do not go by themselves.
void ReapLeftovers() {
  auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid < 0) return;  // no children left
    if (pid > 0) continue;
    if (Clock::now() > deadline) break;
    usleep(20000);
  }
  for (const Process& p : Descendants(getpid())) {
    std::fprintf(stderr, "  ending a process the run left behind: %d %s\n", p.pid, p.comm.c_str());
    kill(p.pid, SIGKILL);
  }
  while (waitpid(-1, nullptr, 0) > 0) {
  }
}

Result Parse(const std::string& output) {
  Result result;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("RESULT ", 0) != 0) continue;
    std::istringstream fields(line.substr(7));
    std::string field;
    while (fields >> field) {
      size_t eq = field.find('=');
      if (eq != std::string::npos) result[field.substr(0, eq)] = std::atof(field.c_str() + eq + 1);
    }
  }
  return result;
}

// Runs one side once in a process of its own, in fresh folders.
Result RunOnce(const std::vector<std::string>& command) {
  bench::TempDir dir("tabs");
  std::map<std::string, std::string> folders = {{"HOME", "/home"},
                                                {"XDG_DATA_HOME", "/data"},
                                                {"XDG_CACHE_HOME", "/cache"},
                                                {"XDG_CONFIG_HOME", "/config"},
                                                {"XDG_RUNTIME_DIR", "/runtime"}};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!folders.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, sub] : folders) {
    std::string path = dir.path() + sub;
    mkdir(path.c_str(), 0700);
    env.push_back(name + "=" + path);
  }
  std::string log = dir.path() + "/log";

  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv, envp;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buffer[4096];
  auto deadline = Clock::now() + std::chrono::minutes(20);
  pollfd fd{out[0], POLLIN, 0};
  for (;;) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "  run timed out\n");
      kill(pid, SIGKILL);
      break;
    }
    if (poll(&fd, 1, 1000) <= 0) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ReapLeftovers();
  Result result = Parse(output);
  if (result.empty() || result["ok"] != 1) {
    std::fprintf(stderr, "  run failed (status %d); its log:\n", status);
    // Without the web processes' complaints about the missing a11y bus.
    // Of the list of pages that did not complete, the first few.
    std::ifstream in(log);
    std::string text, line;
    int incomplete = 0;
    while (std::getline(in, line)) {
      if (line.empty() || line.find("a11y bus") != std::string::npos) continue;
      if (line.find("not complete") != std::string::npos && ++incomplete > 3) continue;
      text += line + "\n";
    }
    if (incomplete > 3) text += "(" + std::to_string(incomplete) + " pages not complete in all)\n";
    if (text.size() > 4000) text = "..." + text.substr(text.size() - 4000);
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  return result;
}

struct Series {
  std::vector<Result> runs;
  int failed = 0;  // runs that stalled and were repeated
  std::vector<double> Values(const char* key) const {
    std::vector<double> v;
    for (const Result& r : runs) {
      auto found = r.find(key);
      if (found != r.end()) v.push_back(found->second);
    }
    return v;
  }
  double Med(const char* key) const { return Median(Values(key)); }
  std::string Text(const char* key, const char* format) const {
    std::vector<double> v = Values(key);
    if (v.empty()) return "-";
    char text[128];
    std::string f = std::string(format) + " (" + format + ".." + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
  }
};

const char* Verdict(bool ok) { return ok ? "ok" : "OVER"; }

void Report(int tabs, const Series& vx, const Series& floor, bool timed, const Sharing& sharing) {
  std::printf("\n== %d tabs: %zu runs of each, interleaved; median (min..max) ==\n", tabs,
              vx.runs.size());
  std::printf("  %-30s %-28s %-28s %s\n", "", "vextramo", "floor", "vextramo/floor");
  double rt = vx.Med("load_ms") / floor.Med("load_ms");
  double rm = vx.Med("pss_mb") / floor.Med("pss_mb");
  std::printf("  %-30s %-28s %-28s %.2fx (target <= %.1fx: %s)\n", "open, first to last page (ms)",
              vx.Text("load_ms", "%.0f").c_str(), floor.Text("load_ms", "%.0f").c_str(), rt,
              kTargetRatio, Verdict(rt <= kTargetRatio));
  std::printf("  %-30s %-28s %-28s %.2fx\n", "  of it the opening loop (ms)",
              vx.Text("open_loop_ms", "%.0f").c_str(), floor.Text("open_loop_ms", "%.0f").c_str(),
              vx.Med("open_loop_ms") / floor.Med("open_loop_ms"));
  std::printf("  %-30s %-28s %-28s %.2fx (target <= %.1fx: %s)\n", "memory, PSS of the tree (MB)",
              vx.Text("pss_mb", "%.0f").c_str(), floor.Text("pss_mb", "%.0f").c_str(), rm,
              kTargetRatio, Verdict(rm <= kTargetRatio));
  struct Part {
    const char* label;
    const char* key;
    const char* count;
  };
  for (const Part& part : {Part{"  this process (MB)", "self_mb", nullptr},
                           Part{"  web processes (MB)", "web_mb", "web_processes"},
                           Part{"  network process (MB)", "network_mb", "network_processes"},
                           Part{"  bwrap, D-Bus proxy (MB)", "other_mb", "other_processes"}}) {
    std::printf("  %-30s %-28s %-28s %.2fx\n", part.label, vx.Text(part.key, "%.0f").c_str(),
                floor.Text(part.key, "%.0f").c_str(), vx.Med(part.key) / floor.Med(part.key));
    if (part.count) {
      std::printf("  %-30s %-28s %-28s\n", "    processes", vx.Text(part.count, "%.0f").c_str(),
                  floor.Text(part.count, "%.0f").c_str());
    }
  }
  double per_tab_vx = vx.Med("pss_mb") / tabs, per_tab_floor = floor.Med("pss_mb") / tabs;
  std::printf("  %-30s %-28.1f %-28.1f\n", "  per tab (MB)", per_tab_vx, per_tab_floor);
  std::printf("  %-30s %-28d %-28d\n", "runs stalled, repeated", vx.failed, floor.failed);
  std::printf("  %-30s %-28s %-28s\n", "file descriptors", vx.Text("descriptors", "%.0f").c_str(),
              floor.Text("descriptors", "%.0f").c_str());
  std::printf("  %-30s %-28s %-28s\n", "unreadable processes",
              vx.Text("unreadable", "%.0f").c_str(), floor.Text("unreadable", "%.0f").c_str());
  std::printf("  %-30s %-28s %-28s\n", "sandboxed", vx.Text("sandboxed", "%.0f").c_str(),
              floor.Text("sandboxed", "%.0f").c_str());
  std::printf("  %-30s %-28s %-28s (%d sites, one process per %d views of a site: %d)\n",
              "web processes", vx.Text("web_processes", "%.0f").c_str(),
              floor.Text("web_processes", "%.0f").c_str(), sharing.sites, sharing.views_per_process,
              sharing.ExpectedProcesses(tabs));
  int sites = std::min(sharing.sites, tabs);
  std::printf("  %-30s %-28.2f %-28.2f\n", "  per site", vx.Med("web_processes") / sites,
              floor.Med("web_processes") / sites);
  std::printf("  %-30s %-28.1f %-28.1f\n", "  web memory per process (MB)",
              vx.Med("web_mb") / std::max(1.0, vx.Med("web_processes")),
              floor.Med("web_mb") / std::max(1.0, floor.Med("web_processes")));
  std::printf("  %-30s %-28s %-28s (views per process: %d)\n", "tabs one web crash takes",
              vx.Text("crash_tabs", "%.0f").c_str(), floor.Text("crash_tabs", "%.0f").c_str(),
              sharing.views_per_process);
  if (timed) {
    double gib = vx.Med("pss_mb") / 1024;
    std::printf("  %-30s %-28.2f %-28.2f (target < %.0f GiB: %s)\n", "total memory (GiB)", gib,
                floor.Med("pss_mb") / 1024, kTargetTotalGiB, Verdict(gib < kTargetTotalGiB));
    double sw = vx.Med("switch_ms"), cl = vx.Med("close_ms");
    std::printf("  %-30s %-28s %-28s (target < %.0f ms: %s)\n", "switch tab, median of 100 (ms)",
                vx.Text("switch_ms", "%.2f").c_str(), floor.Text("switch_ms", "%.2f").c_str(),
                kTargetActionMs, Verdict(sw < kTargetActionMs));
    std::printf("  %-30s %-28s %-28s\n", "  to the first frame (ms)",
                vx.Text("switch_paint_ms", "%.2f").c_str(),
                floor.Text("switch_paint_ms", "%.2f").c_str());
    std::printf("  %-30s %-28s %-28s\n", "  slowest of 100 (ms)",
                vx.Text("switch_max_ms", "%.1f").c_str(),
                floor.Text("switch_max_ms", "%.1f").c_str());
    std::printf("  %-30s %-28s %-28s (target < %.0f ms: %s)\n", "close tab, median of 100 (ms)",
                vx.Text("close_ms", "%.2f").c_str(), floor.Text("close_ms", "%.2f").c_str(),
                kTargetActionMs, Verdict(cl < kTargetActionMs));
    std::printf("  %-30s %-28s %-28s\n", "  to the first frame (ms)",
                vx.Text("close_paint_ms", "%.2f").c_str(),
                floor.Text("close_paint_ms", "%.2f").c_str());
    std::printf("  %-30s %-28s %-28s\n", "  slowest of 100 (ms)",
                vx.Text("close_max_ms", "%.1f").c_str(),
                floor.Text("close_max_ms", "%.1f").c_str());
    std::printf("  %-30s %-28s %-28s\n", "actions not drawn in 2 s",
                vx.Text("action_timeouts", "%.0f").c_str(),
                floor.Text("action_timeouts", "%.0f").c_str());
  }
  std::fflush(stdout);
}

int Drive(int argc, char** argv) {
  Sharing sharing = ParseSharing(argc, argv);
  int runs = 3;
  std::vector<int> counts = {50, 470};
  for (int i = 1; i < argc; ++i) {
    if (!*argv[i]) continue;  // taken by ParseSharing
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--tabs") && i + 1 < argc) {
      counts.clear();
      std::istringstream list(argv[++i]);
      std::string item;
      while (std::getline(list, item, ',')) {
        int n = std::atoi(item.c_str());
        if (n > 0) counts.push_back(std::min(n, CTabStripModel::kMaxTabs));
      }
    } else {
      std::fprintf(stderr,
                   "usage: %s [--runs R] [--tabs N,N,...] [--sites S] [--views-per-process V]\n",
                   argv[0]);
      return 2;
    }
  }
  if (counts.empty()) return 2;
  // Web processes outlive the runner that started them by a moment; they
  // come back to the driver, which waits for them before the next run.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::string self = SelfPath();
  int largest = *std::max_element(counts.begin(), counts.end());
  std::printf(
      "bench_tabs: %zu runs of each side per tab count; %d sites; views of a site per web process: "
      "%d\n",
      static_cast<size_t>(runs), sharing.sites, sharing.views_per_process);
  std::fflush(stdout);
  for (int tabs : counts) {
    bool timed = tabs == largest;
    Series vx, floor;
    for (int r = 0; r < runs; ++r) {
      std::vector<std::string> vx_cmd = {self, "--vextramo", std::to_string(tabs)};
      std::vector<std::string> floor_cmd = {TABS_FLOOR_BINARY, "--tabs", std::to_string(tabs)};
      if (timed) {
        vx_cmd.push_back("--timed");
        floor_cmd.push_back("--timed");
      }
      for (const std::string& arg : sharing.Args()) {
        vx_cmd.push_back(arg);
        floor_cmd.push_back(arg);
      }
      for (int side = 0; side < 2; ++side) {
        bool browser = (side == 0) == (r % 2 == 0);
        // A run whose loads stalled is repeated, twice at most.
        Result result;
        for (int attempt = 0; attempt < 3; ++attempt) {
          result = RunOnce(browser ? vx_cmd : floor_cmd);
          if (result["ok"] == 1) break;
          ++(browser ? vx : floor).failed;
          std::printf("  %d tabs, run %d, %-8s stalled: %.0f of %d pages, %.0f web processes%s\n",
                      tabs, r + 1, browser ? "vextramo" : "floor", result["completed"], tabs,
                      result["web_processes"], attempt < 2 ? "; once more" : "");
          std::fflush(stdout);
        }
        std::printf(
            "  %d tabs, run %d, %-8s %3.0f pages in %7.0f ms, PSS %7.0f MB, %3.0f web processes",
            tabs, r + 1, browser ? "vextramo" : "floor", result["completed"], result["load_ms"],
            result["pss_mb"], result["web_processes"]);
        if (timed) {
          std::printf(", switch %.2f ms, close %.2f ms", result["switch_ms"], result["close_ms"]);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (result["ok"] == 1) (browser ? vx : floor).runs.push_back(result);
      }
    }
    if (vx.runs.empty() || floor.runs.empty()) {
      std::printf("\n== %d tabs: no complete runs of %s ==\n", tabs,
                  vx.runs.empty() ? "vextramo" : "the floor");
      continue;
    }
    Report(tabs, vx, floor, timed, sharing);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && !std::strcmp(argv[1], "--vextramo")) {
    bool timed = argc >= 4 && !std::strcmp(argv[3], "--timed");
    Sharing sharing = ParseSharing(argc, argv);
    return RunVextramo(std::atoi(argv[2]), timed, sharing);
  }
  return Drive(argc, argv);
}
