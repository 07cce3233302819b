// The session of the built program: killed with its tabs open, it offers
// them back at the next start, in their order, with the same tab current,
// and only that one loads.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tabs/core/Session.h"
#include "tests/program/Desktop.h"
#include "tests/web/TestServer.h"

namespace {

// The session the store holds now, read as another process would.
session::Saved StoredSession() {
  if (!std::filesystem::exists(platform::StoreFile())) return {};
  auto store = platform::Registry::Open(platform::StoreFile());
  return store ? session::ReadSaved(*store) : session::Saved{};
}

std::string Trimmed(const std::string& caption) {
  size_t first = caption.find_first_not_of(' ');
  return first == std::string::npos ? "" : caption.substr(first);
}

TEST(SessionProgramTest, AKilledBrowserGivesItsTabsBackInOrderWithTheSameOneCurrent) {
  test::Desktop desktop;
  ASSERT_TRUE(desktop.ok()) << desktop.error();
  webtest::TestServer server;
  const std::vector<std::string> names = {"S0", "S1", "S2", "S3"};
  std::vector<std::string> addresses;
  for (const auto& n : names) addresses.push_back(server.Url("/title/" + n));

  test::Program& first = desktop.Start(addresses);
  ASSERT_TRUE(desktop.WaitForWindow(first));
  auto captions = [&] {
    std::vector<std::string> out;
    for (const auto& c : desktop.TabCaptions()) out.push_back(Trimmed(c));
    return out;
  };
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return desktop.TabCount() == 4; }, 20000))
      << desktop.Outline();
  ASSERT_TRUE(desktop.PressTab(1));
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return captions() == names; }, 20000))
      << desktop.Outline();
  // Written within a second or so of the last change, before the kill.
  session::Saved expected;
  for (size_t i = 0; i < names.size(); ++i) expected.tabs.push_back({addresses[i], names[i], "", 0, ""});
  expected.current = 1;
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return StoredSession() == expected; }, 10000));

  ASSERT_EQ(kill(first.pid, SIGKILL), 0);
  ASSERT_TRUE(desktop.WaitEnded(first));
  std::map<std::string, int> hits;
  for (const auto& n : names) hits[n] = server.Hits("/title/" + n);

  // The next start shows its start tab and the offer.
  test::Program& second = desktop.Start({});
  ASSERT_TRUE(desktop.WaitForWindow(second));
  test::Accessible restore;
  ASSERT_TRUE(test::Desktop::WaitUntil([&] {
    restore = desktop.Window().Find(ATSPI_ROLE_PUSH_BUTTON, "恢复标签页");
    return restore && restore.showing();
  })) << desktop.Outline();
  EXPECT_TRUE(desktop.Window().Find(ATSPI_ROLE_LABEL, "上次没有正常关闭。")) << desktop.Outline();
  EXPECT_EQ(desktop.TabCount(), 1);
  ASSERT_TRUE(restore.DoAction());

  // The four tabs take the start tab's place, the second one current.
  EXPECT_TRUE(test::Desktop::WaitUntil(
      [&] { return captions() == names && desktop.SelectedTab() == 1; }, 20000))
      << desktop.Outline();
  EXPECT_TRUE(test::Desktop::WaitUntil(
      [&] { return server.Hits("/title/S1") == hits["S1"] + 1; }, 20000))
      << "the current tab loads";
  EXPECT_FALSE(restore.showing()) << "the offer is gone once taken";
  for (const char* n : {"S0", "S2", "S3"}) {
    EXPECT_EQ(server.Hits(std::string("/title/") + n), hits[n]) << n << " waits to be shown";
  }
}

// A logout or `kill` ends the browser as closing its window does: it ends
// at once with success, keeps its tabs as the session, and the next start
// does not say it closed badly.
TEST(SessionProgramTest, ABrowserAskedToEndByTheSystemEndsNormally) {
  test::Desktop desktop;
  ASSERT_TRUE(desktop.ok()) << desktop.error();
  webtest::TestServer server;
  const std::vector<std::string> addresses = {server.Url("/title/T0"), server.Url("/title/T1")};
  test::Program& first = desktop.Start(addresses);
  ASSERT_TRUE(desktop.WaitForWindow(first));
  session::Saved expected;
  expected.tabs = {{addresses[0], "T0", "", 0, ""}, {addresses[1], "T1", "", 0, ""}};
  expected.current = 1;
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return StoredSession() == expected; }, 20000))
      << desktop.Outline();

  ASSERT_EQ(kill(first.pid, SIGTERM), 0);
  ASSERT_TRUE(desktop.WaitEnded(first));
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(StoredSession(), expected);
  {
    auto store = platform::Registry::Open(platform::StoreFile());
    ASSERT_TRUE(store);
    EXPECT_FALSE(session::WasRunning(*store));
  }

  // The next start has only its start tab and no offer.
  test::Program& second = desktop.Start({});
  ASSERT_TRUE(desktop.WaitForWindow(second));
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return desktop.TabCount() == 1; })) << desktop.Outline();
  test::Accessible restore = desktop.Window().Find(ATSPI_ROLE_PUSH_BUTTON, "恢复标签页");
  EXPECT_FALSE(restore && restore.showing()) << desktop.Outline();
}

}  // namespace
