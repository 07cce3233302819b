// The built program as a user runs it, seen through the accessibility tree.
// The pages' addresses are served by nobody: what is looked at here is the
// window, its tabs and its panes, not the pages.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tests/program/Desktop.h"

namespace {

constexpr const char* kFirst = "http://127.0.0.1:1/first";
constexpr const char* kSecond = "http://127.0.0.1:1/second";

// The hand-off value as the store holds it; "<missing>" when it is not there.
std::string HandOffValue() {
  // Opening makes a store where there is none: never make one under the program.
  if (!std::filesystem::exists(platform::StoreFile())) return "<no store>";
  auto store = platform::Registry::Open(platform::StoreFile());
  if (!store) return "<no store>";
  platform::Key key;
  if (store->OpenKey(platform::Hive::LocalMachine, "Software\\SOFTWARE\\VEXTRAMO", &key) !=
      platform::reg::kSuccess) {
    return "<missing>";
  }
  std::string value;
  if (store->QueryValue(key, "__tempURL", &value) != platform::reg::kSuccess) return "<missing>";
  return value;
}

// `pid` and every process below it.
std::set<pid_t> ProcessTree(pid_t pid) {
  std::set<pid_t> tree = {pid};
  bool grew = true;
  while (grew) {
    grew = false;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
      char* end = nullptr;
      long child = std::strtol(entry->d_name, &end, 10);
      if (child <= 0 || *end || tree.count(child)) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      size_t close = line.rfind(')');
      long ppid = 0;
      char state = 0;
      if (close != std::string::npos &&
          std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
          tree.count(static_cast<pid_t>(ppid))) {
        tree.insert(static_cast<pid_t>(child));
        grew = true;
      }
    }
    if (proc) closedir(proc);
  }
  return tree;
}

class DesktopProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(desktop_.ok()) << desktop_.error(); }

  // Starts the program with `address` and waits for its window.
  test::Program& RunFirst(const std::string& address = kFirst) {
    test::Program& first = desktop_.Start({address});
    EXPECT_TRUE(desktop_.WaitForWindow(first))
        << "no window; the program " << (first.ended ? "ended" : "still runs");
    return first;
  }
  // Starts the program again with `address`; it hands over and ends.
  void HandOver(const std::string& address) {
    test::Program& later = desktop_.Start({address});
    ASSERT_TRUE(desktop_.WaitEnded(later)) << "a later start must end";
    EXPECT_EQ(later.exit_code, 1);
  }
  bool WaitForTabs(int count, int selected) {
    return test::Desktop::WaitUntil(
        [&] { return desktop_.TabCount() == count && desktop_.SelectedTab() == selected; });
  }

  test::Desktop desktop_;
};

TEST_F(DesktopProgramTest, ALaterStartOpensItsAddressInASelectedTabOfTheRunningWindow) {
  test::Program& first = RunFirst();
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(WaitForTabs(1, 0)) << desktop_.Outline();

  HandOver(kSecond);
  EXPECT_TRUE(WaitForTabs(2, 1)) << desktop_.Outline();
  EXPECT_FALSE(first.ended) << "the running instance stays";
  EXPECT_EQ(HandOffValue(), "") << "the running instance empties the hand-off value";

  // Each later start adds one more tab and selects it.
  HandOver("http://127.0.0.1:1/third");
  EXPECT_TRUE(WaitForTabs(3, 2)) << desktop_.Outline();
  EXPECT_EQ(HandOffValue(), "");
}

TEST_F(DesktopProgramTest, ChoosingATabSelectsItAndKeepsTheOthers) {
  RunFirst();
  ASSERT_FALSE(HasFailure());
  HandOver(kSecond);
  ASSERT_TRUE(WaitForTabs(2, 1)) << desktop_.Outline();

  ASSERT_TRUE(desktop_.PressTab(0));
  EXPECT_TRUE(WaitForTabs(2, 0)) << desktop_.Outline();
  ASSERT_TRUE(desktop_.PressTab(1));
  EXPECT_TRUE(WaitForTabs(2, 1)) << desktop_.Outline();
}

TEST_F(DesktopProgramTest, TheGroupBarMenuItemHidesAndShowsTheGroupTree) {
  RunFirst();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(test::Desktop::WaitUntil([&] { return desktop_.GroupTreeShowing(); }))
      << "a fresh start shows the group tree\n"
      << desktop_.Outline();

  const std::vector<std::string> item = {"查看(V)", "分组栏(G)"};
  ASSERT_TRUE(desktop_.PressMenuItem(item)) << desktop_.Outline();
  EXPECT_TRUE(test::Desktop::WaitUntil([&] { return !desktop_.GroupTreeShowing(); }))
      << desktop_.Outline();
  EXPECT_TRUE(desktop_.TabStripShowing()) << "the tabs stay when the group tree goes";

  ASSERT_TRUE(desktop_.PressMenuItem(item));
  EXPECT_TRUE(test::Desktop::WaitUntil([&] { return desktop_.GroupTreeShowing(); }))
      << desktop_.Outline();
  EXPECT_TRUE(desktop_.TabStripShowing());
  EXPECT_EQ(desktop_.TabCount(), 1);
}

TEST_F(DesktopProgramTest, ADamagedStoreIsKeptAsideAndTheProgramStartsOnANewOne) {
  const std::string file = platform::StoreFile();
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << "not a database at all, but text";

  test::Program& program = desktop_.Start({kFirst});
  test::Accessible box = desktop_.WaitForTopLevel(program, "Morlent");
  ASSERT_TRUE(box) << desktop_.App().Outline(3);
  test::Accessible text = box.Find(
      [](const test::Accessible& node) {
        return node.role() == ATSPI_ROLE_LABEL && node.name().rfind("设置文件已损坏", 0) == 0;
      });
  ASSERT_TRUE(text) << box.Outline();
  // The message names the file the damaged store was moved to; it is there,
  // as it was.
  const std::string said = text.name();
  const size_t at = said.find(file + ".corrupt-");
  ASSERT_NE(at, std::string::npos) << said;
  const std::string moved = said.substr(at, said.find('\n', at) - at);
  std::ifstream in(moved);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database at all, but text");

  ASSERT_TRUE(box.Find(ATSPI_ROLE_PUSH_BUTTON, "确定").DoAction());
  ASSERT_TRUE(desktop_.WaitForWindow(program));
  EXPECT_TRUE(WaitForTabs(1, 0)) << desktop_.Outline();
  // In its place, a sound store the program made.
  platform::Registry::OpenReport report;
  EXPECT_TRUE(platform::Registry::Open(file, &report));
  EXPECT_FALSE(report.created);
  EXPECT_EQ(report.moved_aside, "");
}

TEST_F(DesktopProgramTest, ALongTypedAddressInTheStoreLetsTheNextStartShowItsWindow) {
  // A first run makes the store, and ends as the user ends it.
  test::Program& first = RunFirst();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(desktop_.PressMenuItem({"文件(F)", "退出(X)"})) << desktop_.Outline();
  ASSERT_TRUE(desktop_.WaitEnded(first));
  {
    // What typing the longest address the box takes leaves in the store.
    auto store = platform::Registry::Open(platform::StoreFile());
    ASSERT_TRUE(store);
    platform::Key key;
    ASSERT_EQ(store->CreateKey(platform::Hive::CurrentUser,
                               "SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\TYPEDURLS", &key),
              platform::reg::kSuccess);
    const std::string typed = "http://localhost:8765/p3.html?q=" + std::string(975, 'y');
    ASSERT_EQ(store->SetValue(key, "url1", typed), platform::reg::kSuccess);
  }

  test::Program& next = desktop_.Start({kFirst});
  ASSERT_TRUE(desktop_.WaitForWindow(next))
      << "no window; the program " << (next.ended ? "ended" : "still runs") << "\n"
      << desktop_.App().Outline(3);
  EXPECT_FALSE(desktop_.TopLevel()) << desktop_.App().Outline(3);
  EXPECT_TRUE(WaitForTabs(1, 0)) << desktop_.Outline();
}

// The harness itself: a program and what it started end with the desktop.
TEST(DesktopTest, NothingAProgramStartedOutlivesTheDesktop) {
  std::set<pid_t> started;
  {
    test::Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    test::Program& program = desktop.Start({kFirst});
    ASSERT_TRUE(desktop.WaitForWindow(program));
    // Give the web engine the time to start its processes, when it is wired in.
    test::Desktop::WaitUntil([&] { return ProcessTree(program.pid).size() > 1; }, 3000);
    started = ProcessTree(program.pid);
  }
  for (pid_t pid : started) {
    errno = 0;
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " still exists";
  }
}

}  // namespace
