#include "platform/SingleInstance.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "tests/unit/TempDir.h"

using platform::SingleInstance;
using Request = SingleInstance::Request;
using SendResult = SingleInstance::SendResult;

namespace {

// Runs the default main context until `done` holds or the time is up.
template <typename Pred>
bool PumpUntil(Pred done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(SingleInstanceTest, OneProcessHoldsTheLockUntilItEnds) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  auto first = std::make_unique<SingleInstance>(folder);
  EXPECT_EQ(first->Acquire(), SingleInstance::Status::Primary);
  SingleInstance second(folder);
  EXPECT_EQ(second.Acquire(), SingleInstance::Status::Secondary);
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  first.reset();
  EXPECT_EQ(second.Acquire(), SingleInstance::Status::Primary);
}

TEST(SingleInstanceTest, ALockOfAKilledProcessIsReleased) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    SingleInstance held(folder);
    char c = held.Acquire() == SingleInstance::Status::Primary ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  SingleInstance later(folder);
  EXPECT_EQ(later.Acquire(), SingleInstance::Status::Secondary);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(later.Acquire(), SingleInstance::Status::Primary);
  // The dead instance's socket file does not stop this one from listening.
  EXPECT_TRUE(later.Listen([](Request) {}));
}

TEST(SingleInstanceTest, RequestsAreAnsweredAfterTheyAreHandled) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  SingleInstance running(folder);
  ASSERT_EQ(running.Acquire(), SingleInstance::Status::Primary);
  std::vector<Request> handled;
  ASSERT_TRUE(running.Listen([&](Request r) { handled.push_back(r); }));

  for (Request r : {Request::OpenHandOff, Request::Flash}) {
    size_t before = handled.size();
    auto sent = std::async(std::launch::async, [&] {
      SingleInstance later(folder);
      EXPECT_EQ(later.Acquire(), SingleInstance::Status::Secondary);
      return later.Send(r, 5000);
    });
    ASSERT_TRUE(PumpUntil([&] {
      return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(sent.get(), SendResult::Answered);
    ASSERT_EQ(handled.size(), before + 1);
    EXPECT_EQ(handled.back(), r);
  }
}

TEST(SingleInstanceTest, ALaterStartWaitsForTheWindowToListen) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  SingleInstance running(folder);
  ASSERT_EQ(running.Acquire(), SingleInstance::Status::Primary);
  int handled = 0;
  auto sent = std::async(std::launch::async, [&] {
    SingleInstance later(folder);
    later.Acquire();
    return later.Send(Request::OpenHandOff, 5000);
  });
  // Still building its window for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(running.Listen([&](Request) { ++handled; }));
  ASSERT_TRUE(PumpUntil([&] {
    return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  EXPECT_EQ(sent.get(), SendResult::Answered);
  EXPECT_EQ(handled, 1);
}

TEST(SingleInstanceTest, SendingWithoutARunningInstanceSaysSoAtOnce) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  SingleInstance alone(folder);
  ASSERT_EQ(alone.Acquire(), SingleInstance::Status::Primary);
  SingleInstance other(dir.path() + "/elsewhere");
  ASSERT_EQ(other.Acquire(), SingleInstance::Status::Primary);
  auto start = std::chrono::steady_clock::now();
  SingleInstance probe(dir.path() + "/nobody");
  EXPECT_EQ(probe.Send(Request::Flash, 5000), SendResult::NoInstance);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(SingleInstanceTest, AFolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  SingleInstance instance(folder);
  EXPECT_EQ(instance.Acquire(), SingleInstance::Status::Refused);
  EXPECT_NE(instance.error().find("another user"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder + "/instance.lock"));
  // A symbolic link in its place is refused as well.
  std::string link = dir.path() + "/link";
  ASSERT_EQ(symlink(dir.path().c_str(), link.c_str()), 0);
  SingleInstance linked(link);
  EXPECT_EQ(linked.Acquire(), SingleInstance::Status::Refused);
}

TEST(SingleInstanceTest, AnOpenFolderIsMadePrivate) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  chmod(folder.c_str(), 0777);
  SingleInstance instance(folder);
  EXPECT_EQ(instance.Acquire(), SingleInstance::Status::Primary);
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(SingleInstanceTest, HandOffLocksTakeTurns) {
  test::TempDir dir;
  std::string folder = dir.path() + "/vextramo";
  SingleInstance a(folder);
  a.Acquire();
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      SingleInstance::HandOffLock lock(a);
      EXPECT_TRUE(lock.held());
      int now = ++inside;
      most = std::max(most.load(), now);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      --inside;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
