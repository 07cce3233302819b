/*
 * Drives a real web view from test code: it feeds hand-made pointer events to GTK, runs scripts
 * and starts this test program a second time. The script and child process calls are asynchronous
 * underneath, so Eval and RunChild start the work and then pump the main loop until a callback
 * marks its result as done. Pages in this process are therefore served while a test waits. The
 * pointer functions share one event builder and do not wait for the page to react.
 */
#include "tests/web/WebTest.h"

#include "platform/webcontrol/WebControlSettings.h"

namespace webtest {
namespace {

// Shared by Eval and its callback, and freed by whichever comes last: Eval when the answer arrived
// in time, the callback when Eval had already given up.
struct Evaluation {
  bool done = false;
  bool abandoned = false;
  std::string value;
};

// The view must be realized, since the event needs its GdkWindow. GTK handles the event before
// this returns.
void SendPointer(WebKitWebView* view, GdkEventType type, double x, double y, guint button = 1,
                 guint state = 0) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkEvent* event = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    // gdk_event_free() drops a reference on the window, so the event has to own one.
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.x = x;
    event->motion.y = y;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.state = state;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.x = x;
    event->button.y = y;
    event->button.button = button;
    event->button.time = GDK_CURRENT_TIME;
    event->button.state = state;
    // GDK reports the state as it was just before the event, so a release still has its own button
    // held: button 1 adds GDK_BUTTON1_MASK, button 3 that mask shifted by two, which is
    // GDK_BUTTON3_MASK.
    if (type == GDK_BUTTON_RELEASE) event->button.state |= GDK_BUTTON1_MASK << (button - 1);
  }
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

// A bar that is found but hidden also gives null.
platform::PageBar* ShownBar(Page& page, const std::string& name) {
  auto* bar = platform::FindWidget<platform::PageBar>(
      page.control().widget(), [&](platform::PageBar& b) { return b.get_name() == name; });
  return bar && bar->get_visible() ? bar : nullptr;
}

// The start and search pages are written back as they were read, so just the last setting changes.
void AllowScriptWindows() {
  using platform::WebControlSettings;
  ASSERT_TRUE(WebControlSettings::Save(WebControlSettings::StartPage(),
                                       WebControlSettings::SearchPage(), true));
}

std::string Eval(WebKitWebView* view, const std::string& script) {
  auto* evaluation = new Evaluation();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* e = static_cast<Evaluation*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          e->value = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          // A script that threw gives no value but an error, whose message becomes the answer.
          e->value = std::string("error: ") + (error ? error->message : "");
        }
        if (error) g_error_free(error);
        e->done = true;
        if (e->abandoned) delete e;
      },
      evaluation);
  if (!test::PumpUntil([&] { return evaluation->done; }, kWait)) {
    // The callback may still come, so the evaluation is left to it to delete.
    evaluation->abandoned = true;
    return "error: no answer";
  }
  std::string value = evaluation->value;
  delete evaluation;
  return value;
}

// Breadth first, with `root` itself as the first entry. The vector grows while it is walked, hence
// an index and not an iterator.
std::vector<GtkWidget*> AllWidgets(GtkWidget* root) {
  std::vector<GtkWidget*> found{root};
  for (size_t i = 0; i < found.size(); ++i) {
    if (!GTK_IS_CONTAINER(found[i])) continue;
    gtk_container_forall(
        GTK_CONTAINER(found[i]),
        [](GtkWidget* child, gpointer list) {
          static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
        },
        &found);
  }
  return found;
}

// `status` stays -1 when the child could not be started or did not exit by itself, for example
// when it was killed by a signal. `err` is left untouched when the start fails.
std::string RunChild(const std::string& mode,
                     const std::vector<std::pair<std::string, std::string>>& env, int* status,
                     std::string* err) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  g_subprocess_launcher_setenv(launcher, kChildVariable, mode.c_str(), TRUE);
  for (const auto& [name, value] : env)
    g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_launcher_spawn(launcher, &error, "/proc/self/exe", nullptr);
  g_object_unref(launcher);
  *status = -1;
  if (!child) {
    std::string message = error->message;
    g_error_free(error);
    return "spawn failed: " + message;
  }
  // Lives on this stack frame while the callback writes to it.
  struct Result {
    bool done = false;
    std::string out, err;
  } result;
  // Answered on the loop, which keeps serving this process's pages meanwhile.
  g_subprocess_communicate_utf8_async(
      child, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<Result*>(data);
        gchar* out = nullptr;
        gchar* err = nullptr;
        g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), res, &out, &err, nullptr);
        // A failed read leaves the pointers null, which becomes empty text.
        r->out = out ? out : "";
        r->err = err ? err : "";
        g_free(out);
        g_free(err);
        r->done = true;
      },
      &result);
  if (!test::PumpUntil([&] { return result.done; }, 60000)) {
    g_subprocess_force_exit(child);
    // Killing the child lets the pending call finish; its callback is waited for because it writes
    // to `result`.
    test::PumpUntil([&] { return result.done; });
  }
  g_subprocess_wait(child, nullptr, nullptr);
  if (g_subprocess_get_if_exited(child)) *status = g_subprocess_get_exit_status(child);
  g_object_unref(child);
  if (err) *err = result.err;
  return result.out;
}

void PointAt(WebKitWebView* view, double x, double y) {
  SendPointer(view, GDK_MOTION_NOTIFY, x, y);
}

// The three events follow each other without pumping in between, so a caller has to wait for what
// the click brings about.
void Click(WebKitWebView* view, double x, double y, guint button, GdkModifierType state) {
  SendPointer(view, GDK_MOTION_NOTIFY, x, y, button, state);
  SendPointer(view, GDK_BUTTON_PRESS, x, y, button, state);
  SendPointer(view, GDK_BUTTON_RELEASE, x, y, button, state);
}

}  // namespace webtest
