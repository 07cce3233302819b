// The group store's changes under SIGKILL: a child process repeats one
// change in a loop on the store's file and is killed at a random moment;
// then the file must pass SQLite's integrity check and hold the group as it
// was before some change or after it, never a part of one.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "groups/GroupStore.h"
#include "platform/Registry.h"
#include "tests/unit/GroupItemPrint.h"
#include "tests/unit/TempDir.h"

using groups::GroupItem;
using Items = std::vector<GroupItem>;
using Names = std::vector<std::string>;

namespace {

constexpr int kItems = 470;
constexpr int kKills = 20;

std::vector<std::string> Addresses(const std::string& site) {
  std::vector<std::string> out;
  for (int i = 0; i < kItems; ++i)
    out.push_back("http://" + site + ".example/page/" + std::to_string(i));
  return out;
}

Items AsTabs(const std::vector<std::string>& addresses) {
  Items items;
  for (size_t i = 0; i < addresses.size(); ++i) items.push_back({std::to_string(i), addresses[i]});
  return items;
}

std::string IntegrityCheck(const std::string& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(s) == SQLITE_ROW) {
        result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return result;
}

void SleepFor(std::chrono::microseconds d) {
  timespec ts{static_cast<time_t>(d.count() / 1000000),
              static_cast<long>(d.count() % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

class GroupCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() + "/registry.db";
    previous_ = platform::InstallStore(nullptr);
  }
  void TearDown() override { platform::InstallStore(std::move(previous_)); }

  // Runs `body` on a store of its own on the file, then closes it: no
  // connection is open when a child is forked.
  void WithStore(const std::function<void()>& body) {
    auto store = platform::Registry::Open(file_);
    ASSERT_TRUE(store);
    platform::InstallStore(std::move(store));
    body();
    platform::InstallStore(nullptr);
  }

  // Kills a child that runs `change(round)` for round 0, 1, 2, ... kKills
  // times, each time at a random moment once it has made one change; after
  // each kill checks the file and calls `check` on it. A change answers the
  // store's error code; a child whose change fails ends with status 4.
  void KillRepeatedly(const std::function<long(int round)>& change,
                      const std::function<void()>& check) {
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int k = 0; k < kKills; ++k) {
      SCOPED_TRACE("kill " + std::to_string(k));
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(fds[0]);
        auto store = platform::Registry::Open(file_);
        if (!store) _exit(2);
        platform::InstallStore(std::move(store));
        for (int round = 0;; ++round) {
          if (change(round) != 0) _exit(4);
          const char done = 1;
          if (write(fds[1], &done, 1) != 1) _exit(3);
        }
      }
      close(fds[1]);
      // The child reports every change it finished; the time between the
      // first two reports is what one change takes.
      char done;
      ASSERT_EQ(read(fds[0], &done, 1), 1) << "the child ended before its first change";
      const auto first = std::chrono::steady_clock::now();
      ASSERT_EQ(read(fds[0], &done, 1), 1);
      const auto one_change = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - first);
      std::uniform_int_distribution<long> moment(0, std::max<long>(one_change.count() * 3, 1));
      SleepFor(std::chrono::microseconds(moment(random)));
      kill(pid, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
      close(fds[0]);

      ASSERT_EQ(IntegrityCheck(file_), "ok");
      WithStore(check);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }

  test::TempDir dir_;
  std::string file_;
  std::unique_ptr<platform::Registry> previous_;
};

TEST_F(GroupCrashTest, ReplacingAGroupByTheOpenTabsIsWholeOrNotAtAll) {
  const std::vector<std::string> old_tabs = Addresses("old");
  const std::vector<std::string> new_tabs = Addresses("new");
  WithStore([&] { ASSERT_EQ(groups::ReplaceGroupWithTabs("Big", old_tabs), 0); });
  KillRepeatedly(
      [&](int round) {
        return groups::ReplaceGroupWithTabs("Big", round % 2 ? old_tabs : new_tabs);
      },
      [&] {
        EXPECT_EQ(groups::ListGroups(), Names{"Big"});
        Items items = groups::ReadGroupItems("Big");
        EXPECT_TRUE(items == AsTabs(old_tabs) || items == AsTabs(new_tabs))
            << items.size() << " items, the first " << (items.empty() ? "" : items[0].address);
      });
}

TEST_F(GroupCrashTest, ARenameIsWholeOrNotAtAll) {
  const Items items = AsTabs(Addresses("renamed"));
  WithStore([&] { ASSERT_EQ(groups::WriteGroupItems("First", items), 0); });
  KillRepeatedly(
      [&](int) {
        const bool first = groups::GroupExists("First");
        return groups::RenameGroup(first ? "First" : "Second", first ? "Second" : "First");
      },
      [&] {
        Names names = groups::ListGroups();
        ASSERT_EQ(names.size(), 1u) << "groups after the kill: " << ::testing::PrintToString(names);
        EXPECT_TRUE(names[0] == "First" || names[0] == "Second") << names[0];
        EXPECT_EQ(groups::ReadGroupItems(names[0]), items);
      });
}

TEST_F(GroupCrashTest, AnImportIsWholeOrNotAtAll) {
  // Every round writes the same page names with addresses of its own round,
  // so a part of a round would show as addresses of two rounds.
  auto round_items = [](int round) {
    Items items;
    for (int i = 0; i < kItems; ++i) {
      items.push_back({"网页 " + std::to_string(i),
                       "http://import.example/" + std::to_string(round) + "/" + std::to_string(i)});
    }
    return items;
  };
  KillRepeatedly([&](int round) { return groups::WriteGroupItems("Imported", round_items(round)); },
                 [&] {
                   Items items = groups::ReadGroupItems("Imported");
                   ASSERT_EQ(items.size(), static_cast<size_t>(kItems));
                   const std::string& first = items[0].address;
                   const int round = std::stoi(first.substr(22, first.find('/', 22) - 22));
                   const Items expected = round_items(round);
                   size_t other = 0;
                   for (int i = 0; i < kItems; ++i) other += items[i] != expected[i];
                   EXPECT_EQ(other, 0u) << "items not of round " << round;
                 });
}

}  // namespace
