/*
 * Checks the settings layer against the process-wide store: what options read as when absent,
 * seeded or edited by hand, how a write replaces earlier tokens, and how the tab title width is
 * derived. An option's token is the name of a value under the option's key, and the data beside it
 * matters separately for the width. Tests install a store of their own before they read or write,
 * and TearDown puts the earlier one back. Expected contents are read directly from the store, so a
 * fault in the settings readers cannot hide one in the writers.
 */
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include "tests/unit/StoreCondition.h"
#include "tests/unit/TempDir.h"

using platform::Hive;
using platform::Key;
using platform::KeyPath;
namespace key = settings::key;

namespace {

// Each test runs on a store of its own; `seeded` says whether it starts
// as a new installation does or with nothing in it.
class SettingsTest : public ::testing::Test {
 protected:
  // Call it at most once in a test: a second call would replace previous_ with the test's own
  // first store, and TearDown could no longer restore the one from before. An empty Seeder leaves
  // the new store without values.
  void UseStore(bool seeded) {
    auto store = platform::Registry::Open(
        dir_.path() + "/registry.db", nullptr,
        seeded ? platform::Registry::Seeder(settings::SeedDefaults) : platform::Registry::Seeder());
    ASSERT_TRUE(store);
    previous_ = platform::InstallStore(std::move(store));
  }
  // The test's store is handed back by this call and discarded, which happens while dir_ still
  // exists.
  void TearDown() override { platform::InstallStore(std::move(previous_)); }

  // Every value the option key holds, in order.
  std::vector<std::pair<std::string, std::string>> ValuesOf(const std::string& option_key) {
    Key k;
    EXPECT_EQ(platform::Store().OpenKey(
                  Hive::LocalMachine,
                  KeyPath::Parse(std::string(settings::kRoot) + "\\" + option_key), &k),
              platform::reg::kSuccess);
    std::vector<std::pair<std::string, std::string>> out;
    std::string n, d;
    for (uint32_t i = 0; platform::Store().EnumValue(k, i, &n, &d) == platform::reg::kSuccess;
         ++i) {
      out.emplace_back(n, d);
    }
    return out;
  }
  // Writes as the program does, passing the names OldNames gives for the option so that the
  // earlier token is removed.
  void Write(const std::string& option_key, const std::string& name, const std::string& data) {
    ASSERT_EQ(settings::WriteOption(option_key, settings::OldNames(option_key), name, data), 0);
  }

  test::TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
};

using Values = std::vector<std::pair<std::string, std::string>>;

TEST_F(SettingsTest, AStoreWithoutValuesReadsAbsentEverywhere) {
  UseStore(false);
  settings::CreateOptionKeys();
  for (const char* k :
       {key::kVisible, key::kClose, key::kLimit, key::kVersion, key::kBrowserTabs, key::kStartup,
        key::kShowButton, key::kOpenUrl, key::kConfirmCloseAll, key::kConfirmShutdown}) {
    Key opened;
    EXPECT_EQ(
        platform::Store().OpenKey(Hive::LocalMachine,
                                  KeyPath::Parse(std::string(settings::kRoot) + "\\" + k), &opened),
        platform::reg::kSuccess)
        << k << " is created at start-up";
    EXPECT_EQ(settings::ReadOption(k), "") << k;
  }
  // 30 is the width used when no limit is stored.
  EXPECT_EQ(settings::TabTitleWidth(), 30);
  // The address bar key is made by its first read, and toggling an absent
  // setting writes nothing.
  EXPECT_EQ(settings::ToggleAddressBarOption(), "");
  EXPECT_TRUE(ValuesOf(key::kViewAddressBar).empty());
}

TEST_F(SettingsTest, ANewInstallationStartsWithUsableDefaults) {
  UseStore(true);
  const std::pair<const char*, const char*> expected[] = {
      {key::kVisible, "1"},        {key::kClose, "0"},           {key::kLimit, "0"},
      {key::kBrowserTabs, "0"},    {key::kStartup, "2"},         {key::kShowButton, "1"},
      {key::kOpenUrl, "0"},        {key::kConfirmCloseAll, "1"}, {key::kConfirmShutdown, "0"},
      {key::kViewAddressBar, "1"},
  };
  // The token read is the value's name: for kLimit it is 0, although the data beside it is 30.
  for (const auto& [k, token] : expected) EXPECT_EQ(settings::ReadOption(k), token) << k;
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"0", "30"}}));
  EXPECT_EQ(settings::TabTitleWidth(), 30);
}

TEST_F(SettingsTest, TabTitleWidthComesFromTheLimitNameAndData) {
  UseStore(true);
  Write(key::kLimit, "1", "25");
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"1", "25"}}));
  EXPECT_EQ(settings::TabTitleWidth(), 25);
  Write(key::kLimit, "0", "30");
  EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"0", "30"}}));
  EXPECT_EQ(settings::TabTitleWidth(), 30);
  struct Case {
    const char* name;
    const char* data;
    int width;
  };
  // Name 1 takes the width from the leading number of the data, so 40px gives 40 and empty data
  // gives 0. Name 2 is not a token the limit knows, so its 25 is ignored and the width is 30.
  for (const Case& c : {Case{"1", "40px", 40}, Case{"1", "", 0}, Case{"2", "25", 30}}) {
    Key k;
    platform::Store().CreateKey(
        Hive::LocalMachine, KeyPath::Parse(std::string(settings::kRoot) + "\\" + key::kLimit), &k);
    // Clears what the seed or the previous case left. Otherwise the value 1 of the second case
    // would stand before the 2 of the third and be read first.
    for (const char* old : {"0", "1", "2"}) platform::Store().DeleteValue(k, old);
    platform::Store().SetValue(k, c.name, c.data);
    EXPECT_EQ(settings::TabTitleWidth(), c.width) << c.name << "/" << c.data;
  }
}

TEST_F(SettingsTest, WritingReplacesEveryKnownToken) {
  UseStore(true);
  Write(key::kStartup, "2", "2");
  Write(key::kStartup, "0", "0");
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"0", "0"}}));
  // A key written by hand with two values reads its first; the next write
  // leaves one.
  Key k;
  platform::Store().CreateKey(
      Hive::LocalMachine, KeyPath::Parse(std::string(settings::kRoot) + "\\" + key::kClose), &k);
  // The seeded 0 was created first and values enumerate in creation order, so the added 1 comes
  // second and is not read.
  platform::Store().SetValue(k, "1", "1");
  EXPECT_EQ(settings::ReadOption(key::kClose), "0");
  Write(key::kClose, "1", "1");
  EXPECT_EQ(ValuesOf(key::kClose), (Values{{"1", "1"}}));
}

TEST_F(SettingsTest, AWriteTheStoreCannotTakeAnswersWhyAndKeepsTheOldToken) {
  UseStore(true);
  for (test::StoreCondition condition :
       {test::StoreCondition::kFull, test::StoreCondition::kReadOnly}) {
    SCOPED_TRACE(test::ConditionName(condition));
    test::TempDir dir;
    // The store installed by UseStore is discarded here, while previous_ keeps the one from before
    // the test for TearDown.
    platform::InstallStore(
        platform::Registry::Open(dir.path() + "/registry.db", nullptr, settings::SeedDefaults));
    // Has to come before the condition is set, since this write must succeed to give the old token
    // that is checked below.
    Write(key::kLimit, "1", "25");
    test::MakeStore(condition);
    // The old token is deleted and the new one set in one change, which
    // fails whole: the old token stays.
    EXPECT_EQ(settings::WriteOption(key::kLimit, {"0", "1"}, "0", "30"),
              test::ConditionError(condition));
    EXPECT_EQ(ValuesOf(key::kLimit), (Values{{"1", "25"}}));
  }
}

TEST_F(SettingsTest, KeyPathsIgnoreLetterCase) {
  UseStore(true);
  // The spelling also goes through OldNames. That the seeded 1 is gone afterwards shows that the
  // old names are found whatever the letter case.
  Write("CHECK OPTIONS\\CONFIRMATIONS\\CLOSE All", "0", "0");
  EXPECT_EQ(settings::ReadOption(key::kConfirmCloseAll), "0");
  EXPECT_EQ(settings::ReadOption("check options\\confirmations\\close all"), "0");
  EXPECT_EQ(ValuesOf(key::kConfirmCloseAll), (Values{{"0", "0"}}));
}

TEST_F(SettingsTest, AddressBarToggleFlipsTheStoredToken) {
  UseStore(true);
  // The seed holds 1, so starting from 0 lets the two toggles cover both directions.
  Write(key::kViewAddressBar, "0", "0");
  EXPECT_EQ(settings::ToggleAddressBarOption(), "1");
  EXPECT_EQ(ValuesOf(key::kViewAddressBar), (Values{{"1", "1"}}));
  EXPECT_EQ(settings::ToggleAddressBarOption(), "0");
  EXPECT_EQ(ValuesOf(key::kViewAddressBar), (Values{{"0", "0"}}));
}

TEST_F(SettingsTest, ANameLongerThanAReaderAcceptsReadsAbsent) {
  UseStore(false);
  Key k;
  platform::Store().CreateKey(
      Hive::LocalMachine, KeyPath::Parse(std::string(settings::kRoot) + "\\" + key::kStartup), &k);
  // A name of 199 characters is more than ReadOption accepts. The value exists, yet it reads as
  // absent and is not cut short.
  platform::Store().SetValue(k, std::string(199, '1'), "1");
  EXPECT_EQ(settings::ReadOption(key::kStartup), "");
}

TEST_F(SettingsTest, ValueNamesListsEveryValueOfTheKeyInOrder) {
  UseStore(false);
  // The key does not exist yet, which gives an empty list.
  EXPECT_TRUE(settings::OptionValueNames(key::kStartup).empty());
  Key k;
  platform::Store().CreateKey(
      Hive::LocalMachine, KeyPath::Parse(std::string(settings::kRoot) + "\\" + key::kStartup), &k);
  // Longer than the name ReadOption refuses in the test above, yet listed whole, so that a write
  // can name it for removal.
  const std::string long_name(300, '7');
  for (const std::string& name : {std::string("5"), long_name, std::string("1")}) {
    platform::Store().SetValue(k, name, name);
  }
  EXPECT_EQ(settings::OptionValueNames(key::kStartup),
            (std::vector<std::string>{"5", long_name, "1"}));
  // A write that names them all as old leaves its own token alone in the key.
  settings::WriteOption(key::kStartup, settings::OptionValueNames(key::kStartup), "2", "2");
  EXPECT_EQ(ValuesOf(key::kStartup), (Values{{"2", "2"}}));
}

TEST_F(SettingsTest, ReadersWithoutAStoreReadAbsent) {
  // UseStore is not called here, so the store already installed is kept by hand for TearDown to
  // restore.
  previous_ = platform::InstallStore(nullptr);
  EXPECT_EQ(settings::ReadOption(key::kClose), "");
  EXPECT_EQ(settings::TabTitleWidth(), 30);
  settings::WriteOption(key::kClose, {"0", "1"}, "1", "1");  // must not crash
}

}  // namespace
