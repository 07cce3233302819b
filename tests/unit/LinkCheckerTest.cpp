/*
 * Runs the link checker against the loopback server and compares what it reports with what the
 * server saw: the result for each kind of answer, the order of the calls, the limit on requests in
 * flight, the timeout, cancelling, and a checker destroyed halfway. A test starts a Recorder's
 * checker on the server's addresses, then turns the main loop with WaitFor until the recorded
 * calls or the server's counts reach the wanted point. The server answers only while that loop
 * turns, and held requests wait for ReleaseOne, so a test can stop a check at an exact stage.
 */
#include "interop/LinkChecker.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <functional>
#include <map>

#include "tests/unit/LinkCheckerFixture.h"

using interop::LinkChecker;
using interop::LinkResult;
using interop::LinkState;
using test::LinkCheckerTest;
using test::LinkServer;
using test::Recorder;
using test::WaitFor;

namespace {

// A port on which nothing listens.
std::string RefusingAddress() {
  // Binding to port 0 reserves a free port, which is read back from the socket. As listen is never
  // called and the socket is closed, a connection to that port is refused.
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
  // The status is that of the last answer received: "/head405" shows the 200 of its GET, "/loop"
  // and "/to-ftp" the 301 that led nowhere. Only a permanent redirect makes a link moved, and
  // moved_to is where the permanent part ends: "/chain" goes by 301 to "/chain2" and by 302 to
  // "/ok", so it gives "/chain2". An address that ends in a 404 is gone, even after a 301.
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
  // An assertion that stops the test, because the loop and the checks after it index into the
  // results.
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].address + " (" + results[i].detail + ")");
    EXPECT_EQ(results[i].state, cases[i].state);
    EXPECT_EQ(results[i].status, cases[i].status);
    EXPECT_EQ(results[i].moved_to, cases[i].moved_to);
    // The state handed to the progress handler must match the one in results(). at() throws if an
    // address was never reported.
    EXPECT_EQ(recorder.states.at(i), cases[i].state);
  }
  // Indexes into the table above: 16 is the refusing address, 12 is "/err500". A row put in before
  // them shifts both numbers.
  EXPECT_EQ(results[16].detail, "连接被拒绝");
  EXPECT_FALSE(results[12].detail.empty());
  // HEAD first, GET only where HEAD was refused.
  EXPECT_EQ(server_.Methods("/ok").front(), "HEAD");
  // The server refuses HEAD here with 405, so the checker has to ask again with GET. A 404 to
  // HEAD, as for "/missing" below, is taken as final and brings no GET.
  EXPECT_EQ(server_.Methods("/head405"), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_EQ(server_.Methods("/head501"), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_EQ(server_.Methods("/missing"), (std::vector<std::string>{"HEAD"}));
  EXPECT_EQ(server_.Methods("/loop").size(), 11u);  // the first request and ten redirects
}

TEST_F(LinkCheckerTest, ProgressCountsEveryAddressOnceAndFinishedComesLast) {
  // The mix is deliberate: "about:blank" ends as not checked, yet it must count in `done` and
  // `total` like the others.
  const std::vector<std::string> addresses = {server_.Url("/ok"), server_.Url("/missing"),
                                              "about:blank", server_.Url("/moved301")};
  Recorder recorder;
  recorder.checker.Start(addresses);
  // Nothing is reported before Start returns.
  EXPECT_TRUE(recorder.progress.empty());
  EXPECT_TRUE(recorder.checker.running());
  ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
  // Once finished has been seen, every progress call must already be there.
  ASSERT_EQ(recorder.progress.size(), addresses.size());
  std::vector<size_t> indexes;
  for (size_t i = 0; i < recorder.progress.size(); ++i) {
    // `done` has to rise 1, 2, 3, 4 in the order of the calls. The indexes may come in any order,
    // so they are collected and sorted before the comparison.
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
    // Six stay in flight while enough addresses are left: with 14 released, 20 - 14 = 6 are still
    // open; with 15 it is 5, and before the last release 1.
    const size_t expect = std::min<size_t>(6, addresses.size() - released);
    // Waits for the exact number, so each release must bring in the next request before the
    // following one is made.
    ASSERT_TRUE(WaitFor([&] { return server_.held() == expect; })) << released;
    server_.ReleaseOne();
  }
  ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
  // The wait above could miss a moment with seven requests; the server's peak would not.
  EXPECT_EQ(server_.max_held(), 6u);
  EXPECT_EQ(recorder.progress.size(), 20u);
  for (const LinkResult& result : recorder.checker.results())
    EXPECT_EQ(result.state, LinkState::kOk);
}

TEST_F(LinkCheckerTest, AServerThatNeverAnswersIsUnreachableAfterTheTimeout) {
  // The second option is the timeout in milliseconds: 200 shows up as 0.2 seconds in the detail
  // below.
  Recorder recorder(LinkChecker::Options{6, 200, 10});
  ASSERT_TRUE(recorder.Run({server_.Url("/hang")}));
  // A single request also means that no GET follows a HEAD that timed out.
  EXPECT_EQ(server_.requests(), 1u);  // it was asked, and gave no answer
  const LinkResult& result = recorder.checker.results()[0];
  EXPECT_EQ(result.state, LinkState::kUnreachable);
  EXPECT_EQ(result.detail, "超时 (0.2 秒)");
}

TEST_F(LinkCheckerTest, CancelStopsTheCheckAndLeavesTheRestNotChecked) {
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "through the caller's cancellable" : "through Cancel");
    // Each pass has its own server, as the counts checked below would otherwise carry over from
    // the first pass.
    LinkServer server;
    std::vector<std::string> addresses;
    for (int i = 0; i < 10; ++i) addresses.push_back(server.Url("/hold/" + std::to_string(i)));
    Recorder recorder;
    GCancellable* cancellable = g_cancellable_new();
    recorder.checker.Start(addresses, external ? cancellable : nullptr);
    ASSERT_TRUE(WaitFor([&] { return server.held() == 6; }));
    server.ReleaseOne();
    // One address is done and the seventh request has taken its place, so the cancel falls between
    // finished, running and unasked addresses.
    ASSERT_TRUE(WaitFor([&] { return recorder.progress.size() == 1 && server.held() == 6; }));
    if (external)
      g_cancellable_cancel(cancellable);
    else
      recorder.checker.Cancel();
    ASSERT_TRUE(WaitFor([&] { return recorder.finished > 0; }));
    EXPECT_TRUE(recorder.cancelled);
    // Cancelled addresses get no progress call; the one call is for the released request.
    EXPECT_EQ(recorder.progress.size(), 1u);
    EXPECT_EQ(server.requests(), 7u);  // nothing more was asked
    const auto& results = recorder.checker.results();
    // Of ten addresses one was answered. The six in flight and the three never asked are left as
    // not checked.
    EXPECT_EQ(std::count_if(results.begin(), results.end(),
                            [](const LinkResult& r) { return r.state == LinkState::kNotChecked; }),
              9);
    g_object_unref(cancellable);
  }
}

TEST_F(LinkCheckerTest, ACheckerThatGoesAwayMidCheckDropsItsRequests) {
  // On the heap, so that the test can destroy checker and records together while the requests are
  // open.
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
