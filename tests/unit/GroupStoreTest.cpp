/*
 * Checks the group store through its public functions against a real registry file: what saving,
 * renaming, replacing and deleting leave in the keys, and what opening a group does to a strip of
 * tabs. The fixture installs a store of its own for each test and puts the earlier one back
 * afterwards. Results are mostly read twice, as items by the groups functions and as raw values
 * straight from the registry, because the two differ for the unnamed value and for a missing
 * group. The last test runs the writing functions on stores that refuse writes and expects nothing
 * to have changed.
 */
#include "groups/GroupStore.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/unit/StoreCondition.h"
#include "tests/unit/TempDir.h"

using groups::GroupItem;
using Items = std::vector<GroupItem>;
using Names = std::vector<std::string>;

namespace {

// Besides the store, it takes over the reporter for errors met while listing values, so that a
// test can tell a complete list from one that was cut short by an error.
class GroupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = platform::Registry::Open(dir_.path() + "/registry.db");
    ASSERT_TRUE(store);
    previous_ = platform::InstallStore(std::move(store));
    previous_reporter_ = groups::SetEnumErrorReporter([this](long e) { errors_.push_back(e); });
  }
  // The reporter holds a pointer to this fixture, so it has to be replaced before the fixture is
  // destroyed. The earlier store is put back last, which destroys the test's own.
  void TearDown() override {
    groups::SetEnumErrorReporter(std::move(previous_reporter_));
    platform::InstallStore(std::move(previous_));
  }

  // Every value of a group key as the store holds it, the unnamed one too.
  Items RawValues(const std::string& group) {
    platform::Key k;
    // Opens the key without creating it, unlike ReadGroupItems, so a check for a missing group
    // does not bring that group into being.
    if (platform::Store().OpenKey(platform::Hive::LocalMachine, groups::kGroupRoot / group, &k))
      return {};
    Items out;
    GroupItem v;
    // Stops at the first answer other than 0, which is how the end of the values shows. The same
    // `v` is filled again each time and copied into the list.
    for (uint32_t i = 0; platform::Store().EnumValue(k, i, &v.name, &v.address) == 0; ++i)
      out.push_back(v);
    return out;
  }
  // Leaves the option key holding only `token`, or nothing when it is null.
  void SetClose(const char* token) {
    platform::Key k;
    platform::Store().CreateKey(
        platform::Hive::LocalMachine,
        platform::KeyPath::Parse(std::string(settings::kRoot) + "\\" + settings::key::kClose), &k);
    std::string name;
    // Asks for index 0 again and again, since the values after a deleted one move up. Counting
    // upwards while deleting would skip every second value.
    while (platform::Store().EnumValue(k, 0, &name, nullptr) == 0)
      platform::Store().DeleteValue(k, name);
    // The text is written as both the name and the data of the value. With a null token the key
    // stays there but empty, the "absent" case of the tests.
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
  // Begins with the given tabs and the first one current; a test may set current_ itself before it
  // opens a group.
  explicit RecordingStrip(Names tabs) : tabs_(std::move(tabs)) {}
  void CloseAllTabs() override {
    tabs_ = {"start"};
    current_ = 0;
  }
  void OpenTab(const std::string& caption, const std::string& address) override {
    captions_.push_back(caption);
    // Puts the tab to the right of the current one and makes it current, so pages opened in a row
    // keep their order. With t0 to t4 and current 1, the first page goes to index 2 and the next
    // to index 3.
    tabs_.insert(tabs_.begin() + current_ + 1, address);
    ++current_;
  }
  void CloseFirstTab() override {
    // Keeps a strip from becoming empty. After closing all tabs and opening two pages the strip is
    // start, a, b, and the start tab goes; with no page opened the start tab is alone and stays.
    if (tabs_.size() < 2) return;
    tabs_.erase(tabs_.begin());
    current_ = static_cast<int>(tabs_.size()) - 1;
  }
  Names tabs_;
  int current_ = 0;
  Names captions_;
};

// The second save has fewer tabs than the first, so a leftover "2" would show if the old items
// were just written over instead of being removed.
TEST_F(GroupStoreTest, SavingTabsWritesPositionsAndASecondSaveReplacesExactly) {
  ASSERT_EQ(groups::ReplaceGroupWithTabs("News", {"http://a/", "http://b/", "http://c/"}), 0);
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://a/"}, {"1", "http://b/"}, {"2", "http://c/"}}));
  ASSERT_EQ(groups::ReplaceGroupWithTabs("News", {"http://d/", "http://e/"}), 0);
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://d/"}, {"1", "http://e/"}}));
  EXPECT_EQ(groups::ListGroups(), Names{"News"});
}

// GroupExists compares the spelling exactly, while the registry finds a key in whatever letter
// case. This gap is what the test pins down: replacing under the other spelling writes into the
// same key without emptying it.
TEST_F(GroupStoreTest, SavingUnderANameOfOtherCaseJoinsTheExistingKey) {
  ASSERT_EQ(groups::ReplaceGroupWithTabs("News", {"http://a/", "http://b/", "http://c/"}), 0);
  EXPECT_FALSE(groups::GroupExists("news"));
  ASSERT_EQ(groups::ReplaceGroupWithTabs("news", {"http://x/"}), 0);
  // Not treated as the same group, so nothing was emptied: "0" is replaced
  // and the rest stay, under the first spelling.
  EXPECT_EQ(groups::ListGroups(), Names{"News"});
  EXPECT_EQ(RawValues("News"), (Items{{"0", "http://x/"}, {"1", "http://b/"}, {"2", "http://c/"}}));
}

// The address serves as the item's name as well, so adding the page again writes the same value a
// second time instead of adding another.
TEST_F(GroupStoreTest, AddingTheSamePageTwiceLeavesOneItem) {
  ASSERT_EQ(groups::AddTabToGroup("G", "http://a/"), 0);
  ASSERT_EQ(groups::AddTabToGroup("G", "http://a/"), 0);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"http://a/", "http://a/"}}));
}

TEST_F(GroupStoreTest, LongAddressesAndNamesAreKeptWhole) {
  // Comes to 943 characters, and as AddTabToGroup also uses the address as the name, it tests long
  // names and long data at once.
  std::string address = "https://example.test/search?q=" + std::string(900, 'x') + "&lang=zh#frag";
  ASSERT_EQ(groups::AddTabToGroup("G", address), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "名" + std::string(300, 'n'), address), 0);
  Items items = groups::ReadGroupItems("G");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (GroupItem{address, address}));
  EXPECT_EQ(items[1].address, address);
  // An error while listing would go to the reporter and not to the caller, so a list that looks
  // right is not enough; this makes sure that none was reported.
  EXPECT_TRUE(errors_.empty());
  std::string long_group(400, 'g');
  ASSERT_EQ(groups::WriteGroupItem(long_group, "0", "http://a/"), 0);
  EXPECT_EQ(groups::ListGroups(), (Names{"G", long_group}));
}

// An unnamed value can be in a key without being shown or opened as an item. Opening G therefore
// counts one page, yet a rename has to move the value along, since dropping it would lose data
// without notice.
TEST_F(GroupStoreTest, TheUnnamedValueIsNoItemButARenameCarriesIt) {
  ASSERT_EQ(groups::WriteGroupItem("G", "", "hidden"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "a", "http://a/"), 0);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"a", "http://a/"}}));
  RecordingStrip strip({"t"});
  SetClose("0");
  EXPECT_EQ(groups::OpenGroup("G", "", strip), 1);
  ASSERT_EQ(groups::RenameGroup("G", "H"), 0);
  EXPECT_EQ(RawValues("H"), (Items{{"", "hidden"}, {"a", "http://a/"}}));
  EXPECT_EQ(groups::ListGroups(), Names{"H"});
}

// Reading has a side effect: the key is created when it is missing. A caller that wants to know
// whether a group exists has to ask that before reading its items.
TEST_F(GroupStoreTest, ReadingAGroupThatIsGoneCreatesItEmpty) {
  EXPECT_TRUE(groups::ReadGroupItems("Gone").empty());
  EXPECT_EQ(groups::ListGroups(), Names{"Gone"});
}

// Writing to "b" again changes its address but not its place, so it still comes first after "a" is
// deleted. Deleting an item that is not there counts as success.
TEST_F(GroupStoreTest, ItemsKeepTheirOrderAndAnUpdateKeepsItsPlace) {
  ASSERT_EQ(groups::WriteGroupItem("G", "b", "1"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "a", "2"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "c", "3"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "b", "4"), 0);
  ASSERT_EQ(groups::DeleteGroupItem("G", "a"), 0);
  ASSERT_EQ(groups::DeleteGroupItem("G", "missing"), 0);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"b", "4"}, {"c", "3"}}));
}

TEST_F(GroupStoreTest, ReplacingAnItemMovesItToTheEnd) {
  ASSERT_EQ(groups::WriteGroupItem("G", "a", "1"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "b", "2"), 0);
  ASSERT_EQ(groups::WriteGroupItem("G", "c", "3"), 0);
  // Same name, new address: the item is written anew, after the others.
  ASSERT_EQ(groups::ReplaceGroupItem("G", "a", "a", "9"), 0);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"b", "2"}, {"c", "3"}, {"a", "9"}}));
}

// The editor's Insert and Update must not write over another item: the
// store tells names apart without regard to case, so "dupa" is "dupA".
TEST_F(GroupStoreTest, InsertAndUpdateRefuseANameAnotherItemHas) {
  namespace reg = platform::reg;
  struct Case {
    const char* what;
    std::function<long()> change;
    long answer;
    Items after;
  };
  const Items before = {{"dupA", "http://a/"}, {"b", "http://b/"}};
  // An item does not stand in its own way: "dupA" may become "DUPA", but "b" may not. Updated
  // items are written at the end, so changing "dupA" puts it after "b". Refusals must leave the
  // group as `before`, in order as well as content.
  const Case cases[] = {
      {"insert under another item's name, in other letters",
       [] { return groups::InsertGroupItem("G", "dupa", "http://other/"); }, reg::kAlreadyExists,
       before},
      {"insert under a new name",
       [] { return groups::InsertGroupItem("G", "c", "http://c/"); }, 0,
       {{"dupA", "http://a/"}, {"b", "http://b/"}, {"c", "http://c/"}}},
      {"update renaming onto another item",
       [] { return groups::ReplaceGroupItem("G", "b", "DUPA", "http://b/"); }, reg::kAlreadyExists,
       before},
      {"update of the address only",
       [] { return groups::ReplaceGroupItem("G", "b", "b", "http://b2/"); }, 0,
       {{"dupA", "http://a/"}, {"b", "http://b2/"}}},
      {"update of the name's letter case",
       [] { return groups::ReplaceGroupItem("G", "dupA", "DUPA", "http://a/"); }, 0,
       {{"b", "http://b/"}, {"DUPA", "http://a/"}}},
      {"update to a new name",
       [] { return groups::ReplaceGroupItem("G", "dupA", "c", "http://a/"); }, 0,
       {{"b", "http://b/"}, {"c", "http://a/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewriting sets the whole group, so whatever the case before left in G is gone, including
    // names such as "DUPA" that would differ just in spelling.
    ASSERT_EQ(groups::RewriteGroup("G", {{"dupA", "http://a/", "", 0}, {"b", "http://b/", "", 0}}),
              0);
    EXPECT_EQ(c.change(), c.answer);
    EXPECT_EQ(RawValues("G"), c.after);
  }
}

struct RenameCase {
  const char* what;
  std::string from, to;
  Items other;  // items of another group, "Other" (none: no such group)
  long answer;
  Names groups_after;
};

// A rename may change the letter case of the group's own name, but must not run into another
// group, whatever the spelling. Refusing protects both sides: Old and Other each have an item "1"
// with different addresses.
TEST_F(GroupStoreTest, RenameCases) {
  const Items moved = {{"0", "http://a/"}, {"1", "http://b/"}};
  const Items other = {{"1", "http://x/"}, {"9", "http://y/"}};
  const RenameCase cases[] = {
      {"plain", "Old", "New", {}, 0, {"New"}},
      {"letter case only keeps the items and takes the new spelling", "Old", "OLD", {}, 0, {"OLD"}},
      // Both groups have an item "1": a merge would lose one of them.
      {"onto another group is refused", "Old", "Other", other, platform::reg::kAlreadyExists,
       {"Old", "Other"}},
      {"onto another group's name in other letters is refused", "Old", "oTHER", other,
       platform::reg::kAlreadyExists, {"Old", "Other"}},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    if (!c.other.empty()) {
      ASSERT_EQ(groups::WriteGroupItems("Other", c.other), 0);
    }
    ASSERT_EQ(groups::SaveTabsToGroup(c.from, {"http://a/", "http://b/"}), 0);
    EXPECT_EQ(groups::RenameGroup(c.from, c.to), c.answer);
    EXPECT_EQ(groups::ListGroups(), c.groups_after);
    // After a success the items are looked for under the new name, after a refusal under the old
    // one. The registry ignores letter case when it opens a key, so the exact spelling is checked
    // by the list of groups above.
    EXPECT_EQ(RawValues(c.answer == 0 ? c.to : c.from), moved);
    if (!c.other.empty()) {
      EXPECT_EQ(RawValues("Other"), c.other);
    }
  }
}

// A backslash separates keys in a registry path, so a group called "A\B" could otherwise mean a
// key B inside the group A. Writing and renaming answer with an error, while deleting such a name
// answers 0 and does nothing.
TEST_F(GroupStoreTest, NamesWithABackslashReachNoOtherKey) {
  ASSERT_EQ(groups::WriteGroupItem("A", "0", "http://a/"), 0);
  // Refused as a bad name, and nothing happens.
  EXPECT_EQ(groups::WriteGroupItem("A\\B", "0", "http://evil/"), platform::reg::kInvalidParameter);
  EXPECT_EQ(groups::DeleteGroup("A\\B"), 0);
  EXPECT_EQ(groups::RenameGroup("A", "X\\Y"), platform::reg::kInvalidParameter);
  EXPECT_EQ(groups::ListGroups(), Names{"A"});
  EXPECT_EQ(RawValues("A"), (Items{{"0", "http://a/"}}));
  EXPECT_FALSE(groups::IsValidGroupName("A\\B"));
  EXPECT_FALSE(groups::IsValidGroupName(""));
  // A single blank is a valid name; of the names tried here just the empty one and the one with a
  // backslash are refused. SafeGroupName turns those two into names that can be used.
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

// With "1" the tabs are closed first: start, a, b becomes a, b, with index 1 current. With "0" the
// pages go in after t1, so opening twice moves the current tab from 1 to 3 and then to 5. Other
// values, or none, leave the strip alone.
TEST_F(GroupStoreTest, OpenGroupFollowsTheCloseSetting) {
  ASSERT_EQ(groups::SaveTabsToGroup("G", {"http://a/", "http://b/"}), 0);
  ASSERT_EQ(groups::WriteGroupItem("Empty", "", "unnamed only"), 0);
  const OpenCase cases[] = {
      {"1 with five tabs open leaves the two pages", "1", 1, {"http://a/", "http://b/"}, 1},
      {"0 twice opens the pages twice, right of the current tab",
       "0",
       2,
       {"t0", "t1", "http://a/", "http://b/", "http://a/", "http://b/", "t2", "t3", "t4"},
       5},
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
  // The group's one value is unnamed, so no page is opened and the answer is 0. The tabs are
  // closed all the same, and the start tab must survive the closing of the first tab.
  SetClose("1");
  RecordingStrip strip({"t0", "t1"});
  EXPECT_EQ(groups::OpenGroup("Empty", "", strip), 0);
  EXPECT_EQ(strip.tabs_, Names{"start"});
}

// Every change on a store that cannot take it answers why and leaves the
// store exactly as it was, however many writes it makes.
TEST_F(GroupStoreTest, AChangeTheStoreCannotTakeAnswersWhyAndLeavesEverythingAsItWas) {
  struct Change {
    const char* what;
    std::function<long()> run;
  };
  // Enough writes in one call that a failure part of the way through would leave some of them
  // behind, to be seen by the checks below.
  const Items many = [] {
    Items items;
    for (int i = 0; i < 300; ++i)
      items.push_back({"p" + std::to_string(i), "http://many.test/" + std::to_string(i)});
    return items;
  }();
  // Covers single writes and changes made of several steps, such as a rename or a replacement,
  // where stopping halfway could lose items or leave a new group half filled.
  const Change changes[] = {
      {"an item into a new group", [] { return groups::WriteGroupItem("New", "0", "http://n/"); }},
      {"an item into a group", [] { return groups::WriteGroupItem("News", "2", "http://c/"); }},
      {"an item inserted", [] { return groups::InsertGroupItem("News", "2", "http://c/"); }},
      {"many items at once", [&] { return groups::WriteGroupItems("News", many); }},
      {"the tabs as a new group",
       [] {
         return groups::SaveTabsToGroup("Tabs", {"http://t/", "http://u/"});
       }},
      {"a group replaced by the tabs",
       [] {
         return groups::ReplaceGroupWithTabs("News", {"http://t/", "http://u/", "http://v/"});
       }},
      {"the current tab added", [] { return groups::AddTabToGroup("News", "http://added.test/"); }},
      {"an item updated",
       [] { return groups::ReplaceGroupItem("News", "0", "zero", "http://z/"); }},
      {"a rename", [] { return groups::RenameGroup("News", "Renamed"); }},
      {"a rename of the letter case", [] { return groups::RenameGroup("News", "NEWS"); }},
      {"an item deleted", [] { return groups::DeleteGroupItem("News", "0"); }},
      {"a group deleted", [] { return groups::DeleteGroup("Other"); }},
  };
  for (test::StoreCondition condition :
       {test::StoreCondition::kFull, test::StoreCondition::kReadOnly}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(test::ConditionName(condition)) + ": " + change.what);
      // Each change gets a store of its own, prepared while it can still be written. The fixture's
      // first store is dropped by the first of these, but the one from before the test is safe in
      // previous_.
      test::TempDir dir;
      platform::InstallStore(platform::Registry::Open(dir.path() + "/registry.db"));
      ASSERT_EQ(groups::SaveTabsToGroup("News", {"http://a/", "http://b/"}), 0);
      ASSERT_EQ(groups::WriteGroupItem("Other", "x", "http://x/"), 0);
      test::MakeStore(condition);
      // The answer has to be the error that belongs to the condition, so that the caller can tell
      // a full store from one that is read-only.
      EXPECT_EQ(change.run(), test::ConditionError(condition));
      // Also shows that no empty key was left for the groups New, Tabs or Renamed, which a change
      // could create before its first value is refused.
      EXPECT_EQ(groups::ListGroups(), (Names{"News", "Other"}));
      EXPECT_EQ(RawValues("News"), (Items{{"0", "http://a/"}, {"1", "http://b/"}}));
      EXPECT_EQ(RawValues("Other"), (Items{{"x", "http://x/"}}));
    }
  }
}

}  // namespace
