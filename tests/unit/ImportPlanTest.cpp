#include "groups/ImportPlan.h"

#include <gtest/gtest.h>

#include "groups/GroupSearch.h"
#include "platform/Registry.h"
#include "tests/unit/GroupItemPrint.h"
#include "tests/unit/TempDir.h"

using groups::GroupItem;
using groups::GroupWrite;
using groups::ImportChoice;
using groups::PlannedGroup;
using groups::StoreGroups;
using Items = std::vector<GroupItem>;
using Names = std::vector<std::string>;

namespace groups {
// Has to stand in the namespace of GroupWrite, where the test library finds it by
// argument-dependent lookup and uses it in failure messages.
inline void PrintTo(const GroupWrite& w, std::ostream* os) {
  *os << "{" << w.group << (w.replace ? " replaced" : "") << ": "
      << ::testing::PrintToString(w.items) << "}";
}
}  // namespace groups

namespace {

interop::BookmarkGroup Found(const std::string& name, std::vector<interop::BookmarkItem> items) {
  return {name, std::move(items), {}};
}

// The snapshot given to the planning functions. "A" in the first group and "x" in the second are
// one address once the case of the host and the fragment are set aside.
const StoreGroups kStore = {
    {"news", {{"首页", "http://news.test/"}, {"A", "http://news.test/a"}}},
    {"Other", {{"x", "http://NEWS.test/a#top"}, {"y", "http://y.test/"}}},
};

TEST(ImportPlanTest, MarksWhatTheTargetAndOtherGroupsHoldAfterNormalising) {
  std::vector<PlannedGroup> plan = groups::PlanImport(
      {Found("News", {{"", "HTTP://news.test/a/#frag"}, {"T", "http://y.test"}}),
       Found("a\\b", {{"B", "http://b.test/"}}),
       // A second folder of the name joins the first one's group.
       Found("News", {{"Z", "http://z.test/"}})},
      kStore);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].group, "News");
  EXPECT_TRUE(plan[0].exists);  // the store does not tell names apart by case
  ASSERT_EQ(plan[0].items.size(), 3u);
  // No title: named by its address.
  EXPECT_EQ(plan[0].items[0].name, "HTTP://news.test/a/#frag");
  EXPECT_TRUE(plan[0].items[0].in_target);
  EXPECT_EQ(plan[0].items[0].other_groups, (Names{"Other"}));
  EXPECT_FALSE(plan[0].items[1].in_target);
  EXPECT_EQ(plan[0].items[1].other_groups, (Names{"Other"}));
  EXPECT_FALSE(plan[0].items[2].in_target);
  EXPECT_TRUE(plan[0].items[2].other_groups.empty());
  EXPECT_EQ(plan[0].in_target, 1u);
  EXPECT_EQ(plan[1].group, "a_b");
  EXPECT_FALSE(plan[1].exists);
}

TEST(ImportPlanTest, EachChoiceWritesWhatItSays) {
  auto plan = [] {
    auto p = groups::PlanImport({Found("news", {{"A", "http://news.test/a/"},
                                                {"首页", "http://fresh.test/"},
                                                {"Dup", "http://fresh.test/#x"},
                                                {"Off", "http://off.test/"},
                                                {"a", "http://lower.test/", 1600000000}}),
                                 Found("新", {{"n", "http://n.test/"}})},
                                kStore);
    p[0].items[3].keep = false;  // unticked
    return p;
  }();
  struct Case {
    ImportChoice choice;
    std::vector<GroupWrite> writes;
  };
  const Case cases[] = {
      // Names the group has get a number, whatever their letter case; the
      // unticked item stays out; the titles go along.
      {ImportChoice::kAddAll,
       {{"news", false,
         {{"A (2)", "http://news.test/a/", "A"}, {"首页 (2)", "http://fresh.test/", "首页"},
          {"Dup", "http://fresh.test/#x", "Dup"}, {"a (3)", "http://lower.test/", "a", 1600000000}}},
        {"新", false, {{"n", "http://n.test/", "n"}}}}},
      // Only addresses the group lacks, each once.
      {ImportChoice::kAddNew,
       {{"news", false,
         {{"首页 (2)", "http://fresh.test/", "首页"}, {"a (2)", "http://lower.test/", "a", 1600000000}}},
        {"新", false, {{"n", "http://n.test/", "n"}}}}},
      // The group then holds exactly the ticked items; a new group is no
      // replacement.
      {ImportChoice::kReplace,
       {{"news", true,
         {{"A", "http://news.test/a/", "A"}, {"首页", "http://fresh.test/", "首页"},
          {"Dup", "http://fresh.test/#x", "Dup"}, {"a (2)", "http://lower.test/", "a", 1600000000}}},
        {"新", false, {{"n", "http://n.test/", "n"}}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groups::ChooseWrites(plan, c.choice, kStore), c.writes) << int(c.choice);
  }

  // Nothing new for an existing group: no write; a new empty group is made.
  auto known = groups::PlanImport({Found("news", {{"A", "http://news.test/a"}}),
                                   Found("Empty", {})},
                                  kStore);
  EXPECT_EQ(groups::ChooseWrites(known, ImportChoice::kAddNew, kStore),
            (std::vector<GroupWrite>{{"Empty", false, {}}}));
  // A group file's page names are no titles.
  auto file = groups::PlanImport({Found("news", {{"7", "http://seven.test/"}})}, kStore,
                                 groups::FoundTitles::kPageNames);
  EXPECT_EQ(groups::ChooseWrites(file, ImportChoice::kAddAll, kStore),
            (std::vector<GroupWrite>{{"news", false, {{"7", "http://seven.test/", ""}}}}));
  // A group unticked whole is neither made nor replaced.
  auto unticked = groups::PlanImport({Found("news", {{"A", "http://x.test/"}}),
                                      Found("Fresh", {{"F", "http://f.test/"}})},
                                     kStore);
  unticked[0].items[0].keep = unticked[1].items[0].keep = false;
  for (ImportChoice choice : {ImportChoice::kAddAll, ImportChoice::kReplace})
    EXPECT_TRUE(groups::ChooseWrites(unticked, choice, kStore).empty()) << int(choice);
}

// Two connections to one file: WriteImport works on store_, while the functions that list and read
// groups use the installed one. What those see has therefore really been committed.
class ImportWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = platform::Registry::Open(dir_.path() + "/registry.db");
    ASSERT_TRUE(store_);
    previous_ = platform::InstallStore(platform::Registry::Open(dir_.path() + "/registry.db"));
    ASSERT_EQ(groups::WriteGroupItems("news", {{"old", "http://old.test/"}}), 0);
  }
  void TearDown() override { platform::InstallStore(std::move(previous_)); }

  // Declared first so that it is destroyed last, after the connections into it.
  test::TempDir dir_;
  std::unique_ptr<platform::Registry> store_;  // the worker's connection
  std::unique_ptr<platform::Registry> previous_;
};

TEST_F(ImportWriteTest, AllWritesAreOneTransaction) {
  const std::vector<GroupWrite> writes = {{"news", true, {{"n", "http://n.test/", ""}}},
                                          {"Fresh", false, {{"f", "http://f.test/", ""}}}};
  // A failure in the last write keeps none of them.
  std::vector<GroupWrite> failing = writes;
  failing.push_back({"bad\\name", false, {{"b", "http://b.test/", ""}}});
  EXPECT_EQ(groups::WriteImport(*store_, failing, {}), platform::reg::kInvalidParameter);
  EXPECT_EQ(groups::ListGroups(), (Names{"news"}));
  EXPECT_EQ(groups::ReadGroupItems("news"), (Items{{"old", "http://old.test/"}}));
  // Cancelled after every item was written: nothing kept either.
  size_t heard = 0;
  EXPECT_EQ(groups::WriteImport(
                *store_, writes, [&] { return heard == 2; }, [&](size_t n) { heard = n; }),
            platform::reg::kCancelled);
  EXPECT_EQ(groups::ReadGroupItems("news"), (Items{{"old", "http://old.test/"}}));

  EXPECT_EQ(groups::WriteImport(*store_, writes, {}), platform::reg::kSuccess);
  EXPECT_EQ(groups::ListGroups(), (Names{"Fresh", "news"}));  // the store's order
  EXPECT_EQ(groups::ReadGroupItems("news"), (Items{{"n", "http://n.test/"}}));
  EXPECT_EQ(groups::ReadGroupItems("Fresh"), (Items{{"f", "http://f.test/"}}));
}

TEST_F(ImportWriteTest, TitlesAreKeptBesideTheItemsInTheSameTransaction) {
  using Titled = std::vector<groups::TitledItem>;
  const std::vector<GroupWrite> writes = {
      {"news", false,
       {{"首页", "http://home.test/", "首页 — 新闻", 1600000000}, {"bare", "http://bare.test/", ""}}}};
  // A failure after the titled items keeps neither the items nor the titles.
  std::vector<GroupWrite> failing = writes;
  failing.push_back({"bad\\name", false, {{"b", "http://b.test/", "B"}}});
  EXPECT_EQ(groups::WriteImport(*store_, failing, {}), platform::reg::kInvalidParameter);
  EXPECT_EQ(groups::ReadTitledItems("news"), (Titled{{"old", "http://old.test/", "", 0}}));

  EXPECT_EQ(groups::WriteImport(*store_, writes, {}), platform::reg::kSuccess);
  EXPECT_EQ(groups::ReadTitledItems("news"),
            (Titled{{"old", "http://old.test/", "", 0},
                    {"首页", "http://home.test/", "首页 — 新闻", 1600000000},
                    {"bare", "http://bare.test/", "", 0}}));
  // The search finds an item by its title.
  EXPECT_EQ(groups::SearchGroups("新闻").groups,
            (std::vector<groups::GroupMatch>{
                {"news", {{"首页", "http://home.test/", "首页 — 新闻", 1600000000}}}}));
}

}  // namespace
