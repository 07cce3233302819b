// The floor of the tab benchmark: the same work as the browser's tab strip
// with nothing but GTK and WebKitGTK. N web views in a GtkNotebook, each
// opened the way the strip opens a tab (put right of the current one, made
// current, given the focus, sent to its page), until every one of them has
// finished loading. Its engine is set up like the browser's: one web
// context on a persistent website data manager in the data and cache
// folders, cookies in SQLite, the web-process sandbox when bwrap can make
// one, processes swapped on cross-site navigations, one settings object for
// all views, and views grouped so that each group of V views of one site
// shares one web process (the first of a group starts one; the others are
// related to it). With --sites S the pages come from S sites in turn.
//
//   bench_tabs_floor --tabs N --views-per-process V [--sites S] [--timed]
//
// It is started by bench_tabs, which gives it fresh folders, and prints one
// RESULT line.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/tabs/PageServer.h"
#include "bench/tabs/TabBench.h"

using namespace tabbench;

namespace {

struct Tab {
  WebKitWebView* view = nullptr;
  GtkWidget* label = nullptr;
  std::string url;
  bool failed = false;
  bool done = false;
};

int g_completed = 0;
Clock::time_point g_last_completion;
int g_terminated = 0;
size_t g_tabs = 0;

std::string Folder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  std::string base = value && *value ? value : std::string(std::getenv("HOME")) + fallback;
  return base + "/bench-floor";
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* tab = static_cast<Tab*>(data);
  if (event == WEBKIT_LOAD_STARTED) tab->failed = false;
  if (event != WEBKIT_LOAD_FINISHED || tab->failed || tab->done) return;
  const gchar* uri = webkit_web_view_get_uri(view);
  if (!uri || tab->url != uri) return;
  tab->done = true;
  ++g_completed;
  g_last_completion = Clock::now();
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* tab = static_cast<Tab*>(data);
  tab->failed = true;
  std::fprintf(stderr, "floor: %s failed: %s\n", uri, error ? error->message : "");
  return FALSE;
}

void OnTitle(GObject*, GParamSpec*, gpointer data) {
  auto* tab = static_cast<Tab*>(data);
  const gchar* title = webkit_web_view_get_title(tab->view);
  gtk_label_set_text(GTK_LABEL(tab->label), title ? title : "");
}

void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  ++g_terminated;
  if (g_completed < static_cast<int>(g_tabs))
    std::fprintf(stderr, "floor: a web process ended (reason %d)\n", reason);
}

}  // namespace

int main(int argc, char** argv) {
  int tabs = 50, per_process = 1, sites = 1, load_timeout_ms = kLoadTimeoutMs;
  bool timed = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--tabs") && i + 1 < argc)
      tabs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--views-per-process") && i + 1 < argc)
      per_process = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--sites") && i + 1 < argc)
      sites = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--timed"))
      timed = true;
    else if (!std::strcmp(argv[i], "--load-timeout-s") && i + 1 < argc)
      load_timeout_ms = 1000 * std::atoi(argv[++i]);
  }
  if (tabs < 1 || per_process < 1) {
    std::fprintf(stderr, "usage: %s --tabs N --views-per-process V [--timed]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  PageServer server(sites);

  std::string data_dir = Folder("XDG_DATA_HOME", "/.local/share");
  std::string cache_dir = Folder("XDG_CACHE_HOME", "/.cache");
  g_mkdir_with_parents(data_dir.c_str(), 0700);
  g_mkdir_with_parents(cache_dir.c_str(), 0700);
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  std::string cookies = data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_website_data_manager_set_tls_errors_policy(data_manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                   "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr));
  bool sandboxed = false;
  if (SandboxUsable()) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    sandboxed = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS") == nullptr;
  }
  WebKitSettings* settings = webkit_settings_new();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  GtkWidget* notebook = gtk_notebook_new();
  GtkNotebook* nb = GTK_NOTEBOOK(notebook);
  gtk_notebook_set_tab_pos(nb, GTK_POS_BOTTOM);
  gtk_notebook_set_scrollable(nb, TRUE);
  gtk_notebook_set_show_border(nb, FALSE);
  gtk_container_add(GTK_CONTAINER(window), notebook);
  gtk_widget_show_all(window);
  PaintWatch paints(window);
  PumpUntil([&] { return gtk_widget_get_mapped(window) && paints.paints() > 0; }, 10000);
  PumpFor(200);

  std::vector<Tab> all(static_cast<size_t>(tabs));
  g_tabs = all.size();
  // Per site: the view the site's current group is related to, and how
  // many views that group has.
  std::vector<WebKitWebView*> anchor(static_cast<size_t>(sites), nullptr);
  std::vector<int> in_group(static_cast<size_t>(sites), 0);
  auto start = Clock::now();
  for (int i = 0; i < tabs; ++i) {
    Tab& tab = all[static_cast<size_t>(i)];
    tab.url = server.Url(i);
    size_t site = static_cast<size_t>(i % sites);
    if (in_group[site]++ % per_process == 0) {
      tab.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "settings", settings, nullptr));
      anchor[site] = tab.view;
    } else {
      tab.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor[site],
                                              "settings", settings, nullptr));
    }
    g_signal_connect(tab.view, "load-changed", G_CALLBACK(OnLoadChanged), &tab);
    g_signal_connect(tab.view, "load-failed", G_CALLBACK(OnLoadFailed), &tab);
    g_signal_connect(tab.view, "notify::title", G_CALLBACK(OnTitle), &tab);
    g_signal_connect(tab.view, "web-process-terminated", G_CALLBACK(OnTerminated), nullptr);
    tab.label = gtk_label_new("Tess");
    gtk_widget_show(tab.label);
    gtk_widget_show(GTK_WIDGET(tab.view));
    int at = gtk_notebook_get_current_page(nb) + 1;
    at = gtk_notebook_insert_page(nb, GTK_WIDGET(tab.view), tab.label, at);
    webkit_web_view_load_uri(tab.view, tab.url.c_str());
    gtk_notebook_set_current_page(nb, at);
    gtk_widget_grab_focus(GTK_WIDGET(tab.view));
  }
  double open_loop_ms = Ms(Clock::now() - start);
  bool loaded = WaitAllComplete(&g_completed, tabs, load_timeout_ms);
  if (!loaded) {
    for (int i = 0; i < tabs; ++i) {
      const Tab& tab = all[static_cast<size_t>(i)];
      if (tab.done) continue;
      const gchar* uri = webkit_web_view_get_uri(tab.view);
      std::fprintf(stderr, "floor: tab %d not complete: loading %d, progress %.2f, at %s\n", i,
                   webkit_web_view_is_loading(tab.view),
                   webkit_web_view_get_estimated_load_progress(tab.view), uri ? uri : "(none)");
    }
  }
  double load_ms = Ms((loaded ? g_last_completion : Clock::now()) - start);
  PumpFor(kSettleMs);
  TreeFigures tree = MeasureTreeAtRest();

  std::map<std::string, double> result = {
      {"ok", loaded ? 1 : 0},
      {"tabs", tabs},
      {"completed", g_completed},
      {"load_ms", load_ms},
      {"open_loop_ms", open_loop_ms},
      {"descriptors", tree.descriptors},
      {"sandboxed", sandboxed ? 1 : 0},
      {"views_per_process", per_process},
      {"sites", sites},
      {"requests", server.requests()},
  };
  tree.AddTo(result);

  if (timed && loaded) {
    ActionTimes times;
    Clock::time_point painted;
    unsigned state = 12345;
    for (int k = 0; k < kTimedActions; ++k) {
      PumpFor(kGapMs);
      int count = gtk_notebook_get_n_pages(nb);
      int target = NextSwitchTarget(&state, count, gtk_notebook_get_current_page(nb));
      auto t = Clock::now();
      gtk_notebook_set_current_page(nb, target);
      if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
      times.switches.push_back(Ms(Clock::now() - t));
      times.switch_paints.push_back(Ms(painted - t));
    }
    for (int k = 0; k < std::min(kTimedActions, tabs - 1); ++k) {
      PumpFor(kGapMs);
      GtkWidget* page = gtk_notebook_get_nth_page(nb, gtk_notebook_get_current_page(nb));
      auto t = Clock::now();
      gtk_widget_destroy(page);
      if (!paints.WaitDrawnAndIdle(&painted)) ++times.timeouts;
      times.closes.push_back(Ms(Clock::now() - t));
      times.close_paints.push_back(Ms(painted - t));
    }
    times.AddTo(result);
  }
  result["crash_tabs"] = CrashOneWebProcess(g_terminated);
  PrintResult(result);
  // The views are not taken down one by one: the web processes end with
  // this one.
  std::_Exit(loaded ? 0 : 1);
}
