#include "interop/LinkChecker.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <functional>
#include <map>

#include "tests/unit/TempDir.h"
#include "tests/web/TestServer.h"

using interop::LinkChecker;
using interop::LinkResult;
using interop::LinkState;

namespace {

// A loopback server with an answer of each kind, by path. "/hang" and
// "/hold/..." never answer on their own: /hold requests are counted and
// released by the test, /hang ones never.
class LinkServer {
 public:
  explicit LinkServer(GTlsCertificate* certificate = nullptr) {
    server_ = certificate ? soup_server_new("tls-certificate", certificate, nullptr)
                          : soup_server_new(nullptr, nullptr);
    int options = SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0);
    GError* error = nullptr;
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
    soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  }
  ~LinkServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  std::string Url(const std::string& path) const { return base_ + path; }
  // The methods of the requests for `path`, in order.
  std::vector<std::string> Methods(const std::string& path) const {
    auto it = methods_.find(path);
    return it == methods_.end() ? std::vector<std::string>{} : it->second;
  }
  size_t held() const { return held_.size(); }
  size_t max_held() const { return max_held_; }
  size_t requests() const { return requests_; }
  // How many held requests ended, answered or with their connection gone.
  size_t finished() const { return finished_; }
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
    methods_[path].push_back(method);
    requests_++;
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
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                       static_cast<LinkServer*>(data)->finished_++;
                     }),
                     this);
    soup_server_message_pause(message);
    if (forever) return;
    held_.push_back(message);
    max_held_ = std::max(max_held_, held_.size());
  }

  SoupServer* server_;
  std::string base_;
  std::map<std::string, std::vector<std::string>> methods_;
  std::vector<SoupServerMessage*> held_;
  size_t max_held_ = 0, requests_ = 0, finished_ = 0;
};

// Runs the main loop until `done` holds; false after a generous deadline.
bool WaitFor(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

// A checker with its progress and finished calls recorded.
struct Recorder {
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
  bool Run(const std::vector<std::string>& addresses) {
    checker.Start(addresses);
    return WaitFor([this] { return finished > 0; });
  }

  struct Step {
    size_t index, done, total;
  };
  LinkChecker checker;
  std::vector<Step> progress;
  std::map<size_t, LinkState> states;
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
  LinkServer server_;
};

// A port on which nothing listens.
std::string RefusingAddress() {
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, any, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_object_unref(socket);  // closed, never listened on
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

TEST_F(LinkCheckerTest, EachAnswerIsClassified) {
  struct Case {
    std::string address;
    LinkState state;
    unsigned status;
    std::string moved_to;
  };
  const std::vector<Case> cases = {
      {server_.Url("/ok"), LinkState::kOk, 200, ""},
      {server_.Url("/head405"), LinkState::kOk, 200, ""},
      {server_.Url("/head501"), LinkState::kOk, 200, ""},
      {server_.Url("/forbidden"), LinkState::kOk, 403, ""},
      {server_.Url("/temp302"), LinkState::kOk, 200, ""},
      {server_.Url("/temp307"), LinkState::kOk, 200, ""},
      {server_.Url("/moved301"), LinkState::kMoved, 200, server_.Url("/ok")},
      {server_.Url("/moved308"), LinkState::kMoved, 200, server_.Url("/ok")},
      {server_.Url("/chain"), LinkState::kMoved, 200, server_.Url("/chain2")},
      {server_.Url("/missing"), LinkState::kGone, 404, ""},
      {server_.Url("/gone410"), LinkState::kGone, 410, ""},
      {server_.Url("/moved-then-gone"), LinkState::kGone, 404, ""},
      {server_.Url("/err500"), LinkState::kUnreachable, 500, ""},
      {server_.Url("/err503"), LinkState::kUnreachable, 503, ""},
      {server_.Url("/loop"), LinkState::kUnreachable, 301, ""},
      {server_.Url("/to-ftp"), LinkState::kUnreachable, 301, ""},
      {RefusingAddress(), LinkState::kUnreachable, 0, ""},
      {"file:///etc/hostname", LinkState::kNotChecked, 0, ""},
      {"about:blank", LinkState::kNotChecked, 0, ""},
      {"not an address", LinkState::kNotChecked, 0, ""},
  };
  std::vector<std::string> addresses;
  for (const Case& c : cases) addresses.push_back(c.address);
  Recorder recorder;
  ASSERT_TRUE(recorder.Run(addresses));
  EXPECT_FALSE(recorder.cancelled);
  const std::vector<LinkResult>& results = recorder.checker.results();
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].address + " (" + results[i].detail + ")");
    EXPECT_EQ(results[i].state, cases[i].state);
    EXPECT_EQ(results[i].status, cases[i].status);
    EXPECT_EQ(results[i].moved_to, cases[i].moved_to);
    EXPECT_EQ(recorder.states.at(i), cases[i].state);
  }
  EXPECT_EQ(results[16].detail, "连接被拒绝");
  EXPECT_FALSE(results[12].detail.empty());
  // HEAD first, GET only where HEAD was refused.
  EXPECT_EQ(server_.Methods("/ok").front(), "HEAD");
  EXPECT_EQ(server_.Methods("/head405"), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_EQ(server_.Methods("/head501"), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_EQ(server_.Methods("/missing"), (std::vector<std::string>{"HEAD"}));
  EXPECT_EQ(server_.Methods("/loop").size(), 11u);  // the first request and ten redirects
}

TEST_F(LinkCheckerTest, ProgressCountsEveryAddressOnceAndFinishedComesLast) {
  const std::vector<std::string> addresses = {server_.Url("/ok"), server_.Url("/missing"),
                                              "about:blank", server_.Url("/moved301")};
  Recorder recorder;
  recorder.checker.Start(addresses);
  // Nothing is reported before Start returns.
  EXPECT_TRUE(recorder.progress.empty());
  EXPECT_TRUE(recorder.checker.running());
  ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
  ASSERT_EQ(recorder.progress.size(), addresses.size());
  std::vector<size_t> indexes;
  for (size_t i = 0; i < recorder.progress.size(); ++i) {
    EXPECT_EQ(recorder.progress[i].done, i + 1);
    EXPECT_EQ(recorder.progress[i].total, addresses.size());
    indexes.push_back(recorder.progress[i].index);
  }
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(recorder.finished, 1);
  EXPECT_FALSE(recorder.checker.running());
}

TEST_F(LinkCheckerTest, AtMostSixRequestsAreInFlight) {
  std::vector<std::string> addresses;
  for (int i = 0; i < 20; ++i) addresses.push_back(server_.Url("/hold/" + std::to_string(i)));
  Recorder recorder;
  recorder.checker.Start(addresses);
  for (size_t released = 0; released < addresses.size(); ++released) {
    const size_t expect = std::min<size_t>(6, addresses.size() - released);
    ASSERT_TRUE(WaitFor([&] { return server_.held() == expect; })) << released;
    server_.ReleaseOne();
  }
  ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
  EXPECT_EQ(server_.max_held(), 6u);
  EXPECT_EQ(recorder.progress.size(), 20u);
  for (const LinkResult& result : recorder.checker.results())
    EXPECT_EQ(result.state, LinkState::kOk);
}

TEST_F(LinkCheckerTest, AServerThatNeverAnswersIsUnreachableAfterTheTimeout) {
  Recorder recorder(LinkChecker::Options{6, 200, 10});
  ASSERT_TRUE(recorder.Run({server_.Url("/hang")}));
  EXPECT_EQ(server_.requests(), 1u);  // it was asked, and gave no answer
  const LinkResult& result = recorder.checker.results()[0];
  EXPECT_EQ(result.state, LinkState::kUnreachable);
  EXPECT_EQ(result.detail, "超时 (0.2 秒)");
}

TEST_F(LinkCheckerTest, ACertificateThatIsNotTrustedIsUnreachable) {
  test::TempDir dir;
  std::string why;
  GTlsCertificate* certificate = webtest::MakeSelfSignedCertificate(dir.path(), &why);
  ASSERT_TRUE(certificate) << why;
  LinkServer secure(certificate);
  g_object_unref(certificate);
  Recorder recorder;
  ASSERT_TRUE(recorder.Run({secure.Url("/ok")}));
  const LinkResult& result = recorder.checker.results()[0];
  EXPECT_EQ(result.state, LinkState::kUnreachable);
  EXPECT_EQ(result.detail.rfind("安全连接失败", 0), 0u) << result.detail;
}

TEST_F(LinkCheckerTest, CancelStopsTheCheckAndLeavesTheRestNotChecked) {
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "through the caller's cancellable" : "through Cancel");
    LinkServer server;
    std::vector<std::string> addresses;
    for (int i = 0; i < 10; ++i) addresses.push_back(server.Url("/hold/" + std::to_string(i)));
    Recorder recorder;
    GCancellable* cancellable = g_cancellable_new();
    recorder.checker.Start(addresses, external ? cancellable : nullptr);
    ASSERT_TRUE(WaitFor([&] { return server.held() == 6; }));
    server.ReleaseOne();
    ASSERT_TRUE(WaitFor([&] { return recorder.progress.size() == 1 && server.held() == 6; }));
    if (external)
      g_cancellable_cancel(cancellable);
    else
      recorder.checker.Cancel();
    ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
    EXPECT_TRUE(recorder.cancelled);
    EXPECT_EQ(recorder.progress.size(), 1u);
    EXPECT_EQ(server.requests(), 7u);  // nothing more was asked
    const auto& results = recorder.checker.results();
    EXPECT_EQ(std::count_if(results.begin(), results.end(),
                            [](const LinkResult& r) { return r.state == LinkState::kNotChecked; }),
              9);
    g_object_unref(cancellable);
  }
}

TEST_F(LinkCheckerTest, ACheckerThatGoesAwayMidCheckDropsItsRequests) {
  auto recorder = std::make_unique<Recorder>();
  recorder->checker.Start({server_.Url("/hold/a"), server_.Url("/hold/b")});
  ASSERT_TRUE(WaitFor([&] { return server_.held() == 2; }));
  recorder.reset();
  // Its requests were dropped: the answers find their connections gone, and
  // nothing is called into the checker that is gone.
  server_.ReleaseOne();
  server_.ReleaseOne();
  ASSERT_TRUE(WaitFor([&] { return server_.finished() == 2; }));
}

}  // namespace
