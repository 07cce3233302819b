// Time from exec until the start tab's page has completely loaded, for the
// browser started with a page address and for a bare WebKitGTK window
// (bench_bare_webkit) loading the same address.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_startup_page [RUNS]
//       [--vextramo PATH] [--bare PATH] [--only vextramo|bare] [--verbose]
//
// --verbose prints each start's steps, with its CLOCK_MONOTONIC exec time
// so the start can be found in a profile taken with `perf record -k
// CLOCK_MONOTONIC`.
//
// The page comes from this process's own server on 127.0.0.1. It has a
// style sheet and an image, and its load handler asks the server for
// /done; the time that request arrives is the end of the start. Nothing in
// the started programs is instrumented. The same main loop also watches the
// X server for the main window being mapped and notes when the page itself
// was asked for, which splits each start in three.
//
// Each start gets a fresh home and XDG folders, so the browser starts as
// the first instance on a fresh store every time. Afterwards the started
// program and everything below it (the engine's processes, the sandbox) are
// ended and the folders removed. This process is made a subreaper, so
// whatever the started program leaves behind is reparented here and can be
// found and ended as well.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"

extern char** environ;

namespace {

// The start page loads at most this much later than in the bare program.
constexpr double kTargetRatio = 1.1;
constexpr auto kLoadTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(5);
constexpr auto kLeftoverTimeout = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

#ifndef VEXTRAMO_BINARY
#define VEXTRAMO_BINARY ""
#endif
#ifndef BARE_WEBKIT_BINARY
#define BARE_WEBKIT_BINARY ""
#endif

struct Target {
  std::string label;
  std::string binary;
  const char* title;  // the main window's name starts with this
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---------------------------------------------------------------------------
// The page server.

const char kStyle[] =
    "body{font:16px/1.5 sans-serif;margin:2em auto;max-width:48em;color:#222;background:#fafafa}"
    "h1{font-size:2em;margin:0 0 .5em}p{margin:0 0 1em}"
    "img{float:right;margin:0 0 1em 1em}";

const char kImage[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"120\" viewBox=\"0 0 160 120\">"
    "<rect width=\"160\" height=\"120\" rx=\"12\" fill=\"#3a6ea5\"/>"
    "<circle cx=\"80\" cy=\"60\" r=\"36\" fill=\"#f5c542\"/></svg>";

std::string StartPage(const std::string& run) {
  std::string body;
  for (int i = 0; i < 8; ++i) {
    body += "<p>Paragraph " + std::to_string(i + 1) +
            " of the start page. It is plain text set in the page's own style sheet, long "
            "enough to wrap over a few lines at the window's width.</p>";
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Start page</title>"
         "<link rel=\"stylesheet\" href=\"/start.css?run=" + run + "\"></head><body>"
         "<h1>Start page</h1><img src=\"/start.svg?run=" + run + "\" width=\"160\" height=\"120\" alt=\"\">" +
         body +
         "<script>addEventListener('load', () => {"
         " fetch('/done?run=" + run + "&t=' + Math.round(performance.now()), {cache: 'no-store'});"
         "});</script></body></html>";
}

// When the requests of one start arrived here.
struct Arrivals {
  std::optional<Clock::time_point> page, done;
  double in_page_ms = -1;  // the page's own clock at its load handler
};

class PageServer {
 public:
  PageServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      std::fprintf(stderr, "bench_startup_page: cannot listen: %s\n", error->message);
      std::exit(1);
    }
    GSList* uris = soup_server_get_uris(server_);
    gchar* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    base_ = text;
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
  }
  ~PageServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string PageUrl(const std::string& run) const { return base_ + "/start.html?run=" + run; }
  Arrivals& arrivals(const std::string& run) { return arrivals_[run]; }

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* c_path, GHashTable* query,
                     gpointer self) {
    auto now = Clock::now();
    auto* server = static_cast<PageServer*>(self);
    std::string path = c_path;
    const char* run = query ? static_cast<const char*>(g_hash_table_lookup(query, "run")) : nullptr;
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    auto respond = [&](const char* type, const std::string& body) {
      soup_server_message_set_status(message, 200, nullptr);
      soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
    };
    if (path == "/start.html" && run) {
      Arrivals& a = server->arrivals_[run];
      if (!a.page) a.page = now;
      respond("text/html; charset=utf-8", StartPage(run));
    } else if (path == "/start.css") {
      respond("text/css", kStyle);
    } else if (path == "/start.svg") {
      respond("image/svg+xml", kImage);
    } else if (path == "/done" && run) {
      Arrivals& a = server->arrivals_[run];
      if (!a.done) {
        a.done = now;
        const char* t = static_cast<const char*>(g_hash_table_lookup(query, "t"));
        if (t) a.in_page_ms = std::atof(t);
      }
      soup_server_message_set_status(message, 204, nullptr);
    } else {
      soup_server_message_set_status(message, 404, nullptr);
    }
  }

  SoupServer* server_ = nullptr;
  std::string base_;
  std::map<std::string, Arrivals> arrivals_;
};

// ---------------------------------------------------------------------------
// The X server: when a top-level window with a given name is mapped.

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

class MapWatch {
 public:
  explicit MapWatch(Display* dpy) : dpy_(dpy) {
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XFlush(dpy_);
    source_ = g_unix_fd_add(ConnectionNumber(dpy_), G_IO_IN, OnReadable, this);
  }
  ~MapWatch() { g_source_remove(source_); }
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  // Forgets earlier starts' windows and waits for one named `prefix`.
  void Expect(const char* prefix) {
    Drain();
    prefix_ = prefix;
    unnamed_.clear();
    mapped_.reset();
  }
  const std::optional<Clock::time_point>& mapped() const { return mapped_; }
  int fd() const { return ConnectionNumber(dpy_); }
  // Reads whatever has arrived; also called before the loop blocks, since
  // Xlib may already hold events it read while answering a request.
  void Drain() {
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (!prefix_ || mapped_) continue;
      Window w = 0;
      if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(dpy_)) {
        w = ev.xmap.window;
        // Select first, then look: a name set in between still arrives.
        XSelectInput(dpy_, w, PropertyChangeMask);
        unnamed_.push_back(w);
      } else if (ev.type == PropertyNotify && ev.xproperty.atom == XA_WM_NAME &&
                 std::find(unnamed_.begin(), unnamed_.end(), ev.xproperty.window) != unnamed_.end()) {
        w = ev.xproperty.window;
      }
      if (w && NameStarts(dpy_, w, prefix_)) mapped_ = Clock::now();
    }
  }

 private:
  static gboolean OnReadable(int, GIOCondition, gpointer self) {
    static_cast<MapWatch*>(self)->Drain();
    return G_SOURCE_CONTINUE;
  }

  Display* dpy_;
  guint source_ = 0;
  const char* prefix_ = nullptr;
  std::vector<Window> unnamed_;
  std::optional<Clock::time_point> mapped_;
};

// ---------------------------------------------------------------------------
// Processes.

struct ProcInfo {
  pid_t pid;
  pid_t ppid;
  std::string comm;
};

std::vector<ProcInfo> AllProcesses() {
  std::vector<ProcInfo> all;
  DIR* dir = ::opendir("/proc");
  if (!dir) return all;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (!end || *end || pid <= 0) continue;
    std::string text = bench::ReadProcFile("/proc/" + std::string(e->d_name) + "/stat");
    // pid (comm) state ppid ...; comm may hold spaces and parentheses.
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    all.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(ppid),
                   text.substr(open + 1, close - open - 1)});
  }
  ::closedir(dir);
  return all;
}

// Every living process below this one.
std::vector<ProcInfo> Descendants() {
  std::vector<ProcInfo> all = AllProcesses(), found;
  std::set<pid_t> tree = {::getpid()};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const ProcInfo& p : all) {
      if (tree.count(p.pid) || !tree.count(p.ppid)) continue;
      tree.insert(p.pid);
      found.push_back(p);
      grew = true;
    }
  }
  return found;
}

void ReapAll() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Ends the started program (SIGTERM, then SIGKILL if it lingers), then
// everything still living below this process: what it started, and what it
// orphaned, which the subreaper setting brings here.
void StopAll(pid_t pid) {
  if (pid > 0) {
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    auto deadline = Clock::now() + kExitTimeout;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        break;
      }
      ::usleep(2000);
    }
  }
  auto deadline = Clock::now() + kLeftoverTimeout;
  bool terminated = false;
  while (true) {
    ReapAll();
    std::vector<ProcInfo> left = Descendants();
    if (left.empty()) return;
    int sig = 0;
    if (!terminated) {
      sig = SIGTERM;
      terminated = true;
    } else if (Clock::now() > deadline) {
      sig = SIGKILL;
    }
    if (sig) {
      for (const ProcInfo& p : left) ::kill(p.pid, sig);
    }
    ::usleep(5000);
  }
}

// ---------------------------------------------------------------------------
// One start.

std::string Tail(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
}

struct Start {
  bool ok = false;
  double done_ms = -1;    // exec -> /done arrived
  double mapped_ms = -1;  // exec -> main window mapped (-1: not seen before /done)
  double page_ms = -1;    // exec -> the page asked for
  double in_page_ms = -1; // the page's clock at its load handler
  bool sandboxed = false; // a bwrap process was below it when the page was done
  double exec_clock_s = 0;  // CLOCK_MONOTONIC at the fork, to line up with a profile
};

bool g_verbose = false;

Start StartOnce(PageServer& server, MapWatch& watch, const Target& target, int run_number) {
  Start result;
  bench::TempDir dir("startup-page");
  if (dir.path().empty()) {
    std::fprintf(stderr, "bench_startup_page: cannot make a folder under /tmp\n");
    return result;
  }
  std::vector<std::string> env = bench::ChildEnvironment(dir.path());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string log = dir.path() + "/output.log";
  std::string run = std::to_string(run_number);
  std::string url = server.PageUrl(run);
  std::vector<char*> argv = {const_cast<char*>(target.binary.c_str()), url.data(), nullptr};

  watch.Expect(target.title);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }

  auto t0 = Clock::now();
  result.exec_clock_s = std::chrono::duration<double>(t0.time_since_epoch()).count();
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("bench_startup_page: fork");
    return result;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    ::close(watch.fd());
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ::setpgid(pid, pid);  // also here, so the group exists before StopAll() can run

  Arrivals& arrivals = server.arrivals(run);
  std::string failure;
  bool ended = false;
  // Wakes the loop now and then to look at the child and the clock.
  guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!arrivals.done) {
    watch.Drain();
    g_main_context_iteration(nullptr, TRUE);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      failure = "ended before its page completed (status " + std::to_string(status) + ")";
      ended = true;
      break;
    }
    if (Clock::now() - t0 > kLoadTimeout) {
      failure = "did not complete its page in time";
      break;
    }
  }
  g_source_remove(tick);

  if (arrivals.done) {
    result.ok = true;
    result.done_ms = Ms(*arrivals.done - t0);
    if (arrivals.page) result.page_ms = Ms(*arrivals.page - t0);
    watch.Drain();
    if (watch.mapped()) result.mapped_ms = Ms(*watch.mapped() - t0);
    result.in_page_ms = arrivals.in_page_ms;
    for (const ProcInfo& p : Descendants()) {
      if (p.comm == "bwrap") result.sandboxed = true;
    }
  }
  StopAll(ended ? 0 : pid);
  if (g_verbose && result.ok) {
    std::fprintf(stderr,
                 "start %d %s pid %d exec at %.6f: mapped %.1f, page requested %.1f, done %.1f ms"
                 " (in page %.1f)\n",
                 run_number, target.label.c_str(), static_cast<int>(pid), result.exec_clock_s,
                 result.mapped_ms, result.page_ms, result.done_ms, result.in_page_ms);
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "bench_startup_page: %s %s %s\n%s\n", target.binary.c_str(), url.c_str(),
                 failure.c_str(), Tail(log).c_str());
  }
  return result;
}

// ---------------------------------------------------------------------------
// Figures.

struct Series {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Median() const {
    if (v.empty()) return -1;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }
};

struct Figures {
  Series done, mapped, page, mapped_to_page, page_to_done, in_page;
  int sandboxed = 0, starts = 0;
};

void Record(Figures& f, const Start& s) {
  f.done.Add(s.done_ms);
  if (s.mapped_ms >= 0) f.mapped.Add(s.mapped_ms);
  if (s.page_ms >= 0) f.page.Add(s.page_ms);
  // Negative when the page was asked for before the window was mapped.
  if (s.mapped_ms >= 0 && s.page_ms >= 0) f.mapped_to_page.Add(s.page_ms - s.mapped_ms);
  if (s.page_ms >= 0) f.page_to_done.Add(s.done_ms - s.page_ms);
  if (s.in_page_ms >= 0) f.in_page.Add(s.in_page_ms);
  ++f.starts;
  if (s.sandboxed) ++f.sandboxed;
}

std::string Cell(const Series& s) {
  char text[32];
  if (s.v.empty()) return "-";
  std::snprintf(text, sizeof text, "%.1f", s.Median());
  return text;
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: xvfb-run -a -s \"-screen 0 1280x800x24\" %s [RUNS] [--vextramo PATH] "
               "[--bare PATH] [--only vextramo|bare] [--verbose]\n",
               self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string vextramo = VEXTRAMO_BINARY, bare = BARE_WEBKIT_BINARY, only;
  if (const char* v = std::getenv("VEXTRAMO_BINARY"); v && *v) vextramo = v;
  if (const char* v = std::getenv("BARE_WEBKIT_BINARY"); v && *v) bare = v;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--vextramo" && i + 1 < argc) vextramo = argv[++i];
    else if (arg == "--bare" && i + 1 < argc) bare = argv[++i];
    else if (arg == "--only" && i + 1 < argc) only = argv[++i];
    else if (arg == "--verbose") g_verbose = true;
    else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) runs = std::max(1, std::atoi(arg.c_str()));
    else return Usage(argv[0]);
  }
  if (!only.empty() && only != "vextramo" && only != "bare") return Usage(argv[0]);
  std::vector<Target> targets;
  if (only != "bare") targets.push_back({"vextramo", vextramo, "Vextramo"});
  if (only != "vextramo") targets.push_back({"bare webkit", bare, "Bare webkit"});
  for (const Target& t : targets) {
    if (t.binary.empty() || ::access(t.binary.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "bench_startup_page: no program for %s at \"%s\"\n", t.label.c_str(),
                   t.binary.c_str());
      return Usage(argv[0]);
    }
  }

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_startup_page: no X display\n");
    return Usage(argv[0]);
  }
  XSetErrorHandler(IgnoreXError);
  ::signal(SIGPIPE, SIG_IGN);
  // Orphans of the started programs come here, so they can be ended too.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  PageServer server;
  MapWatch watch(dpy);
  int run_number = 0;

  // One uncounted start of each brings the binaries, libraries and the
  // engine's files into the page cache, so the first counted start is not a
  // cold one.
  for (const Target& t : targets) {
    if (!StartOnce(server, watch, t, ++run_number).ok) return 1;
  }
  std::vector<Figures> figures(targets.size());
  // Interleaved, alternating which goes first.
  for (int r = 0; r < runs; ++r) {
    for (size_t k = 0; k < targets.size(); ++k) {
      size_t t = r % 2 ? targets.size() - 1 - k : k;
      Start s = StartOnce(server, watch, targets[t], ++run_number);
      if (!s.ok) return 1;
      Record(figures[t], s);
    }
  }
  XCloseDisplay(dpy);

  std::printf(
      "Exec to the start page completely loaded (its load handler's request reached the server):\n"
      "medians of %d (min..max), after one warm-up start each\n",
      runs);
  for (size_t t = 0; t < targets.size(); ++t) {
    const Series& s = figures[t].done;
    std::printf("  %-12s %8.1f ms (%.1f..%.1f)\n", targets[t].label.c_str(), s.Median(), s.Min(),
                s.Max());
  }
  if (targets.size() == 2) {
    double ratio = figures[0].done.Median() / figures[1].done.Median();
    std::printf("  ratio vextramo/bare %.2fx (target: at most %.1fx) %s\n", ratio, kTargetRatio,
                ratio <= kTargetRatio ? "within target" : "ABOVE TARGET");
  }
  std::printf("Where the time goes (medians of each step on its own, ms):\n");
  std::printf("  %-36s", "");
  for (const Target& t : targets) std::printf(" %12s", t.label.c_str());
  std::printf("\n");
  struct Row {
    const char* name;
    Series Figures::*series;
  };
  const Row rows[] = {
      {"exec -> main window mapped", &Figures::mapped},
      {"exec -> page requested", &Figures::page},
      {"window mapped -> page requested", &Figures::mapped_to_page},
      {"page requested -> load complete", &Figures::page_to_done},
      {"in the page: navigation -> onload", &Figures::in_page},
  };
  for (const Row& row : rows) {
    std::printf("  %-36s", row.name);
    for (const Figures& f : figures) std::printf(" %12s", Cell(f.*row.series).c_str());
    std::printf("\n");
  }
  std::printf("  %-36s", "starts with a sandboxed web process");
  for (const Figures& f : figures) std::printf(" %9d/%-2d", f.sandboxed, f.starts);
  std::printf("\n");
  return 0;
}
