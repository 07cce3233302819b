#include "platform/webcontrol/SandboxProbe.h"

#include <glib.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

const gchar* const kProbe[] = {"bwrap", "--ro-bind", "/", "/", "true", nullptr};

// The test started early; 0 when none runs.
GPid& Probe() {
  static GPid probe = 0;
  return probe;
}

}  // namespace

bool SandboxInstalled(std::string* why) {
  for (const char* program : {"bwrap", "xdg-dbus-proxy"}) {
    gchar* path = g_find_program_in_path(program);
    if (!path) {
      if (why) *why = std::string(program) + " is not installed";
      return false;
    }
    g_free(path);
  }
  return true;
}

void StartSandboxProbe() {
  if (Probe() || !SandboxInstalled(nullptr)) return;
  GPid pid = 0;
  // Every file the program opens is close-on-exec, so the descriptors are
  // left as they are: that lets the test start without a copy of this
  // process being made (1.5 ms before the window could show).
  if (g_spawn_async(nullptr, const_cast<gchar**>(kProbe), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                             G_SPAWN_LEAVE_DESCRIPTORS_OPEN |
                                             G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, &pid, nullptr)) {
    Probe() = pid;
  }
}

bool SandboxProbeSucceeds(std::string* why) {
  // The test started early has most likely ended by now.
  if (GPid probe = std::exchange(Probe(), 0)) {
    int status = 0;
    pid_t ended = 0;
    do {
      ended = waitpid(probe, &status, 0);
    } while (ended < 0 && errno == EINTR);
    g_spawn_close_pid(probe);
    bool ok = ended == probe && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) *why = "bwrap cannot create a sandbox here";
    return ok;
  }
  // User namespaces may be blocked (containers, chroots); then bwrap fails
  // and every web process would fail to start.
  gchar* err_text = nullptr;
  gint status = 0;
  GError* error = nullptr;
  bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(kProbe), nullptr,
                         static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                         nullptr, nullptr, nullptr, &err_text, &status, &error) &&
            g_spawn_check_wait_status(status, nullptr);
  if (!ok) {
    std::string detail = error ? error->message : (err_text ? err_text : "");
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    *why = "bwrap cannot create a sandbox here" + (detail.empty() ? std::string() : ": " + detail);
  }
  if (error) g_error_free(error);
  g_free(err_text);
  return ok;
}

}  // namespace platform
