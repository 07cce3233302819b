// Runs the web tests on the X display of the test run, with the real engine
// and a home of their own: HOME and the XDG folders point into a fresh
// folder before GTK or WebKit read them, so the engine's cookies, cache and
// downloads stay there. A PDF viewer of the test's own copies what it is
// given, for the print preview test.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/unit/TempDir.h"
#include "tests/web/WebTest.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void InstallPdfViewer(const std::string& home) {
  std::string apps = home + "/data/applications";
  g_mkdir_with_parents(apps.c_str(), 0700);
  g_mkdir_with_parents((home + "/config").c_str(), 0700);
  std::string script = home + "/pdf-viewer.sh";
  Write(script, "#!/bin/sh\ncp \"$1\" \"" + home + "/previewed.pdf\"\n");
  chmod(script.c_str(), 0700);
  Write(apps + "/vextramo-test-pdf.desktop",
        "[Desktop Entry]\nType=Application\nName=Test PDF viewer\nExec=" + script +
            " %f\nMimeType=application/pdf;\nNoDisplay=true\n");
  Write(home + "/config/mimeapps.list",
        "[Default Applications]\napplication/pdf=vextramo-test-pdf.desktop\n");
}

// WebKit's helper processes write to the data folder until they notice
// this process has gone, so the folder is removed by a small watcher once
// this process and all its children have ended.
void RemoveWhenDone(const std::string& dir) {
  std::string pids = std::to_string(getpid());
  if (GDir* proc = g_dir_open("/proc", 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(proc)) {
      gchar* stat = nullptr;
      std::string path = std::string("/proc/") + name + "/stat";
      if (!g_ascii_isdigit(name[0]) || !g_file_get_contents(path.c_str(), &stat, nullptr, nullptr))
        continue;
      // "pid (comm) state ppid ...": the parent follows the last ")".
      const char* close = strrchr(stat, ')');
      if (close && atoi(close + 3) == getpid()) pids += std::string(" ") + name;
      g_free(stat);
    }
    g_dir_close(proc);
  }
  std::string script =
      "for p in " + pids +
      "; do while kill -0 $p 2>/dev/null; do sleep 0.2; done; done; rm -rf -- \"$0\"";
  const gchar* argv[] = {"/bin/sh", "-c", script.c_str(), dir.c_str(), nullptr};
  g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases needs neither a display nor a home.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const char* child = std::getenv(webtest::kChildVariable);
  // Left for RemoveWhenDone to remove, not destroyed here.
  test::TempDir* home = nullptr;
  if (!child) {
    home = new test::TempDir();
    const std::string& h = home->path();
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    InstallPdfViewer(h);
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("GDK_BACKEND", "x11", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  unsetenv("http_proxy");
  unsetenv("https_proxy");

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests under xvfb-run\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  if (child) return webtest::ChildMain(child);
  int rc = RUN_ALL_TESTS();
  RemoveWhenDone(home->path());
  return rc;
}
