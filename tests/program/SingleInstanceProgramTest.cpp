// Later starts of the built program against a running instance. The running
// instance is this test process (the application object and its main
// window), so the test can look at its tabs; the later starts are the real
// binary, started as a user would.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "app/MorlentApp.h"
#include "app/SingleInstance.h"
#include "frame/MainFrame.h"
#include "platform/Modal.h"
#include "platform/Paths.h"
#include "tests/widget/WidgetTest.h"

namespace {

// A started program and, once it has ended, its exit status.
struct Child {
  GPid pid = 0;
  bool ended = false;
  int exit_code = -1;
};

// Starts the program with `args`, in this process's environment changed by
// `env` (a variable with an empty value is removed).
std::unique_ptr<Child> Start(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env = {},
                             const std::string& directory = "") {
  auto child = std::make_unique<Child>();
  std::vector<std::string> argv = {VEXTRAMO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  gchar** envp = g_get_environ();
  for (const auto& [name, value] : env) {
    envp = value.empty() ? g_environ_unsetenv(envp, name.c_str())
                         : g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
  }
  GError* error = nullptr;
  bool started = g_spawn_async(directory.empty() ? nullptr : directory.c_str(), raw.data(), envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                               nullptr, &child->pid, &error);
  g_strfreev(envp);
  if (!started) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return child;
  }
  g_child_watch_add(
      child->pid,
      [](GPid pid, gint status, gpointer data) {
        auto* c = static_cast<Child*>(data);
        c->ended = true;
        c->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        g_spawn_close_pid(pid);
      },
      child.get());
  return child;
}

bool WaitEnded(Child& c, int timeout_ms = 20000) {
  return test::PumpUntil([&] { return c.ended; }, timeout_ms);
}

// The instance lock beside the store, and what it says about the socket.
std::string LockFile() { return platform::ConfigDir() + "/instance.lock"; }
std::string PublishedSocket() {
  gchar* text = nullptr;
  if (!g_file_get_contents(LockFile().c_str(), &text, nullptr, nullptr)) return "";
  std::string line = text;
  g_free(text);
  return line.empty() || line.back() != '\n' ? "" : line.substr(0, line.size() - 1);
}

class SingleInstanceProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
      std::string path = home_.path() + "/" + var;
      std::filesystem::create_directories(path);
      setenv(var, path.c_str(), 1);
    }
    platform::InstallStore(nullptr);
  }
  void TearDown() override {
    app_.reset();
    platform::InstallStore(nullptr);
  }
  // This process becomes the running instance.
  CMainFrame& RunFirst(std::vector<std::string> args = {}) {
    app_ = std::make_unique<CMorlentApp>([] { return std::make_unique<CMainFrame>(); });
    EXPECT_EQ(app_->InitInstance(args), -1);
    test::Pump(50);
    return *static_cast<CMainFrame*>(app_->main_window());
  }
  std::vector<std::string> Addresses(CMainFrame& frame) {
    std::vector<std::string> out;
    CTwoView* view = frame.GetTabView();
    for (int i = 0; i < view->tab_count(); ++i) out.push_back(view->tab_address(i));
    return out;
  }

  test::TempDir home_;
  std::unique_ptr<CMorlentApp> app_;
};

TEST_F(SingleInstanceProgramTest, TheFirstStartOpensItsAddressInTheFirstTab) {
  CMainFrame& frame = RunFirst({"http://first.test/"});
  EXPECT_EQ(Addresses(frame), std::vector<std::string>{"http://first.test/"});
  EXPECT_TRUE(frame.get_visible());
}

TEST_F(SingleInstanceProgramTest, ALaterStartHandsItsAddressOverAndEnds) {
  CMainFrame& frame = RunFirst();
  int flashes = 0;
  frame.property_urgency_hint().signal_changed().connect([&] {
    if (frame.get_urgency_hint()) ++flashes;
  });
  auto later = Start({"http://second.test/page?x=1"});
  ASSERT_TRUE(WaitEnded(*later));
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(Addresses(frame),
            (std::vector<std::string>{"about:blank", "http://second.test/page?x=1"}));
  EXPECT_EQ(CSingleInstance::ReadHandOffAddress(), "");
  EXPECT_EQ(flashes, 1) << "the running window asks for attention";

  // Without an address: nothing opens, the window is flashed again.
  frame.set_urgency_hint(false);
  auto bare = Start({});
  ASSERT_TRUE(WaitEnded(*bare));
  EXPECT_EQ(bare->exit_code, 1);
  EXPECT_EQ(frame.GetTabView()->tab_count(), 2);
  EXPECT_EQ(flashes, 2);
}

TEST_F(SingleInstanceProgramTest, AnAddressLongerThanAThousandBytesArrivesWhole) {
  CMainFrame& frame = RunFirst();
  std::string address = "http://long.test/?q=" + std::string(4000, 'a') + "&end=1";
  auto later = Start({address});
  ASSERT_TRUE(WaitEnded(*later));
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(Addresses(frame).back(), address);
}

TEST_F(SingleInstanceProgramTest, TenLaterStartsAtOnceLoseNoAddress) {
  CMainFrame& frame = RunFirst();
  std::vector<std::unique_ptr<Child>> starts;
  std::vector<std::string> sent;
  for (int i = 0; i < 10; ++i) {
    sent.push_back("http://many.test/" + std::to_string(i));
    starts.push_back(Start({sent.back()}));
  }
  for (auto& c : starts) {
    ASSERT_TRUE(WaitEnded(*c));
    EXPECT_EQ(c->exit_code, 1);
  }
  std::vector<std::string> opened = Addresses(frame);
  ASSERT_EQ(opened.size(), 11u);
  EXPECT_EQ(opened[0], "about:blank");
  opened.erase(opened.begin());
  std::sort(opened.begin(), opened.end());
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(opened, sent);
  EXPECT_EQ(CSingleInstance::ReadHandOffAddress(), "");
}

// At the tab limit the running window tells the user so in a message box,
// once the later start has had its answer: the later start ends at once,
// however long the box stands.
TEST_F(SingleInstanceProgramTest, ALaterStartAtTheTabLimitEndsWhileTheLimitIsShown) {
  CMainFrame& frame = RunFirst();
  CBrowserTabCtrl& strip = frame.GetTabView()->strip();
  while (strip.tab_count() < CTabStripModel::kMaxTabs) strip.AddTab("", "http://full.test/", false);
  std::unique_ptr<Child> later;
  int boxes = 0;
  bool ended_while_shown = false;
  platform::ModalResponder previous = platform::SetModalResponder([&](Gtk::Dialog& box) {
    ++boxes;
    // The user reads the box for a while.
    ended_while_shown = later && WaitEnded(*later, 8000);
    box.response(Gtk::RESPONSE_OK);
  });
  later = Start({"http://one.more.test/"});
  bool ended = WaitEnded(*later);
  platform::SetModalResponder(previous);
  ASSERT_TRUE(ended);
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(ended_while_shown);
  EXPECT_EQ(strip.tab_count(), CTabStripModel::kMaxTabs);
}

TEST_F(SingleInstanceProgramTest, ALaterStartWaitsForAnInstanceStillBuildingItsWindow) {
  // Hold the instance lock as a starting instance does before its window exists.
  platform::SingleInstance starting(LockFile(), platform::RuntimeDir());
  ASSERT_EQ(starting.Acquire(), platform::SingleInstance::Status::Primary);
  auto later = Start({"http://early.test/"});
  test::Pump(800);
  EXPECT_FALSE(later->ended) << "the later start must wait, not give up";
  // Now the window comes up and answers.
  std::vector<std::string> received;
  starting.Listen([&](const std::vector<std::string>& addresses) { received = addresses; });
  ASSERT_TRUE(WaitEnded(*later));
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(received, std::vector<std::string>{"http://early.test/"});
}

TEST_F(SingleInstanceProgramTest, SeveralAddressesOpenInOrder) {
  CMainFrame& frame = RunFirst({"http://a.test/", "http://b.test/", "http://c.test/"});
  EXPECT_EQ(Addresses(frame),
            (std::vector<std::string>{"http://a.test/", "http://b.test/", "http://c.test/"}));
  auto later = Start({"http://d.test/", "", "http://e.test/", "http://f.test/"});
  ASSERT_TRUE(WaitEnded(*later));
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(Addresses(frame),
            (std::vector<std::string>{"http://a.test/", "http://b.test/", "http://c.test/",
                                      "http://d.test/", "http://e.test/", "http://f.test/"}));
  EXPECT_EQ(CSingleInstance::ReadHandOffAddress(), "");
}

TEST_F(SingleInstanceProgramTest, AFileNamedRelativeToALaterStartOpensAsThatFile) {
  CMainFrame& frame = RunFirst();
  std::string dir = home_.path() + "/pages";
  std::filesystem::create_directories(dir + "/sub");
  for (const char* name : {"/page.html", "/sub/a b#1.html", "/example.test"}) {
    ASSERT_TRUE(g_file_set_contents((dir + name).c_str(), "<p>x</p>", -1, nullptr));
  }
  // The running instance has another directory: the later start's decides.
  auto later = Start({"page.html", "   ", "./sub/../sub/a b#1.html", "example.test", "missing.test",
                      "localhost:8080/x", dir + "/page.html"},
                     {}, dir);
  ASSERT_TRUE(WaitEnded(*later));
  std::string base = "file://" + dir;
  EXPECT_EQ(Addresses(frame), (std::vector<std::string>{
                                  "about:blank", base + "/page.html", base + "/sub/a%20b%231.html",
                                  base + "/example.test", "http://missing.test",
                                  "http://localhost:8080/x", base + "/page.html"}));
}

TEST_F(SingleInstanceProgramTest, ALaterStartOnTheSameStoreHandsOverFromAnotherRuntimeFolder) {
  CMainFrame& frame = RunFirst();
  std::string other_runtime = home_.path() + "/other-session-runtime";
  std::filesystem::create_directories(other_runtime);
  // Another session of the same user: its own runtime folder and no display
  // (the hand-off needs neither the toolkit nor the store).
  auto later =
      Start({"http://other-session.test/"}, {{"XDG_RUNTIME_DIR", other_runtime}, {"DISPLAY", ""}});
  ASSERT_TRUE(WaitEnded(*later));
  EXPECT_EQ(later->exit_code, 1);
  EXPECT_EQ(Addresses(frame),
            (std::vector<std::string>{"about:blank", "http://other-session.test/"}));
  EXPECT_TRUE(std::filesystem::is_empty(other_runtime)) << "the later start made nothing there";
}

TEST_F(SingleInstanceProgramTest, AStartAfterAKilledInstanceRunsAndTakesOver) {
  auto first = Start({});
  // Up once it says where it listens.
  ASSERT_TRUE(test::PumpUntil([&] { return !PublishedSocket().empty(); }, 20000));
  kill(first->pid, SIGKILL);
  ASSERT_TRUE(WaitEnded(*first));

  auto second = Start({"http://after.test/"});
  // It stays up as the running instance instead of handing over to the dead one.
  test::PumpUntil([&] { return second->ended; }, 1500);
  EXPECT_FALSE(second->ended);
  // And it answers a later start, emptying the hand-off value.
  auto third = Start({"http://third.test/"});
  ASSERT_TRUE(WaitEnded(*third));
  EXPECT_EQ(third->exit_code, 1);
  platform::InstallStore(platform::Registry::Open(platform::StoreFile()));
  EXPECT_EQ(CSingleInstance::ReadHandOffAddress(), "");
  kill(second->pid, SIGTERM);
  WaitEnded(*second);
}

}  // namespace
