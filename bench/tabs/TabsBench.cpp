// Many tabs at once: the browser's tab strip on the real engine against a
// bare WebKitGTK program doing the same work (bench_tabs_floor).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_tabs [--runs R] [--live N] [--group N]
//       [--no-unload]
//
// Without arguments it is the driver. It opens a tab group of 50 pages with
// the load setting off (every page loads) against the floor's 50 live views,
// and a group of 470 with the setting on (only the current tab loads)
// against the floor's 470 live views and its one live tab, then the 50
// pages once more before and after a memory warning; R (default 3)
// runs of each side, interleaved, each a process of its own with fresh
// home, data, cache, config and runtime folders, then the medians and the
// ratios. With "--vextramo N --all|--when-shown [--timed]" it is the
// browser's runner: a window holding a CBrowserTabCtrl on the real WebKit
// control that opens an N-item group as the group menu does.
//
// A runner reports: the time from opening the group until every tab is
// shown and every page that loads (all of them, or the current one) has
// completed; the PSS of its whole process tree (itself, the web and network
// processes, the sandbox's bwrap and D-Bus proxy processes); the CPU the tree
// uses and the main loop's wake-ups over 10 s with nothing to do; when
// timed, the time to show a tab for the first time until it has loaded, to
// switch between two loaded tabs and to close the current tab, each up to
// the frame that shows it (medians); and how many tabs lose their page when
// one web process is killed.
//
// With "--vextramo N --unload" the runner loads N pages, shows each once,
// measures, then has the tabs hidden long enough unloaded as a memory
// warning does (the model's clock moved on) and measures again.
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
#include "groups/GroupStore.h"
#include "platform/Registry.h"
#include "platform/webcontrol/WebEngine.h"
#include "platform/webcontrol/WebKitControl.h"
#include "settings/SettingsStore.h"
#include "tabs/BrowserTabCtrl.h"
#include "tabs/GroupOpener.h"

extern char** environ;

using namespace tabbench;

namespace {

// Every page live: time and memory against the bare program.
constexpr double kTargetLiveTime = 1.1;
constexpr double kTargetLiveMemory = 1.05;
// A group loading when shown: at most 0.5 s and a tenth of the bare
// program's time for as many live views; memory at most 1.2 times one live
// tab plus 1 MB a tab.
constexpr double kTargetGroupMs = 500;
constexpr double kTargetGroupRatio = 0.1;
constexpr double kTargetGroupMemory = 1.2;
constexpr double kTargetIdleRatio = 1.2;
constexpr double kTargetActionMs = 16.0;
// How many tabs are shown for the first time, timed until loaded.
constexpr int kFirstShows = 20;

// How the engine shares web processes in a run: the pages come from `sites`
// sites in turn, and up to `views_per_process` views of one site share a
// process. Given to the driver as --sites and --views-per-process, which
// hands them to both runners.
struct Sharing {
  int sites = 1;
  int views_per_process = platform::WebEngine::kViewsPerProcess;
  // The web processes the sharing rule gives for `tabs` live tabs.
  int ExpectedProcesses(int tabs) const {
    int per_site = (tabs + sites - 1) / sites;
    return std::min(sites, tabs) * ((per_site + views_per_process - 1) / views_per_process);
  }
  std::vector<std::string> Args() const {
    return {"--sites", std::to_string(sites), "--views-per-process",
            std::to_string(views_per_process)};
  }
};
Sharing g_sharing;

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

// A window with the tab strip on the real engine, opening tab groups.
class Browser {
 public:
  explicit Browser(int tabs) : state_(static_cast<size_t>(tabs)) {
    window_.set_title("Vextramo tabs");
    window_.set_default_size(1024, 768);
    window_.add(strip_);
    window_.show_all();
    // Each page that loads reports its top document; frames report other
    // addresses.
    strip_.model().signal_loaded().connect(sigc::mem_fun(*this, &Browser::Watch));
  }

  // Stores a group of the server's pages, and the load setting as given.
  void StoreGroup(PageServer& server, bool load_when_shown) {
    std::vector<groups::GroupItem> items;
    for (size_t i = 0; i < state_.size(); ++i) {
      state_[i].url = server.Url(static_cast<int>(i));
      items.push_back({std::to_string(i), state_[i].url});
    }
    if (groups::WriteGroupItems("Bench", items) != 0) {
      std::fprintf(stderr, "bench_tabs: the group could not be stored\n");
      std::_Exit(1);
    }
    settings::WriteOption(settings::key::kClose, {"0", "1"}, "0", "0");
    const char* token = load_when_shown ? "1" : "0";
    settings::WriteOption(settings::key::kLoadWhenShown, {"0", "1"}, token, token);
  }

  // Opens the group as the group menu does; returns when every tab is in
  // the strip.
  void OpenGroup() {
    groups::OpenGroup("Bench", "Tess", opener_);
    opener_.Run();
    PumpUntil([&] { return !opener_.busy(); }, kLoadTimeoutMs);
  }

  // The tab of the strip showing page `i` of the server.
  int TabOf(size_t i) const {
    for (int t = 0; t < strip_.tab_count(); ++t) {
      if (strip_.tab_address(t) == state_[i].url) return t;
    }
    return -1;
  }
  bool Done(int tab) const {
    for (const TabState& s : state_) {
      if (s.url == strip_.tab_address(tab)) return s.done;
    }
    return false;
  }

  CBrowserTabCtrl& strip() { return strip_; }
  Gtk::Window& window() { return window_; }
  const std::vector<TabState>& state() const { return state_; }
  int completed = 0;
  int terminated = 0;
  Clock::time_point last_completion;

 private:
  void Watch(int index) {
    CBrowserPageDlg* page = strip_.page(index);
    platform::WebControl* control = page ? page->browser().control() : nullptr;
    if (!control) return;
    std::string url = strip_.tab_address(index);
    control->signal_document_complete().connect([this, url](const std::string& uri) {
      for (TabState& t : state_) {
        if (t.url != url || t.done || uri != url) continue;
        t.done = true;
        ++completed;
        last_completion = Clock::now();
      }
    });
    if (auto* web = dynamic_cast<platform::WebKitControl*>(control)) {
      g_signal_connect(web->web_view(), "web-process-terminated", G_CALLBACK(CountTermination),
                       &terminated);
    }
  }

  std::vector<TabState> state_;
  Gtk::Window window_;
  CBrowserTabCtrl strip_;
  CGroupOpener opener_{strip_};
};

// The timed actions with a strip of tabs that have not loaded but the
// current one: switching to a tab that has not loaded until its page has,
// switching between two loaded tabs, and closing the current tab.
void TimeActions(Browser& browser, PaintWatch& paints, std::map<std::string, double>& result) {
  CBrowserTabCtrl& strip = browser.strip();
  ActionTimes times;
  std::vector<double> first_loads;
  Clock::time_point painted;
  unsigned seed = 12345;
  // At most as many as there are tabs that have not loaded.
  for (int k = 0; k < std::min(kFirstShows, strip.tab_count() - 1); ++k) {
    PumpFor(kGapMs);
    int target = strip.current_tab();
    while (strip.page(target)) target = NextSwitchTarget(&seed, strip.tab_count(), target);
    auto t = Clock::now();
    strip.set_current_page(target);  // a click on the tab
    if (!PumpUntil([&] { return browser.Done(target); }, kStallMs)) ++times.timeouts;
    first_loads.push_back(Ms(Clock::now() - t));
  }
  result["first_show_ms"] = Median(first_loads);
  result["first_show_max_ms"] = Max(first_loads);
  // Between the last two tabs shown, both loaded.
  int a = strip.current_tab(), b = a;
  for (int t = 0; t < strip.tab_count(); ++t) {
    if (t != a && strip.page(t)) b = t;
  }
  for (int k = 0; k < kTimedActions; ++k) {
    PumpFor(kGapMs);
    int target = strip.current_tab() == a ? b : a;
    auto t = Clock::now();
    strip.set_current_page(target);
    if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
    times.switches.push_back(Ms(Clock::now() - t));
    times.switch_paints.push_back(Ms(painted - t));
  }
  for (int k = 0; k < std::min(kTimedActions, strip.tab_count() - 1); ++k) {
    PumpFor(kGapMs);
    auto t = Clock::now();
    strip.CloseCurrentTab();
    if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
    times.closes.push_back(Ms(Clock::now() - t));
    times.close_paints.push_back(Ms(painted - t));
  }
  times.AddTo(result);
}

// What a browser runner starts from: the toolkit, a store in its config
// folder, the real engine control sharing processes as asked. The runners
// end with _Exit, so the toolkit is kept for the process's life.
void StartRunner() {
  static int argc = 1;
  static char name[] = "bench_tabs";
  static char* args[] = {name, nullptr};
  static char** argv = args;
  static Gtk::Main kit(argc, argv);

  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string store = std::string(config && *config ? config : "/tmp") + "/vextramo/registry.db";
  platform::InstallStore(platform::Registry::Open(store, nullptr, settings::SeedDefaults));
  platform::SetWebControlFactory(platform::MakeWebKitControl);
  platform::WebEngine::Get().set_views_per_process(g_sharing.views_per_process);
}

int RunVextramo(int tabs, bool load_when_shown, bool timed) {
  StartRunner();
  PageServer server(g_sharing.sites);

  Browser browser(tabs);
  CBrowserTabCtrl& strip = browser.strip();
  PaintWatch paints(GTK_WIDGET(browser.window().gobj()));
  PumpUntil([&] { return browser.window().get_mapped() && paints.paints() > 0; }, 10000);
  PumpFor(200);

  // Done when every tab is in the strip and drawn, and every page that
  // loads has completed: all of them, or the current one only.
  browser.StoreGroup(server, load_when_shown);
  // The engine exists before a group is opened (the start tab made it), as
  // the floor's does before it starts its clock.
  platform::WebEngine::Get();
  auto start = Clock::now();
  browser.OpenGroup();
  double open_loop_ms = Ms(Clock::now() - start);
  paints.WaitDrawnAndIdle();
  double shown_ms = Ms(Clock::now() - start);
  int to_load = load_when_shown ? 1 : tabs;
  bool loaded = WaitAllComplete(&browser.completed, to_load, kLoadTimeoutMs);
  if (!loaded) {
    for (int i = 0; i < strip.tab_count(); ++i) {
      CBrowserPageDlg* page = strip.page(i);
      if (!page || browser.Done(i)) continue;
      platform::WebControl* control = page->browser().control();
      std::fprintf(stderr, "bench_tabs: tab %d not complete: busy %d, at %s\n", i,
                   control && control->Busy(),
                   control ? control->LocationURL().c_str() : "(no control)");
    }
  }
  double load_ms =
      std::max(shown_ms, Ms((loaded ? browser.last_completion : Clock::now()) - start));
  PumpFor(kSettleMs);
  TreeFigures tree = MeasureTreeAtRest();

  std::map<std::string, double> result = {
      {"ok", loaded ? 1 : 0},
      {"tabs", tabs},
      {"opened", strip.tab_count()},
      {"completed", browser.completed},
      {"load_ms", load_ms},
      {"open_loop_ms", open_loop_ms},
      {"shown_ms", shown_ms},
      {"busy_timer_idle", strip.busy_timer_running() ? 1 : 0},
      {"descriptors", tree.descriptors},
      {"sandboxed", platform::WebEngine::Get().sandboxed() ? 1 : 0},
      {"views_per_process", g_sharing.views_per_process},
      {"sites", g_sharing.sites},
      {"requests", server.requests()},
  };
  tree.AddTo(result);
  if (timed && loaded) TimeActions(browser, paints, result);
  result["crash_tabs"] = CrashOneWebProcess(browser.terminated);
  PrintResult(result);
  // Taking the views down one by one is no part of the figures.
  std::_Exit(loaded ? 0 : 1);
}

// N pages loaded and each shown once, then a memory warning's unloading.
int RunUnload(int tabs) {
  StartRunner();
  PageServer server(g_sharing.sites);

  Browser browser(tabs);
  CBrowserTabCtrl& strip = browser.strip();
  std::chrono::steady_clock::duration later{};
  strip.model().SetClock([&] { return std::chrono::steady_clock::now() + later; });
  PaintWatch paints(GTK_WIDGET(browser.window().gobj()));
  PumpUntil([&] { return browser.window().get_mapped() && paints.paints() > 0; }, 10000);
  browser.StoreGroup(server, false);
  browser.OpenGroup();
  paints.WaitDrawnAndIdle();
  bool loaded = WaitAllComplete(&browser.completed, tabs, kLoadTimeoutMs);
  // Each tab shown once, as a user who looked at them all; the last stays current.
  int current = strip.current_tab();
  for (int i = 0; i < strip.tab_count(); ++i) {
    strip.model().Select(i);
    paints.WaitDrawnAndIdle();
  }
  strip.model().Select(current);
  PumpFor(kSettleMs);
  TreeMemory shown = MeasureTree(getpid());

  later = CBrowserTabCtrl::kUnloadAfterHidden;
  int unloaded = strip.model().UnloadHidden(CBrowserTabCtrl::kUnloadAfterHidden);
  PumpFor(kSettleMs);
  TreeMemory after = MeasureTree(getpid());

  PrintResult({
      {"ok", loaded ? 1 : 0},
      {"tabs", tabs},
      {"completed", browser.completed},
      {"load_ms", 0},
      {"pss_mb", shown.total_mb},
      {"web_processes", shown.web_processes},
      {"unloaded", unloaded},
      {"after_pss_mb", after.total_mb},
      {"after_self_mb", after.self_mb},
      {"after_web_mb", after.web_mb},
      {"after_web_processes", after.web_processes},
      {"self_mb", shown.self_mb},
      {"web_mb", shown.web_mb},
  });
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

void Row(const char* label, const Series& vx, const Series& floor, const char* key,
         const char* format) {
  std::printf("  %-34s %-26s %-26s", label, vx.Text(key, format).c_str(),
              floor.Text(key, format).c_str());
}

// The figures both kinds of run share: memory by part, idle, processes.
void ReportCommon(int tabs, const Series& vx, const Series& floor) {
  struct Part {
    const char* label;
    const char* key;
    const char* count;
  };
  for (const Part& part : {Part{"  this process (MB)", "self_mb", nullptr},
                           Part{"  web processes (MB)", "web_mb", "web_processes"},
                           Part{"  network process (MB)", "network_mb", "network_processes"},
                           Part{"  bwrap, D-Bus proxy (MB)", "other_mb", "other_processes"}}) {
    Row(part.label, vx, floor, part.key, "%.0f");
    std::printf("\n");
    if (part.count) {
      Row("    processes", vx, floor, part.count, "%.0f");
      std::printf("\n");
    }
  }
  double ri = vx.Med("idle_cpu") / std::max(floor.Med("idle_cpu"), 0.01);
  Row("idle, CPU of the tree over 10 s (%)", vx, floor, "idle_cpu", "%.2f");
  std::printf("%.2fx (target <= %.1fx: %s)\n", ri, kTargetIdleRatio,
              Verdict(ri <= kTargetIdleRatio));
  Row("  of it this process (%)", vx, floor, "idle_self_cpu", "%.2f");
  std::printf("\n");
  Row("  of it the web processes (%)", vx, floor, "idle_web_cpu", "%.2f");
  std::printf("\n");
  Row("  main-loop wake-ups in 10 s", vx, floor, "idle_wakeups", "%.0f");
  std::printf("\n");
  std::printf("  %-34s %-26s\n", "  busy report running while idle",
              vx.Text("busy_timer_idle", "%.0f").c_str());
  std::printf("  %-34s %-26d %-26d\n", "runs stalled, repeated", vx.failed, floor.failed);
  Row("file descriptors", vx, floor, "descriptors", "%.0f");
  std::printf("\n");
  Row("sandboxed", vx, floor, "sandboxed", "%.0f");
  std::printf("\n");
  Row("web processes, live ones", vx, floor, "web_processes", "%.0f");
  std::printf("(%d sites, one per %d views of a site: %d for %d live tabs)\n", g_sharing.sites,
              g_sharing.views_per_process, g_sharing.ExpectedProcesses(tabs), tabs);
  Row("tabs one web crash takes", vx, floor, "crash_tabs", "%.0f");
  std::printf("\n");
}

void Header(const char* what, const Series& vx) {
  std::printf("\n== %s: %zu runs of each, interleaved; median (min..max) ==\n", what,
              vx.runs.size());
  std::printf("  %-34s %-26s %-26s %s\n", "", "vextramo", "floor", "vextramo/floor");
}

// Every page loads at once: the browser against the bare program with as
// many views, sharing processes the same way.
void ReportLive(int tabs, const Series& vx, const Series& floor) {
  std::string what = std::to_string(tabs) + " live pages (the load setting off)";
  Header(what.c_str(), vx);
  double rt = vx.Med("load_ms") / floor.Med("load_ms");
  double rm = vx.Med("pss_mb") / floor.Med("pss_mb");
  Row("open, first to last page (ms)", vx, floor, "load_ms", "%.0f");
  std::printf("%.2fx (target <= %.2fx: %s)\n", rt, kTargetLiveTime, Verdict(rt <= kTargetLiveTime));
  Row("  every tab in the strip (ms)", vx, floor, "open_loop_ms", "%.0f");
  std::printf("%.2fx\n", vx.Med("open_loop_ms") / floor.Med("open_loop_ms"));
  Row("memory, PSS of the tree (MB)", vx, floor, "pss_mb", "%.0f");
  std::printf("%.2fx (target <= %.2fx: %s)\n", rm, kTargetLiveMemory,
              Verdict(rm <= kTargetLiveMemory));
  ReportCommon(tabs, vx, floor);
}

// A group whose tabs load when first shown, against the bare program with
// as many live views, and against one live tab for memory.
void ReportGroup(int tabs, const Series& vx, const Series& floor, const Series& one) {
  std::string what = "a " + std::to_string(tabs) + "-item group, tabs loading when first shown";
  Header(what.c_str(), vx);
  double open = vx.Med("load_ms"), rt = open / floor.Med("load_ms");
  Row("open: all shown, current loaded (ms)", vx, floor, "load_ms", "%.0f");
  std::printf("%.3fx (target <= %.0f ms: %s; <= %.1fx: %s)\n", rt, kTargetGroupMs,
              Verdict(open <= kTargetGroupMs), kTargetGroupRatio, Verdict(rt <= kTargetGroupRatio));
  std::printf("  %-34s %-26s\n", "  all tabs in the strip (ms)",
              vx.Text("open_loop_ms", "%.0f").c_str());
  std::printf("  %-34s %-26s\n", "  and drawn (ms)", vx.Text("shown_ms", "%.0f").c_str());
  double memory = vx.Med("pss_mb"), allowed = kTargetGroupMemory * one.Med("pss_mb") + tabs * 1.0;
  Row("memory, PSS of the tree (MB)", vx, floor, "pss_mb", "%.0f");
  std::printf("%.2fx\n", memory / floor.Med("pss_mb"));
  std::printf("  %-34s %-26s %-26s (target <= %.1f x one + %d MB = %.0f MB: %s)\n",
              "  one live tab, floor (MB)", "", one.Text("pss_mb", "%.0f").c_str(),
              kTargetGroupMemory, tabs, allowed, Verdict(memory <= allowed));
  ReportCommon(tabs, vx, floor);
  std::printf("  %-34s %-26s\n", "first show of a tab, to loaded (ms)",
              vx.Text("first_show_ms", "%.1f").c_str());
  std::printf("  %-34s %-26s\n", "  slowest of 20 (ms)",
              vx.Text("first_show_max_ms", "%.1f").c_str());
  double sw = vx.Med("switch_ms"), cl = vx.Med("close_ms");
  Row("switch between loaded tabs (ms)", vx, floor, "switch_ms", "%.2f");
  std::printf("(target < %.0f ms: %s)\n", kTargetActionMs, Verdict(sw < kTargetActionMs));
  Row("  to the first frame (ms)", vx, floor, "switch_paint_ms", "%.2f");
  std::printf("\n");
  Row("  slowest of 100 (ms)", vx, floor, "switch_max_ms", "%.1f");
  std::printf("\n");
  Row("close the current tab (ms)", vx, floor, "close_ms", "%.2f");
  std::printf("(target < %.0f ms: %s)\n", kTargetActionMs, Verdict(cl < kTargetActionMs));
  Row("  to the first frame (ms)", vx, floor, "close_paint_ms", "%.2f");
  std::printf("\n");
  Row("  slowest of 100 (ms)", vx, floor, "close_max_ms", "%.1f");
  std::printf("\n");
  Row("actions not done in time", vx, floor, "action_timeouts", "%.0f");
  std::printf("\n");
  std::printf(
      "  (the floor's switches go between any two of its live views, its closes\n"
      "  destroy the current view; the browser's closes make a tab that has not\n"
      "  loaded current, which loads.)\n");
}

// Live pages, each shown once, before and after a memory warning unloads
// the tabs hidden long enough (all but the current one).
void ReportUnload(int tabs, const Series& vx) {
  std::printf("\n== %d pages shown once, then a memory warning: %zu runs; median (min..max) ==\n",
              tabs, vx.runs.size());
  std::printf("  %-34s %-26s %-26s %s\n", "", "shown", "after the warning", "after/shown");
  struct Part {
    const char* label;
    const char* before;
    const char* after;
  };
  for (const Part& part : {Part{"memory, PSS of the tree (MB)", "pss_mb", "after_pss_mb"},
                           Part{"  this process (MB)", "self_mb", "after_self_mb"},
                           Part{"  web processes (MB)", "web_mb", "after_web_mb"},
                           Part{"  web processes", "web_processes", "after_web_processes"}}) {
    std::printf("  %-34s %-26s %-26s %.2fx\n", part.label, vx.Text(part.before, "%.0f").c_str(),
                vx.Text(part.after, "%.0f").c_str(),
                vx.Med(part.after) / std::max(vx.Med(part.before), 0.01));
  }
  std::printf("  %-34s %-26s\n", "tabs unloaded", vx.Text("unloaded", "%.0f").c_str());
}

// Runs one side R times into `series`, a stalled run repeated twice at most.
void RunSeries(const std::vector<std::string>& command, const char* side, int tabs, int runs,
               Series* series) {
  for (int r = 0; r < runs; ++r) {
    Result result;
    for (int attempt = 0; attempt < 3; ++attempt) {
      result = RunOnce(command);
      if (result["ok"] == 1) break;
      ++series->failed;
      std::printf("  %d tabs, run %d, %-8s stalled: %.0f pages done, %.0f web processes%s\n", tabs,
                  r + 1, side, result["completed"], result["web_processes"],
                  attempt < 2 ? "; once more" : "");
      std::fflush(stdout);
    }
    std::printf(
        "  %d tabs, run %d, %-8s %7.0f ms, PSS %7.0f MB, idle %.2f %% CPU, %3.0f web processes\n",
        tabs, r + 1, side, result["load_ms"], result["pss_mb"], result["idle_cpu"],
        result["web_processes"]);
    std::fflush(stdout);
    if (result["ok"] == 1) series->runs.push_back(result);
  }
}

int Drive(int argc, char** argv) {
  int runs = 3, live = 50, group = CTabStripModel::kMaxTabs;
  bool unload = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--live") && i + 1 < argc) {
      live = std::clamp(std::atoi(argv[++i]), 0, CTabStripModel::kMaxTabs);
    } else if (!std::strcmp(argv[i], "--group") && i + 1 < argc) {
      group = std::clamp(std::atoi(argv[++i]), 0, CTabStripModel::kMaxTabs);
    } else if (!std::strcmp(argv[i], "--no-unload")) {
      unload = false;
    } else if (*argv[i]) {
      std::fprintf(
          stderr,
          "usage: %s [--runs R] [--live N] [--group N] [--no-unload] [--sites S] "
          "[--views-per-process V]\n",
          argv[0]);
      return 2;
    }
  }
  // Web processes outlive the runner that started them by a moment; they
  // come back to the driver, which waits for them before the next run.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::string self = SelfPath();
  auto with_sharing = [](std::vector<std::string> cmd) {
    for (const std::string& arg : g_sharing.Args()) cmd.push_back(arg);
    return cmd;
  };
  auto floor_cmd = [&](int tabs, bool timed) {
    std::vector<std::string> cmd = {TABS_FLOOR_BINARY, "--tabs", std::to_string(tabs)};
    if (timed) cmd.push_back("--timed");
    return with_sharing(cmd);
  };
  std::printf("bench_tabs: %d runs of each side; %d sites; views of a site per web process: %d\n",
              runs, g_sharing.sites, g_sharing.views_per_process);
  std::fflush(stdout);
  // The two sides alternate which goes first from run to run.
  auto interleave = [&](const std::vector<std::string>& vx_cmd,
                        const std::vector<std::string>& fl_cmd, int tabs, Series* vx, Series* fl) {
    for (int r = 0; r < runs; ++r) {
      bool browser_first = r % 2 == 0;
      for (int side = 0; side < 2; ++side) {
        bool browser = (side == 0) == browser_first;
        RunSeries(browser ? vx_cmd : fl_cmd, browser ? "vextramo" : "floor", tabs, 1,
                  browser ? vx : fl);
      }
    }
  };
  if (live > 0) {
    Series vx, fl;
    interleave(with_sharing({self, "--vextramo", std::to_string(live), "--all"}),
               floor_cmd(live, false), live, &vx, &fl);
    if (!vx.runs.empty() && !fl.runs.empty()) ReportLive(live, vx, fl);
  }
  if (live > 0 && unload) {
    Series vx;
    RunSeries(with_sharing({self, "--vextramo", std::to_string(live), "--unload"}), "vextramo",
              live, runs, &vx);
    if (!vx.runs.empty()) ReportUnload(live, vx);
  }
  if (group > 0) {
    Series vx, fl, one;
    interleave(with_sharing({self, "--vextramo", std::to_string(group), "--when-shown", "--timed"}),
               floor_cmd(group, true), group, &vx, &fl);
    RunSeries(floor_cmd(1, false), "floor", 1, runs, &one);
    if (!vx.runs.empty() && !fl.runs.empty() && !one.runs.empty()) {
      ReportGroup(group, vx, fl, one);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_sharing = ParseSharing(argc, argv);
  // The runner: --vextramo N (--all | --when-shown [--timed] | --unload) [sharing].
  if (argc >= 4 && !std::strcmp(argv[1], "--vextramo") && !std::strcmp(argv[3], "--unload")) {
    return RunUnload(std::atoi(argv[2]));
  }
  if (argc >= 4 && !std::strcmp(argv[1], "--vextramo")) {
    bool when_shown = !std::strcmp(argv[3], "--when-shown");
    bool timed = argc >= 5 && !std::strcmp(argv[4], "--timed");
    return RunVextramo(std::atoi(argv[2]), when_shown, timed);
  }
  return Drive(argc, argv);
}
