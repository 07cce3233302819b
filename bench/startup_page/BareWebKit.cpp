// The start-page baseline: one maximized window holding one web view that
// loads the address given on the command line. The toolkit is started the
// way the browser starts it (no application object, plain main loop) and
// the engine is set up like the browser's: one web context on a persistent
// website data manager in the data and cache folders, cookies in SQLite,
// TLS errors failing the load, the web-process sandbox when bwrap can make
// one, one settings object.
//
//   bench_bare_webkit ADDRESS
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Folder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value) + "/bench-bare-webkit";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + fallback + "/bench-bare-webkit";
}

// The same test the browser makes before it asks for the sandbox.
bool SandboxUsable() {
  for (const char* program : {"bwrap", "xdg-dbus-proxy"}) {
    gchar* path = g_find_program_in_path(program);
    if (!path) return false;
    g_free(path);
  }
  const gchar* argv[] = {"bwrap", "--ro-bind", "/", "/", "true", nullptr};
  gint status = 0;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
    return 2;
  }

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
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  if (SandboxUsable()) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
  } else {
    std::fprintf(stderr, "bench_bare_webkit: web pages run without a sandbox\n");
  }
  WebKitSettings* settings = webkit_settings_new();

  Gtk::Window window;
  window.set_title("Bare webkit");
  window.set_default_size(1024, 720);
  window.signal_hide().connect([] { gtk_main_quit(); });
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  window.add(*Gtk::manage(Glib::wrap(GTK_WIDGET(view))));
  webkit_web_view_load_uri(view, argv[1]);
  window.maximize();
  window.show_all();
  gtk_main();
  return 0;
}
