/*
 * Tests that one process at a time holds a store's lock file, and that later starts hand it their
 * addresses over a Unix socket whose path the lock file publishes. An instance goes through
 * Acquire and then Listen, while a later start calls Send, which finds the socket through the lock
 * file. Requests are served from the default GLib main context, so the tests send from another
 * thread while their own runs the loop. The fixture's shared lock path and numbered runtime
 * folders stand for sessions of one user; other tests write raw bytes to the socket or spoil the
 * folders beforehand.
 */
#include "platform/SingleInstance.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "tests/unit/TempDir.h"

using platform::SingleInstance;
using SendResult = SingleInstance::SendResult;
using Addresses = std::vector<std::string>;
using namespace std::string_literals;

namespace {

// Runs the default main context until `done` holds or the time is up.
template <typename Pred>
bool PumpUntil(Pred done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The iteration does not block, so the deadline is still checked when no event arrives; the
  // short sleep keeps the loop from spinning.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `work` on a thread while this one serves the main loop, as the
// running instance's window does; returns what `work` returned.
template <typename Work>
auto WhileServing(Work work) {
  // The launch policy must be async: a deferred task would report deferred from wait_for, never
  // ready, and the pump would run to its timeout.
  auto result = std::async(std::launch::async, work);
  EXPECT_TRUE(PumpUntil(
      [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      30000));
  return result.get();
}

// One store's folder and two runtime folders, as two sessions of one user
// that share a configuration have.
class SingleInstanceTest : public ::testing::Test {
 protected:
  std::string Lock() const { return dir_.path() + "/config/vextramo/instance.lock"; }
  std::string Runtime(int n) const {
    return dir_.path() + "/run" + std::to_string(n) + "/vextramo";
  }
  // The lock path is the same for each instance made here, so they compete for one store even when
  // their runtime folders differ.
  std::unique_ptr<SingleInstance> Make(int runtime = 1) {
    return std::make_unique<SingleInstance>(Lock(), Runtime(runtime));
  }
  // The running instance, listening and recording what it is handed.
  std::unique_ptr<SingleInstance> Running() {
    auto running = Make(1);
    EXPECT_EQ(running->Acquire(), SingleInstance::Status::Primary);
    EXPECT_TRUE(running->Listen([this](const Addresses& a) { handled_.push_back(a); }));
    return running;
  }
  // The default runtime folder is 2 while Running() uses 1, so a request arrives only if the
  // sender takes the socket path from the lock file and not from its own folder. The later
  // instance lives and ends on the worker thread.
  SendResult SendFromLaterStart(const Addresses& addresses, int runtime = 2) {
    return WhileServing([&] {
      auto later = Make(runtime);
      EXPECT_EQ(later->Acquire(), SingleInstance::Status::Secondary);
      return later->Send(addresses, 10000);
    });
  }
  // The socket path the lock file publishes.
  std::string PublishedSocket() const {
    std::ifstream in(Lock());
    std::string line;
    std::getline(in, line);
    return line;
  }

  test::TempDir dir_;
  // Filled by the listen handler while the test's own thread pumps the main loop, so the tests
  // read it on that thread without a lock.
  std::vector<Addresses> handled_;
};

TEST_F(SingleInstanceTest, OneProcessHoldsTheStoreLockUntilItEnds) {
  auto first = Make(1);
  EXPECT_EQ(first->Acquire(), SingleInstance::Status::Primary);
  EXPECT_EQ(std::filesystem::status(dir_.path() + "/config/vextramo").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // Another runtime folder does not make another instance.
  auto second = Make(2);
  // A refused Acquire leaves the object usable: the same one is asked again below and becomes
  // primary once the first is destroyed.
  EXPECT_EQ(second->Acquire(), SingleInstance::Status::Secondary);
  first.reset();
  EXPECT_EQ(second->Acquire(), SingleInstance::Status::Primary);
}

TEST_F(SingleInstanceTest, ALockOfAKilledProcessIsReleased) {
  // The child reports through this pipe when it holds the lock and listens, so the parent does not
  // race its start.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    SingleInstance held(Lock(), Runtime(1));
    bool ok =
        held.Acquire() == SingleInstance::Status::Primary && held.Listen([](const Addresses&) {});
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    // The child stays here holding the lock until it is killed. It must not return, or it would go
    // on running the tests as a second copy of the test program.
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early ends the read below
  // with end of file instead of leaving it blocked.
  close(ready[1]);
  char c = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  auto later = Make(1);
  EXPECT_EQ(later->Acquire(), SingleInstance::Status::Secondary);
  kill(child, SIGKILL);
  // Waiting for the child makes sure the process is gone, and its lock with it, before Send and
  // Acquire look. The byte is asserted after this, so a failed start does not leave a child
  // paused.
  waitpid(child, nullptr, 0);
  ASSERT_EQ(c, 'y');
  // The dead instance still says where its socket was; that no longer counts.
  EXPECT_EQ(later->Send({"http://a.test/"}, 5000), SendResult::NoInstance);
  EXPECT_EQ(later->Acquire(), SingleInstance::Status::Primary);
  // Its socket file does not stop this one from listening.
  EXPECT_TRUE(later->Listen([](const Addresses&) {}));
}

TEST_F(SingleInstanceTest, ARequestCarriesItsAddressesInOrderAndIsAnsweredOnceHandled) {
  auto running = Running();
  // The last case needs more than two length bytes: 300020 bytes of address, 12 of Chinese text in
  // UTF-8 and a zero byte after each give 300034, or 0x49402.
  const std::vector<Addresses> cases = {
      {},  // a start without an address: only the attention request
      {"http://one.test/"},
      {"http://a.test/", "http://b.test/", "http://c.test/"},
      {"http://long.test/?q=" + std::string(300000, 'x'), "中文地址"},
  };
  for (const Addresses& addresses : cases) {
    size_t before = handled_.size();
    EXPECT_EQ(SendFromLaterStart(addresses), SendResult::Answered);
    // One request makes one handler call, however many addresses it carries, and the empty list
    // makes one too.
    ASSERT_EQ(handled_.size(), before + 1);
    EXPECT_EQ(handled_.back(), addresses);
  }
}

TEST_F(SingleInstanceTest, ALaterStartWithAnotherRuntimeFolderReachesTheInstanceOfItsStore) {
  auto running = Running();
  // Searching backwards from position 0 can match only at the start, so this checks that the path
  // begins with the first runtime folder.
  EXPECT_EQ(PublishedSocket().rfind(Runtime(1) + "/", 0), 0u) << PublishedSocket();
  EXPECT_EQ(SendFromLaterStart({"http://other-session.test/"}, 2), SendResult::Answered);
  EXPECT_EQ(handled_, (std::vector<Addresses>{{"http://other-session.test/"}}));
  EXPECT_FALSE(std::filesystem::exists(Runtime(2))) << "a later start makes nothing of its own";
}

TEST_F(SingleInstanceTest, InstancesOfTwoStoresShareARuntimeFolder) {
  auto running = Running();
  // A second store (another configuration) with the same runtime folder.
  std::string other_lock = dir_.path() + "/other/instance.lock";
  SingleInstance other(other_lock, Runtime(1));
  ASSERT_EQ(other.Acquire(), SingleInstance::Status::Primary);
  std::vector<Addresses> other_handled;
  ASSERT_TRUE(other.Listen([&](const Addresses& a) { other_handled.push_back(a); }));
  // This sender never calls Acquire: Send needs just the lock path. Both instances listen on the
  // same main context, so one pump serves them.
  EXPECT_EQ(WhileServing([&] { return SingleInstance(other_lock, Runtime(2)).Send({"o"}, 5000); }),
            SendResult::Answered);
  EXPECT_EQ(SendFromLaterStart({"m"}), SendResult::Answered);
  EXPECT_EQ(other_handled, (std::vector<Addresses>{{"o"}}));
  EXPECT_EQ(handled_, (std::vector<Addresses>{{"m"}}));
}

TEST_F(SingleInstanceTest, ALaterStartWaitsForTheWindowToListen) {
  auto running = Make(1);
  ASSERT_EQ(running->Acquire(), SingleInstance::Status::Primary);
  auto sent =
      std::async(std::launch::async, [&] { return Make(2)->Send({"http://early.test/"}, 10000); });
  // Still building its window for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The sender is still waiting: a held lock without a listener yet must not be reported as
  // NoInstance or as a failure. The main loop has not run so far, so nothing could have answered
  // it.
  EXPECT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  ASSERT_TRUE(running->Listen([&](const Addresses& a) { handled_.push_back(a); }));
  ASSERT_TRUE(PumpUntil(
      [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(sent.get(), SendResult::Answered);
  EXPECT_EQ(handled_, (std::vector<Addresses>{{"http://early.test/"}}));
}

TEST_F(SingleInstanceTest, SendingWithoutARunningInstanceSaysSoAtOnce) {
  auto start = std::chrono::steady_clock::now();
  // No instance has taken the lock, so Send must return well before its 5000 ms are up.
  EXPECT_EQ(Make(2)->Send({"http://a.test/"}, 5000), SendResult::NoInstance);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(SingleInstanceTest, MoreLaterStartsAtOnceThanServedAtATimeAreAllAnswered) {
  auto running = Running();
  const int kStarts = static_cast<int>(SingleInstance::kMaxClients) + 8;
  std::vector<SendResult> results = WhileServing([&] {
    // The futures are kept until all sends have started. A future from std::async waits for its
    // task when destroyed, so dropping each one in the loop would run the sends one after another.
    std::vector<std::future<SendResult>> sends;
    for (int i = 0; i < kStarts; ++i) {
      sends.push_back(std::async(std::launch::async, [&, i] {
        return Make(2)->Send({"http://many.test/" + std::to_string(i)}, 20000);
      }));
    }
    std::vector<SendResult> out;
    for (auto& s : sends) out.push_back(s.get());
    return out;
  });
  EXPECT_EQ(std::count(results.begin(), results.end(), SendResult::Answered), kStarts);
  EXPECT_EQ(handled_.size(), static_cast<size_t>(kStarts));
}

TEST_F(SingleInstanceTest, AddressesBeyondTheLimitAreNotSent) {
  auto running = Running();
  // The two halves alone do not pass the limit; the zero byte that ends each address does. For an
  // even limit the payload is the limit plus 2, for an odd one the limit plus 1.
  Addresses big = {std::string(SingleInstance::kMaxPayload / 2, 'a'),
                   std::string(SingleInstance::kMaxPayload / 2, 'b')};
  EXPECT_EQ(Make(2)->Send(big, 5000), SendResult::TooLarge);
  EXPECT_TRUE(handled_.empty());
}

// Connects to the running instance's socket and writes `bytes`; returns
// what it answered before closing (the instance is served meanwhile).
std::string RawExchange(const std::string& socket_path, const std::string& bytes,
                        bool close_write) {
  return WhileServing([&] {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and one byte is left out of the copy, so the path stays terminated
    // even when it is cut.
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return std::string("no connection");
    }
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // This ends the sending side alone, so the instance sees end of file while an answer can still
    // be read.
    if (close_write) shutdown(fd, SHUT_WR);
    timeval tv{8, 0};
    // Bounds the read loop if the instance neither answers nor closes. The 8 seconds lie above the
    // 3 the malformed cases allow, so such a wait shows up as a failure.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string answer;
    char c;
    while (read(fd, &c, 1) == 1) answer += c;
    close(fd);
    return answer;
  });
}

TEST_F(SingleInstanceTest, AMalformedRequestIsDroppedAndTheInstanceGoesOn) {
  auto running = Running();
  std::string socket_path = PublishedSocket();
  // A request is the letter H, the payload length in four bytes with the highest first, then the
  // payload. header(10) gives H, 0, 0, 0, 10.
  auto header = [](uint32_t length) {
    return std::string("H") + char(length >> 24) + char((length >> 16) & 255) +
           char((length >> 8) & 255) + char(length & 255);
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool close_write;  // the peer ends its side after the bytes
  };
  // Where close_write is false the peer stays connected, so the bytes alone must lead to the
  // refusal. The s suffix keeps zero bytes inside a literal, which a plain C string would end at.
  const Case cases[] = {
      {"another kind of request", "O", false},
      {"the old request without length", "F", false},
      {"a length past the limit", header(SingleInstance::kMaxPayload + 1), false},
      {"a length of 4 GiB", header(0xffffffffu) + "abc", false},
      {"more bytes than the length says", header(2) + "a\0b\0"s, false},
      {"an address without its zero byte", header(3) + "abc", false},
      {"the peer ends before the payload is whole", header(10) + "abc", true},
      {"the peer ends inside the header", "H\0\0"s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = std::chrono::steady_clock::now();
    // An empty answer means the connection was made and then closed without a reply; a failed
    // connect would return other text.
    EXPECT_EQ(RawExchange(socket_path, c.bytes, c.close_write), "");
    // Refused at once, not after the peer timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(handled_.empty());
  }
  // The same framing with a correct length is accepted: two payload bytes, x and its zero, give
  // the one address x. This shows the refusals came from the defects and that the instance still
  // serves.
  EXPECT_EQ(RawExchange(socket_path, header(2) + "x\0"s, false), "K");
  EXPECT_EQ(SendFromLaterStart({"http://after.test/"}), SendResult::Answered);
  EXPECT_EQ(handled_, (std::vector<Addresses>{{"x"}, {"http://after.test/"}}));
}

TEST_F(SingleInstanceTest, AnOpenRuntimeFolderIsMadePrivate) {
  std::filesystem::create_directories(Runtime(1));
  // The mode is set explicitly because the umask may have narrowed it when the folder was created.
  chmod(Runtime(1).c_str(), 0777);
  auto running = Running();
  EXPECT_EQ(std::filesystem::status(Runtime(1)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(SingleInstanceTest, ARuntimeFolderOfAnotherUserIsRefusedAndLaterStartsAreToldAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  std::filesystem::create_directories(Runtime(1));
  ASSERT_EQ(chown(Runtime(1).c_str(), 65534, 65534), 0);
  auto running = Make(1);
  ASSERT_EQ(running->Acquire(), SingleInstance::Status::Primary);
  EXPECT_FALSE(running->Listen([](const Addresses&) {}));
  EXPECT_NE(running->error().find("属于另一个用户"), std::string::npos) << running->error();
  auto start = std::chrono::steady_clock::now();
  // The lock is held but no socket could be offered, so the answer is Unreachable and not
  // NoInstance, and it comes without waiting for a listener.
  EXPECT_EQ(Make(2)->Send({"http://a.test/"}, 5000), SendResult::Unreachable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Why the lock cannot be had is shown in a box of the window: in the
// interface's language, with the place it concerns.
TEST_F(SingleInstanceTest, ALockThatCannotBeHadSaysWhyInTheInterfacesLanguage) {
  struct Case {
    const char* name;
    void (*make)(const std::string& lock);
    const char* says;
  };
  for (const Case& c : {
           Case{"its folder is a file",
                [](const std::string& lock) {
                  // A plain file takes the place of the lock's parent folder, so creating that
                  // folder fails.
                  std::filesystem::path folder = std::filesystem::path(lock).parent_path();
                  std::filesystem::create_directories(folder.parent_path());
                  std::ofstream(folder) << "x";
                },
                "无法创建 "},
           Case{"it is a folder",
                [](const std::string& lock) { std::filesystem::create_directories(lock); },
                "无法打开实例锁 "},
       }) {
    SCOPED_TRACE(c.name);
    // The first case leaves a file where the second needs a folder, so the configuration is
    // removed before each case.
    std::filesystem::remove_all(dir_.path() + "/config");
    c.make(Lock());
    auto instance = Make(1);
    EXPECT_EQ(instance->Acquire(), SingleInstance::Status::Refused);
    EXPECT_EQ(instance->error().rfind(c.says, 0), 0u) << instance->error();
  }
}

TEST_F(SingleInstanceTest, ASymbolicLinkInPlaceOfTheLockIsRefused) {
  std::filesystem::create_directories(dir_.path() + "/config/vextramo");
  // The link's target does not exist. Opening the lock through the link with creation allowed
  // would make that file, which the last check rules out.
  std::filesystem::create_symlink(dir_.path() + "/elsewhere", Lock());
  auto instance = Make(1);
  EXPECT_EQ(instance->Acquire(), SingleInstance::Status::Refused);
  EXPECT_FALSE(instance->error().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/elsewhere"));
}

}  // namespace
