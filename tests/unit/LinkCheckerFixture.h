// The link checker's tests: a loopback server with an answer of each kind,
// a wait on the main loop, and a checker whose calls are recorded.
#pragma once

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interop/LinkChecker.h"

namespace test {

using interop::LinkChecker;
using interop::LinkResult;
using interop::LinkState;

// A loopback server with an answer of each kind, by path. "/hang" and
// "/hold/..." never answer on their own: /hold requests are counted and
// released by the test, /hang ones never.
class LinkServer {
 public:
  explicit LinkServer(GTlsCertificate* certificate = nullptr) {
    // The certificate decides two things that must agree: the server property here and the HTTPS
    // listen option below. With one, Url() gives https addresses; without one, http.
    server_ = certificate ? soup_server_new("tls-certificate", certificate, nullptr)
                          : soup_server_new(nullptr, nullptr);
    int options = SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port, so several servers can live at once. The address
    // really used is read back below and kept in base_.
    if (!soup_server_listen_local(server_, 0, static_cast<SoupServerListenOptions>(options),
                                  &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    GSList* uris = soup_server_get_uris(server_);
    gchar* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    base_ = text;
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (base_.back() == '/') base_.pop_back();
    // A null path makes this the handler for every path, so Answer sees the unknown ones too and
    // can give them a 404.
    soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  }
  ~LinkServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  std::string Url(const std::string& path) const { return base_ + path; }
  // The methods of the requests for `path`, in order.
  std::vector<std::string> Methods(const std::string& path) const {
    // Looked up with find, because operator[] would add an entry and cannot be used in a const
    // method. A path never asked for gives an empty list.
    auto it = methods_.find(path);
    return it == methods_.end() ? std::vector<std::string>{} : it->second;
  }
  size_t held() const { return held_.size(); }
  size_t max_held() const { return max_held_; }
  size_t requests() const { return requests_; }
  // How many held requests ended, answered or with their connection gone.
  size_t finished() const { return finished_; }
  // Answers the oldest held request with 200. The list must not be empty, so tests wait on held()
  // first. The status is set before the unpause, which lets the server send the response.
  void ReleaseOne() {
    SoupServerMessage* message = held_.front();
    held_.erase(held_.begin());
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_unpause(message);
  }

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer data) {
    static_cast<LinkServer*>(data)->Answer(message, path);
  }

  void Answer(SoupServerMessage* message, const std::string& path) {
    const std::string method = soup_server_message_get_method(message);
    // Recorded before an answer is chosen, so requests that are held or hang are counted as well.
    methods_[path].push_back(method);
    requests_++;
    // Location goes out just as given. The paths below use an absolute path ("/ok"), a full
    // address (Url("/ok")) and a relative one ("ok"), so the checker has to resolve all three
    // forms.
    auto redirect = [&](guint status, const std::string& to) {
      soup_server_message_set_status(message, status, nullptr);
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                   to.c_str());
    };
    auto status = [&](guint code) { soup_server_message_set_status(message, code, nullptr); };
    if (path == "/ok")
      status(200);
    else if (path == "/head405")
      status(method == "HEAD" ? 405 : 200);
    else if (path == "/head501")
      status(method == "HEAD" ? 501 : 200);
    else if (path == "/moved301")
      redirect(301, "/ok");
    else if (path == "/moved308")
      redirect(308, Url("/ok"));
    else if (path == "/temp302")
      redirect(302, "/ok");
    else if (path == "/temp307")
      redirect(307, "ok");
    else if (path == "/chain")
      redirect(301, "/chain2");
    else if (path == "/chain2")
      redirect(302, "/ok");
    else if (path == "/moved-then-gone")
      redirect(301, "/gone404");
    else if (path == "/loop")
      redirect(301, "/loop");
    else if (path == "/to-ftp")
      redirect(301, "ftp://files.example/");
    else if (path == "/gone410")
      status(410);
    else if (path == "/forbidden")
      status(403);
    else if (path == "/err500")
      status(500);
    else if (path == "/err503")
      status(503);
    else if (path == "/hang" || path.rfind("/hold/", 0) == 0)
      Hold(message, path == "/hang");
    else
      status(404);
  }

  void Hold(SoupServerMessage* message, bool forever) {
    // The signal comes when the message is over, whether the response was sent or the connection
    // broke, so finished_ also counts requests whose client went away.
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                       static_cast<LinkServer*>(data)->finished_++;
                     }),
                     this);
    // Without the pause the server would send a response as soon as the handler returns.
    soup_server_message_pause(message);
    // A "/hang" request stays out of held_, so held() does not count it and ReleaseOne cannot
    // reach it.
    if (forever) return;
    held_.push_back(message);
    // Taken right after the push, the only place where the list grows, so even a brief peak is
    // kept after releases shorten the list.
    max_held_ = std::max(max_held_, held_.size());
  }

  SoupServer* server_;
  std::string base_;
  std::map<std::string, std::vector<std::string>> methods_;
  std::vector<SoupServerMessage*> held_;
  size_t max_held_ = 0, requests_ = 0, finished_ = 0;
};

// Runs the main loop until `done` holds; false after a generous deadline.
inline bool WaitFor(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  // The iteration below may block until some source is ready. This timer wakes it every 20 ms, so
  // `done` and the deadline are looked at again even when nothing else happens.
  guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  // Asked once more, so a condition met in the very last iteration still counts as success.
  return done();
}

// A checker with its progress and finished calls recorded.
struct Recorder {
  // Both handlers capture `this`, so a Recorder has to stay at its address while its checker can
  // call them.
  explicit Recorder(LinkChecker::Options options = {}) : checker(options) {
    checker.set_progress_handler(
        [this](size_t index, const LinkResult& result, size_t done, size_t total) {
          progress.push_back({index, done, total});
          states[index] = result.state;
        });
    checker.set_finished_handler([this](bool was_cancelled) {
      finished++;
      cancelled = was_cancelled;
    });
  }
  // Good for one run per Recorder: `finished` is not set back, so a second call would return at
  // once.
  bool Run(const std::vector<std::string>& addresses) {
    checker.Start(addresses);
    return WaitFor([this] { return finished > 0; });
  }

  struct Step {
    size_t index, done, total;
  };
  LinkChecker checker;
  std::vector<Step> progress;
  // Keyed by address index, so a second report for the same address overwrites the first here,
  // while `progress` keeps both.
  std::map<size_t, LinkState> states;
  // A count, not a flag, so that a finished call made twice shows.
  int finished = 0;
  bool cancelled = false;
};

class LinkCheckerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Only the loopback server is ever asked, never a proxy.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    unsetenv("http_proxy");
    unsetenv("https_proxy");
  }
  // A new fixture is built for each test, so the counts start at zero. It outlives the test body,
  // and with it any Recorder declared there.
  LinkServer server_;
};

}  // namespace test
