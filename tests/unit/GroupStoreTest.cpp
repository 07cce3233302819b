#include "groups/GroupStore.h"

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/unit/TempDir.h"

using groups::GroupItem;
using Items = std::vector<GroupItem>;
using Names = std::vector<std::string>;

namespace {

class GroupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = platform::Registry::Open(dir_.path() + "/registry.db");
    ASSERT_TRUE(store);
    previous_ = platform::InstallStore(std::move(store));
    previous_reporter_ = groups::SetEnumErrorReporter([this](long e) { errors_.push_back(e); });
  }
  void TearDown() override {
    groups::SetEnumErrorReporter(std::move(previous_reporter_));
    platform::InstallStore(std::move(previous_));
  }

  // Every value of a group key as the store holds it, the unnamed one too.
  Items RawValues(const std::string& group) {
    platform::Key k;
    if (platform::Store().OpenKey(platform::Hive::LocalMachine, groups::kGroupRoot / group, &k)) return {};
    Items out;
    GroupItem v;
    for (uint32_t i = 0; platform::Store().EnumValue(k, i, &v.name, &v.address) == 0; ++i) out.push_back(v);
    return out;
  }
  // Leaves the option key holding only `token`, or nothing when it is null.
  void SetClose(const char* token) {
    platform::Key k;
    platform::Store().CreateKey(platform::Hive::LocalMachine,
                                platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" +
                                                         settings::key::kClose),
                                &k);
    std::string name;
    while (platform::Store().EnumValue(k, 0, &name, nullptr) == 0) platform::Store().DeleteValue(k, name);
    if (token) platform::Store().SetValue(k, token, token);
  }

  test::TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
  groups::EnumErrorReporter previous_reporter_;
  std::vector<long> errors_;
};

// Records what OpenGroup asks of the tab strip, and keeps a strip of its own
// with the rules the real one follows (a start tab after closing all, the
// first tab closed only when there are two).
class RecordingStrip : public groups::GroupTabTarget {
 public:
  explicit RecordingStrip(Names tabs) : tabs_(std::move(tabs)) {}
  void CloseAllTabs() override { tabs_ = {"start"}; current_ = 0; }
  void OpenTab(const std::string& caption, const std::string& address) override {
    captions_.push_back(caption);
    tabs_.insert(tabs_.begin() + current_ + 1, address);
    ++current_;
  }
  void CloseFirstTab() override {
    if (tabs_.size() < 2) return;
    tabs_.erase(tabs_.begin());
    current_ = static_cast<int>(tabs_.size()) - 1;
  }
  Names tabs_;
  int current_ = 0;
  Names captions_;
};

TEST_F(GroupStoreTest, SavingTabsWritesPositionsAndASecondSaveReplacesExactly) {
  groups::ReplaceGroupWithTabs("News", {"http://a/", "http://b/", "http://c/"});
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://a/"}, {"1", "http://b/"}, {"2", "http://c/"}}));
  groups::ReplaceGroupWithTabs("News", {"http://d/", "http://e/"});
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://d/"}, {"1", "http://e/"}}));
  EXPECT_EQ(groups::ListGroups(), Names{"News"});
}

TEST_F(GroupStoreTest, SavingUnderANameOfOtherCaseJoinsTheExistingKey) {
  groups::ReplaceGroupWithTabs("News", {"http://a/", "http://b/", "http://c/"});
  EXPECT_FALSE(groups::GroupExists("news"));
  groups::ReplaceGroupWithTabs("news", {"http://x/"});
  // Not treated as the same group, so nothing was emptied: "0" is replaced
  // and the rest stay, under the first spelling.
  EXPECT_EQ(groups::ListGroups(), Names{"News"});
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://x/"}, {"1", "http://b/"}, {"2", "http://c/"}}));
}

TEST_F(GroupStoreTest, AddingTheSamePageTwiceLeavesOneItem) {
  groups::AddTabToGroup("G", "http://a/");
  groups::AddTabToGroup("G", "http://a/");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"http://a/", "http://a/"}}));
}

TEST_F(GroupStoreTest, LongAddressesAndNamesAreKeptWhole) {
  std::string address = "https://example.test/search?q=" + std::string(900, 'x') + "&lang=zh#frag";
  groups::AddTabToGroup("G", address);
  groups::WriteGroupItem("G", "名" + std::string(300, 'n'), address);
  Items items = groups::ReadGroupItems("G");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (GroupItem{address, address}));
  EXPECT_EQ(items[1].address, address);
  EXPECT_TRUE(errors_.empty());
  std::string long_group(400, 'g');
  groups::WriteGroupItem(long_group, "0", "http://a/");
  EXPECT_EQ(groups::ListGroups(), (Names{"G", long_group}));
}

TEST_F(GroupStoreTest, TheUnnamedValueIsNoItemButARenameCarriesIt) {
  groups::WriteGroupItem("G", "", "hidden");
  groups::WriteGroupItem("G", "a", "http://a/");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"a", "http://a/"}}));
  RecordingStrip strip({"t"});
  SetClose("0");
  EXPECT_EQ(groups::OpenGroup("G", "", strip), 1);
  ASSERT_TRUE(groups::RenameGroup("G", "H"));
  EXPECT_EQ(RawValues("H"), (Items{{"", "hidden"}, {"a", "http://a/"}}));
  EXPECT_EQ(groups::ListGroups(), Names{"H"});
}

TEST_F(GroupStoreTest, ReadingAGroupThatIsGoneCreatesItEmpty) {
  EXPECT_TRUE(groups::ReadGroupItems("Gone").empty());
  EXPECT_EQ(groups::ListGroups(), Names{"Gone"});
}

TEST_F(GroupStoreTest, ItemsKeepTheirOrderAndAnUpdateKeepsItsPlace) {
  groups::WriteGroupItem("G", "b", "1");
  groups::WriteGroupItem("G", "a", "2");
  groups::WriteGroupItem("G", "c", "3");
  groups::WriteGroupItem("G", "b", "4");
  groups::DeleteGroupItem("G", "a");
  groups::DeleteGroupItem("G", "missing");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"b", "4"}, {"c", "3"}}));
}

TEST_F(GroupStoreTest, ReplacingAnItemMovesItToTheEndAndTakesOverANameInUse) {
  groups::WriteGroupItem("G", "a", "1");
  groups::WriteGroupItem("G", "b", "2");
  groups::WriteGroupItem("G", "c", "3");
  // Same name, new address: the item is written anew, after the others.
  groups::ReplaceGroupItem("G", "a", "a", "9");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"b", "2"}, {"c", "3"}, {"a", "9"}}));
  // Renamed onto another item's name: one item of that name is left.
  groups::ReplaceGroupItem("G", "b", "c", "8");
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"c", "8"}, {"a", "9"}}));
}

struct RenameCase {
  const char* what;
  std::string from, to;
  Items other;  // items of a group already named `to` (another group)
  Names groups_after;
  Items items_after;
};

TEST_F(GroupStoreTest, RenameCases) {
  const RenameCase cases[] = {
      {"plain", "Old", "New", {}, {"New"}, {{"0", "http://a/"}, {"1", "http://b/"}}},
      {"letter case only keeps the items and takes the new spelling", "Old", "OLD", {}, {"OLD"},
       {{"0", "http://a/"}, {"1", "http://b/"}}},
      {"onto another group merges, replacing items of the same name", "Old", "Other",
       {{"1", "http://x/"}, {"9", "http://y/"}}, {"Other"},
       {{"1", "http://b/"}, {"9", "http://y/"}, {"0", "http://a/"}}},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : groups::ListGroups()) groups::DeleteGroup(g);
    groups::WriteGroupItems(c.to, c.other);
    if (c.other.empty()) groups::DeleteGroup(c.to);
    groups::SaveTabsToGroup(c.from, {"http://a/", "http://b/"});
    ASSERT_TRUE(groups::RenameGroup(c.from, c.to));
    EXPECT_EQ(groups::ListGroups(), c.groups_after);
    EXPECT_EQ(groups::ReadGroupItems(c.to), c.items_after);
  }
}

TEST_F(GroupStoreTest, NamesWithABackslashReachNoOtherKey) {
  groups::WriteGroupItem("A", "0", "http://a/");
  groups::WriteGroupItem("A\\B", "0", "http://evil/");
  groups::DeleteGroup("A\\B");
  EXPECT_FALSE(groups::RenameGroup("A", "X\\Y"));
  EXPECT_EQ(groups::ListGroups(), Names{"A"});
  EXPECT_EQ(RawValues("A"), (Items{{"0", "http://a/"}}));
  EXPECT_FALSE(groups::IsValidGroupName("A\\B"));
  EXPECT_FALSE(groups::IsValidGroupName(""));
  EXPECT_TRUE(groups::IsValidGroupName(" "));
  EXPECT_EQ(groups::SafeGroupName("A\\B"), "A_B");
  EXPECT_EQ(groups::SafeGroupName(""), "_");
}

struct OpenCase {
  const char* what;
  const char* close;  // nullptr: no value
  int times;
  Names tabs_after;
  int current_after;
};

TEST_F(GroupStoreTest, OpenGroupFollowsTheCloseSetting) {
  groups::SaveTabsToGroup("G", {"http://a/", "http://b/"});
  groups::WriteGroupItem("Empty", "", "unnamed only");
  const OpenCase cases[] = {
      {"1 with five tabs open leaves the two pages", "1", 1, {"http://a/", "http://b/"}, 1},
      {"0 twice opens the pages twice, right of the current tab", "0", 2,
       {"t0", "t1", "http://a/", "http://b/", "http://a/", "http://b/", "t2", "t3", "t4"}, 5},
      {"absent does nothing", nullptr, 1, {"t0", "t1", "t2", "t3", "t4"}, 1},
      {"another text does nothing", "2", 1, {"t0", "t1", "t2", "t3", "t4"}, 1},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetClose(c.close);
    RecordingStrip strip({"t0", "t1", "t2", "t3", "t4"});
    strip.current_ = 1;
    for (int i = 0; i < c.times; ++i) groups::OpenGroup("G", "Tess", strip);
    EXPECT_EQ(strip.tabs_, c.tabs_after);
    EXPECT_EQ(strip.current_, c.current_after);
    for (const std::string& caption : strip.captions_) EXPECT_EQ(caption, "Tess");
  }
  SetClose("1");
  RecordingStrip strip({"t0", "t1"});
  EXPECT_EQ(groups::OpenGroup("Empty", "", strip), 0);
  EXPECT_EQ(strip.tabs_, Names{"start"});
}

}  // namespace
