// What the group store keeps beside the group keys: titles, the search
// across all groups and the recently deleted list. Each is checked against
// what the keys themselves hold, which must stay exactly as before.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "groups/GroupSearch.h"
#include "groups/GroupSide.h"
#include "groups/GroupStore.h"
#include "groups/ImportPlan.h"
#include "groups/SearchBodies.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/unit/StoreCondition.h"
#include "tests/unit/TempDir.h"

using groups::GroupItem;
using groups::TitledItem;
using Items = std::vector<GroupItem>;
using Titled = std::vector<TitledItem>;
using Names = std::vector<std::string>;

namespace {

// Gives each test a registry file of its own in a temporary directory and installs it as the
// process's store, because the groups functions reach the store through platform::Store() rather
// than a parameter. The helpers below turn titles, search results and index rows into plain string
// lists, so that a test can compare a whole state in one line.
class GroupSideTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  // Installing the earlier store hands back the test's own, and dropping that result destroys it
  // here, before dir_ goes with the rest of the members.
  void TearDown() override { platform::InstallStore(std::move(previous_)); }
  // Also called in the middle of a test to stand for a restart: the same file is opened again by a
  // new Registry, and the one it displaces is destroyed as `old` goes out of scope. Whatever was
  // held in memory by the old object is gone; what was written to the file stays.
  void Open() {
    auto store = platform::Registry::Open(dir_.path() + "/registry.db");
    ASSERT_TRUE(store);
    auto old = platform::InstallStore(std::move(store));
    // Keeps the store found on the first call. A later call displaces the test's own store, which
    // must not end up as the one TearDown puts back.
    if (!previous_) previous_ = std::move(old);
  }
  // The titles of a group in item order.
  static Names Titles(const std::string& group) {
    // An untitled item gives an empty string rather than being skipped, so positions in the result
    // match item positions.
    Names out;
    for (const TitledItem& item : groups::ReadTitledItems(group)) out.push_back(item.title);
    return out;
  }
  // What a search shows: "group" for a group, "group/title-or-address" for
  // each item under it.
  static Names Shown(const std::string& text) {
    // A group found by its name alone gives just its name, with no line under it. The order is the
    // search's own and is not sorted here, so the tests check it as well.
    Names out;
    for (const groups::GroupMatch& m : groups::SearchGroups(text).groups) {
      out.push_back(m.group);
      for (const TitledItem& item : m.items)
        out.push_back(m.group + "/" + (item.title.empty() ? item.address : item.title));
    }
    return out;
  }
  // What the search index holds, each item's text as "group|title|address",
  // sorted; and the same made from what the store's groups hold.
  Names Indexed() {
    Names out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(platform::Store().connection(),
                                 "SELECT replace(body, char(10), '|') FROM group_search", -1, &s,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
    // Row order and group order differ, so both this list and Held() are sorted before they are
    // compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The expected side of the comparison, built from the groups' own reading functions. A group
  // without items adds nothing, just as it has no item to index.
  static Names Held() {
    Names out;
    for (const std::string& g : groups::ListGroups()) {
      for (const TitledItem& item : groups::ReadTitledItems(g))
        out.push_back(g + "|" + item.title + "|" + item.address);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // A failed ASSERT here leaves this helper but not the test that called it; the test is marked
  // failed and runs on.
  void Exec(const char* sql) {
    ASSERT_EQ(sqlite3_exec(platform::Store().connection(), sql, nullptr, nullptr, nullptr),
              SQLITE_OK);
  }

  // Declared before previous_ and so destroyed after it; the directory is there for as long as the
  // fixture's members are.
  test::TempDir dir_;
  std::unique_ptr<platform::Registry> previous_;
};

// Saved tabs are named by position, while a single added tab is named by its address. The key is
// compared as name and address pairs, so a title that leaked into either of them would show up
// here.
TEST_F(GroupSideTest, TitlesLiveBesideTheItemsAndTheKeyHoldsWhatItAlwaysHeld) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("News", {{"http://a/", "甲 A"}, {"http://b/", ""}}), 0);
  ASSERT_EQ(groups::AddTabPageToGroup("News", {"http://c/", "丙"}), 0);
  EXPECT_EQ(groups::ReadGroupItems("News"),
            (Items{{"0", "http://a/"}, {"1", "http://b/"}, {"http://c/", "http://c/"}}));
  EXPECT_EQ(Titles("News"), (Names{"甲 A", "", "丙"}));
  Titled items = groups::ReadTitledItems("News");
  // A title comes with the time it was saved. An item saved without a title has 0 there, which is
  // also what tells the two apart at the next line.
  EXPECT_GT(items[0].saved, 0);
  EXPECT_EQ(items[1].saved, 0);
}

// A title belongs to an item with a certain address. It survives changes that keep the address and
// is dropped when the address changes or the item is deleted, so that a page can't be shown under
// another page's title.
TEST_F(GroupSideTest, TitlesFollowEveryChangeOfTheirItems) {
  // Each case starts from G with the titles A and B. The groups of the case before are deleted
  // first; otherwise a leftover G or H could change what a rename or a save does.
  auto fresh = [] {
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a/", "A"}, {"http://b/", "B"}}), 0);
  };
  struct Case {
    const char* what;
    std::function<long()> change;
    const char* group;
    Names titles;
  };
  // The expected order matters too. WriteGroupItem leaves the item in its place, so a new address
  // gives {"", "B"}, while ReplaceGroupItem writes it anew at the end: renaming "0" to "zero" with
  // the same address gives {"B", "A"}, and a new address gives {"B", ""}.
  const Case cases[] = {
      {"renamed", [] { return groups::RenameGroup("G", "H"); }, "H", {"A", "B"}},
      {"renamed in letter case", [] { return groups::RenameGroup("G", "g"); }, "g", {"A", "B"}},
      {"item given another address",
       [] { return groups::WriteGroupItem("G", "0", "http://other/"); }, "G", {"", "B"}},
      {"item written with its own address",
       [] { return groups::WriteGroupItem("G", "0", "http://a/"); }, "G", {"A", "B"}},
      {"item renamed in the editor",
       [] { return groups::ReplaceGroupItem("G", "0", "zero", "http://a/"); }, "G", {"B", "A"}},
      {"item readdressed in the editor",
       [] { return groups::ReplaceGroupItem("G", "0", "0", "http://z/"); }, "G", {"B", ""}},
      {"item deleted and written again",
       [] {
         // The second write uses the same name and address as the deleted item. The title must
         // still be gone: deleting ends it, and nothing may pick it up again by name.
         if (long e = groups::DeleteGroupItem("G", "0")) return e;
         return groups::WriteGroupItem("G", "0", "http://a/");
       },
       "G", {"B", ""}},
      {"group deleted and saved again untitled",
       [] {
         // The same rule for a whole group. The old title must not return, although the deleted
         // list still holds a copy of the group with it.
         if (long e = groups::DeleteGroup("G")) return e;
         return groups::SaveTabsToGroup("G", {"http://a/"});
       },
       "G", {""}},
      {"imported with titles",
       [] { return groups::WriteTitledItems("G", {{"1", "http://b/", "新的", 7}}); }, "G",
       {"A", "新的"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(c.change(), 0);
    EXPECT_EQ(Titles(c.group), c.titles);
  }
}

// An item matches when its group name, title and address together hold all the words, in no
// particular order and without regard to case. A group is listed when one of its items matches or
// when its own name does.
TEST_F(GroupSideTest, SearchFindsEveryWordInNameTitleOrAddressWhateverTheCase) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("新闻", {{"http://news.example/1", "北京天安门广场"},
                                               {"http://Hello.test/", "Hello World"}}),
            0);
  ASSERT_EQ(groups::SaveTabPagesToGroup("Work", {{"http://wiki.example/x", ""}}), 0);
  // The unnamed value is not an item, so this group has nothing to show under it and can be found
  // by its name alone.
  ASSERT_EQ(groups::WriteGroupItem("Empty 空", "", ""), 0);
  struct Case {
    const char* text;
    Names shown;
  };
  // "wo" finds the untitled wiki page because the name of its group, Work, is part of what is
  // searched for that item. "天 /x" finds nothing, since the two words occur in different items.
  // Quotes, percent sign and underscore are ordinary characters of a word, not search syntax or
  // wildcards, and blanks alone make no word and so no result.
  const Case cases[] = {
      {"天安门", {"新闻", "新闻/北京天安门广场"}},
      {"hello WOR", {"新闻", "新闻/Hello World"}},
      {"新闻 hello", {"新闻", "新闻/Hello World"}},  // a word of the name, one of the title
      // Groups in the store's order.
      {"example", {"Work", "Work/http://wiki.example/x", "新闻", "新闻/北京天安门广场"}},
      {"wo", {"Work", "Work/http://wiki.example/x", "新闻", "新闻/Hello World"}},  // short
      {"天 /x", {}},                                                                 // no item has both
      {"空", {"Empty 空"}},
      {"  ", {}},
      {"\"quoted\" 100%_", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shown(c.text), c.shown);
  }
}

// Follows one item through rename, new address and deletion, asking after each step for both the
// new text and the old. A stale row would show in the second question, a missing one in the first.
TEST_F(GroupSideTest, SearchStaysInStepWithTheStoreAndIsRebuiltWhenMissing) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("Alpha", {{"http://a.test/", "Apple pie"}}), 0);
  ASSERT_EQ(groups::RenameGroup("Alpha", "Beta"), 0);
  EXPECT_EQ(Shown("apple"), (Names{"Beta", "Beta/Apple pie"}));
  // The group name is stored in the index body of its items, so a rename has to rewrite those rows
  // although the items themselves did not change.
  EXPECT_EQ(Shown("alpha"), Names{});
  ASSERT_EQ(groups::WriteGroupItem("Beta", "0", "http://b.test/"), 0);  // the title goes
  EXPECT_EQ(Shown("apple"), Names{});
  EXPECT_EQ(Shown("b.test"), (Names{"Beta", "Beta/http://b.test/"}));
  ASSERT_EQ(groups::DeleteGroup("Beta"), 0);
  EXPECT_EQ(Shown("b.test"), Names{});

  ASSERT_EQ(groups::SaveTabPagesToGroup("Gamma", {{"http://g.test/", "Grape"}}), 0);
  ASSERT_EQ(groups::SaveTabPagesToGroup("Delta", {{"http://d.test/", "Date"}, {"http://e.test/", ""}}), 0);
  // Stands for a store whose index is missing. The next search has to build it from the items
  // already there, titled and untitled, without being told to.
  Exec("DROP TABLE group_search");
  EXPECT_EQ(Shown("grape"), (Names{"Gamma", "Gamma/Grape"}));
  EXPECT_EQ(Shown("e.test"), (Names{"Delta", "Delta/http://e.test/"}));
  EXPECT_EQ(Shown("delta"), (Names{"Delta", "Delta/Date", "Delta/http://e.test/"}));
  // A change after the rebuild shows that the new index is kept up to date as well, not just
  // filled once. The group itself remains, now empty, and is still found by its name.
  ASSERT_EQ(groups::DeleteGroupItem("Gamma", "0"), 0);
  EXPECT_EQ(Shown("grape"), Names{});
  EXPECT_EQ(Shown("gamma"), Names{"Gamma"});
}

// Changes of many rows keep the index up to date once, at their end; after
// each, and after one that failed or was rolled back, the index holds
// exactly the store's items, and the next write is indexed as it happens.
TEST_F(GroupSideTest, AfterEveryChangeOfManyRowsTheIndexHoldsWhatTheStoreHolds) {
  // `n` pages of one site: "p0", "p1", ... every other one titled.
  auto pages = [](const std::string& site, size_t n) {
    Titled items;
    for (size_t i = 0; i < n; ++i) {
      items.push_back({"p" + std::to_string(i), "http://" + site + ".test/" + std::to_string(i),
                       i % 2 ? "" : site + " 页 " + std::to_string(i), 0});
    }
    return items;
  };
  // Taken from the code under test, so that the fixture's sizes move along if the limit is changed
  // there.
  const size_t many = groups::side::kBulkRows;
  // Leaves the groups A and B, and Old as the sole entry of the deleted list. Each case gets this
  // state afresh, since several of them delete or replace A.
  auto fixture = [&] {
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    ASSERT_EQ(groups::WriteTitledItems("Old", pages("old", many)), 0);
    // Must stand between the two deletions. The groups deleted above have just gone into the list,
    // and clearing it now makes Old, deleted next, the entry that the restoring case finds at [0].
    Exec("DELETE FROM deleted_groups");
    ASSERT_EQ(groups::DeleteGroup("Old"), 0);
    // A: a titled page, an untitled one, then many of one site.
    Titled a = {{"0", "http://a0.test/", "甲零", 0}, {"1", "http://a1.test/", "", 0}};
    for (TitledItem& item : pages("a", many + 1)) a.push_back(item);
    ASSERT_EQ(groups::WriteTitledItems("A", a), 0);
    ASSERT_EQ(groups::SaveTabsToGroup("B", {"http://b0.test/", "http://b1.test/"}), 0);
  };
  // Every page of site "a" is the same page: all but the first repeat it.
  auto site = [](const std::string& address) { return address.substr(0, 14); };
  // Gives p0 up to the last of `many` the same new address. Their titles must go with the old
  // addresses, in the index as in the store, while "0" is removed by the same call.
  auto readdressed = [&] {
    Items items;
    for (const TitledItem& item : pages("a", many))
      items.push_back({item.name, "http://fixed.test/"});
    return items;
  };
  auto untitled = [&](const std::string& s, size_t n) {
    Items items;
    for (const TitledItem& item : pages(s, n)) items.push_back({item.name, item.address});
    return items;
  };
  auto tabs = [&](const std::string& s, size_t n) {
    std::vector<groups::TabPage> out;
    for (const TitledItem& item : pages(s, n)) out.push_back({item.address, item.title});
    return out;
  };
  struct Case {
    const char* what;
    std::function<long()> change;
    long answer = 0;
    bool kept = true;  // false: the store is as it was before
  };
  // The cases differ in how they end as well as in what they write: success, refusal, cancelling
  // and rollback each have to leave index and store in agreement. Where `kept` is false the items
  // must also equal those from before the change.
  const Case cases[] = {
      {"items written over others",
       [&] { return groups::WriteGroupItems("A", untitled("n", many)); }},
      {"titled items written",
       [&] {
         Titled items = pages("t", many);
         // Mixes pages that get new addresses with one that keeps its address and gets another
         // title, so the index has to take up a change of title alone too.
         items.push_back({"0", "http://a0.test/", "改了", 5});
         return groups::WriteTitledItems("A", items);
       }},
      {"rewritten in another order",
       [] {
         // The items stay the same and only their order changes, so the index must hold the same
         // bodies as before, with none doubled or lost.
         Titled items = groups::ReadTitledItems("A");
         std::reverse(items.begin(), items.end());
         return groups::RewriteGroup("A", items);
       }},
      {"replaced by the tabs",
       [&] { return groups::ReplaceGroupWithTabPages("A", tabs("t", many)); }},
      {"restored over a present group",
       [] { return groups::RestoreDeletedGroup(groups::ListDeletedGroups()[0].id, "A"); }},
      {"renamed onto another, refused", [] { return groups::RenameGroup("A", "B"); },
       platform::reg::kAlreadyExists, false},
      {"renamed in letter case", [] { return groups::RenameGroup("A", "a"); }},
      {"an item moved", [] { return groups::MoveGroupItem("A", "0", "B", 0); }},
      {"repeats removed", [&] { return groups::RemoveDuplicateItems("A", site); }},
      {"readdressed and removed",
       [&] { return groups::UpdateAndRemoveItems("A", readdressed(), {"0"}); }},
      {"imported, one group replaced",
       [&] {
         return groups::WriteImport(
             platform::Store(),
             {{"A", true, pages("i", many)}, {"New", false, pages("j", many)}}, {});
       }},
      {"deleted", [] { return groups::DeleteGroup("A"); }},
      {"two inside one transaction",
       [&] {
         // Both calls run inside this outer transaction, so the index has to be right after the
         // two together. Leaving early on an error skips Commit, and the destructor then undoes
         // the first change as well.
         platform::Registry::Transaction tx(platform::Store());
         if (long e = groups::DeleteGroup("B")) return e;
         if (long e = groups::WriteGroupItems("A", untitled("x", many))) return e;
         return tx.Commit();
       }},
      {"cancelled as it starts",
       [&] {
         // The question whether to cancel is answered with yes the first time it is asked.
         return groups::WriteGroupItems(platform::Store(), "A", untitled("c", many),
                                        [] { return true; });
       },
       platform::reg::kCancelled, false},
      {"cancelled at its end",
       [&] {
         // The progress callback sets `all` once the count reaches the number of items, and the
         // cancel callback answers with it. The cancellation therefore comes after the last item
         // is written, when there is the most to undo.
         const Items items = untitled("c", many);
         bool all = false;  // every item written
         return groups::WriteGroupItems(
             platform::Store(), "A", items, [&] { return all; },
             [&](size_t n) { all = n == items.size(); });
       },
       platform::reg::kCancelled, false},
      {"rolled back with its transaction",
       [&] {
         // There is no Commit. The replacement itself succeeds and its 0 is returned, then the
         // transaction's destructor takes it back; this is why the case expects the answer 0 and
         // yet an unchanged store.
         platform::Registry::Transaction tx(platform::Store());
         return groups::ReplaceGroupWithTabPages("A", tabs("gone", many));
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture();
    const Names before = Held();
    ASSERT_EQ(c.change(), c.answer);
    // Right after it, a write by the store's own calls, which make no
    // index: the triggers index it as it happens.
    platform::Key key;
    // CreateKey opens B where it exists and makes it again where the case has deleted it, so the
    // same write works after each of the changes.
    ASSERT_EQ(
        platform::Store().CreateKey(platform::Hive::LocalMachine, groups::kGroupRoot / "B", &key),
        0);
    ASSERT_EQ(platform::Store().SetValue(key, "single", "http://single.test/"), 0);
    // Read before the search at the end of the loop. A search builds a missing index, and would
    // hide that the change had left none behind.
    const Names indexed = Indexed();
    Names held = Held();
    EXPECT_EQ(indexed, held);
    if (!c.kept) {
      // The write just above is not part of the change, so its line is taken out before comparing
      // with the earlier state: group B, no title, then the address.
      std::erase(held, "B||http://single.test/");
      EXPECT_EQ(held, before);
    }
    EXPECT_EQ(Shown("single.test"), (Names{"B", "B/http://single.test/"}));
  }
}

// With 30 matches, a limit of 10 gives the items "0" to "9" and reports more. A limit of 30 is
// reached exactly and must not report more, which a check for "as many as the limit" would get
// wrong.
TEST_F(GroupSideTest, SearchGivesTheFirstMatchesAndSaysWhenThereAreMore) {
  Titled many;
  for (int i = 0; i < 30; ++i) many.push_back({std::to_string(i), "http://m.test/" + std::to_string(i), "", 0});
  ASSERT_EQ(groups::WriteTitledItems("Many", many), 0);
  groups::SearchResult r = groups::SearchGroups("m.test", 10);
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].items.size(), 10u);
  EXPECT_EQ(r.groups[0].items[0].name, "0");
  EXPECT_TRUE(r.more);
  EXPECT_FALSE(groups::SearchGroups("m.test", 30).more);
}

// The plain reading of a search: every item whose index body holds every
// word by LIKE, the first `max_items` in row order, grouped in the store's
// order, and the groups whose name holds every word.
groups::SearchResult PlainScan(const std::string& text, size_t max_items) {
  // Works out the expected answer without the shortcuts of the real search, and shares with it
  // just the splitting into words and the index table.
  groups::SearchResult out;
  std::vector<std::string> words = groups::SearchWords(text);
  if (words.empty()) return out;
  // The rowid of an index row is the id of the value it describes, and titles hang on the same id.
  // The LEFT JOIN keeps untitled items, with coalesce giving them an empty title and time 0.
  // "WHERE 1" lets each word add its own AND.
  std::string sql =
      "SELECT k.fold, k.name, v.name, CAST(v.data AS TEXT), coalesce(t.title, ''),"
      " coalesce(t.saved, 0) FROM group_search s JOIN vals v ON v.id=s.rowid"
      " JOIN keys k ON k.id=v.key LEFT JOIN item_titles t ON t.val=v.id WHERE 1";
  for (size_t i = 0; i < words.size(); ++i) sql += " AND s.body LIKE ? ESCAPE '!'";
  sql += " ORDER BY s.rowid";
  sqlite3_stmt* q = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(platform::Store().connection(), sql.c_str(), -1, &q, nullptr),
            SQLITE_OK);
  for (size_t i = 0; i < words.size(); ++i) {
    std::string like = "%";
    // The characters LIKE treats as wildcards, and the escape character itself, are escaped to be
    // taken literally. The word 100% becomes the pattern "%100!%%".
    for (char c : words[i]) {
      if (c == '!' || c == '%' || c == '_') like += '!';
      like += c;
    }
    // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the pattern, which is
    // needed because the joined string is a temporary that ends with this statement.
    sqlite3_bind_text(q, static_cast<int>(i) + 1, (like + "%").c_str(), -1, SQLITE_TRANSIENT);
  }
  auto col = [q](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, i))); };
  // Keyed by the folded name, so that walking the map gives the groups in the store's order and
  // the two ways of finding a group meet in one entry.
  std::map<std::string, groups::GroupMatch> found;
  size_t count = 0;
  while (sqlite3_step(q) == SQLITE_ROW) {
    // One row beyond the limit is enough to know that there are more. That row is counted but not
    // added.
    if (++count > max_items) {
      out.more = true;
      break;
    }
    groups::GroupMatch& g = found[col(0)];
    g.group = col(1);
    g.items.push_back({col(2), col(3), col(4), sqlite3_column_int64(q, 5)});
  }
  sqlite3_finalize(q);
  // Groups found by name are outside the item limit. If the group already has items here, this
  // sets the same name again; otherwise it adds an entry with no items.
  for (const std::string& name : groups::ListGroups()) {
    std::string fold = platform::Registry::Fold(name);
    bool all = true;
    // Both sides are folded, so the comparison ignores letter case. All words must be in the name;
    // a word found just in an item does not make the group match here.
    for (const std::string& w : words) all = all && fold.find(platform::Registry::Fold(w)) != std::string::npos;
    if (all) found[fold].group = name;
  }
  for (auto& [fold, g] : found) out.groups.push_back(std::move(g));
  return out;
}

// Compares the search with PlainScan over texts chosen to be awkward: wildcards, quotes, a
// backslash, mixed scripts and letter case. The titles and addresses hold these characters
// themselves, so a wrongly treated one gives too many or too few results.
TEST_F(GroupSideTest, ShortAndMixedWordsFindWhatAPlainScanFinds) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("新闻 News", {{"http://news.example/1", "北京天安门广场"},
                                                    {"http://Hello.test/a_b", "Hello World"},
                                                    {"http://x.test/100%", "百分 100% off"}}),
            0);
  ASSERT_EQ(groups::SaveTabPagesToGroup("Work", {{"http://wiki.example/x", ""},
                                                 {"http://HE.test/", "he said \"quote\""},
                                                 {"http://b.test/back\\slash", "天气 Weather"}}),
            0);
  ASSERT_EQ(groups::SaveTabPagesToGroup("ab", {{"http://c.test/", "ABC abc"}}), 0);
  ASSERT_EQ(groups::WriteGroupItem("Empty 空", "", ""), 0);
  Titled many;
  // Twelve items, more than the small limit below. "odd 奇" matches the six with the numbers 0, 2,
  // 4, 6, 8 and 10: at most 500 gives all six, at most 3 gives the first three and says there are
  // more.
  for (int i = 0; i < 12; ++i)
    many.push_back({std::to_string(i), "http://m.test/" + std::to_string(i), i % 2 ? "Even" : "奇 odd", 0});
  ASSERT_EQ(groups::WriteTitledItems("Many", many), 0);

  const char* const queries[] = {
      // Short words only.
      "h", "HE", "he wo", "天", "天安", "门 北", "空", "o", "e m", "m.", "%", "_", "\\", "\"",
      "0%", "ab", "AB c", "zz", "天 x",
      "11", "/1 天安",  // at the very end of the last body, and of one body
      // Short and long words.
      "天安门 京", "hello o", "example 1", "Weather 天", "m.test 1", "odd 奇",
      // Long words only.
      "quote", "https",
  };
  for (const char* text : queries) {
    // The first limit is far above the number of items in the fixture; the second cuts many of the
    // answers short, which also checks that the same first rows are chosen.
    for (size_t max_items : {size_t{500}, size_t{3}}) {
      SCOPED_TRACE(std::string(text) + " at most " + std::to_string(max_items));
      groups::SearchResult got = groups::SearchGroups(text, max_items);
      groups::SearchResult want = PlainScan(text, max_items);
      EXPECT_EQ(got.groups, want.groups);
      EXPECT_EQ(got.more, want.more);
    }
  }
  // The fixture does reach both paths: a short word with results beyond the
  // limit, and one with none.
  EXPECT_TRUE(groups::SearchGroups("m", 3).more);
  // Confirms that the two-character word really has a result, so the comparison above was not
  // between two empty answers.
  EXPECT_FALSE(groups::SearchGroups("天安", 3).groups.empty());
}

// Short words are sought in something made beforehand and kept between searches. The test changes
// the store in several ways after that has been made and checks that the next search does not
// answer from the old state.
TEST_F(GroupSideTest, AShortWordFindsWhatChangedSinceTheLastKeystroke) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a.test/", "Apple"}}), 0);
  // Makes it explicitly the first time; inside the loop, the search for "q" before each change
  // sees to it.
  groups::PrepareSearch();
  EXPECT_EQ(Shown("q"), Names{});
  struct Case {
    const char* what;
    std::function<long()> change;
    Names shown;  // then, for "q"
  };
  const Case cases[] = {
      {"saved tabs", [] { return groups::SaveTabPagesToGroup("H", {{"http://q.test/", ""}}); },
       {"H", "H/http://q.test/"}},
      {"a title given",
       [] { return groups::WriteTitledItems("G", {{"0", "http://a.test/", "Quince", 1}}); },
       {"G", "G/Quince"}},
      {"a group renamed", [] { return groups::RenameGroup("G", "Q"); }, {"Q", "Q/Apple"}},
      {"written by another connection",
       [] {
         // Puts a second connection to the same store in place of the first, writes through it and
         // puts the first back. The searching connection made no change itself and has to notice
         // that the store was changed from elsewhere.
         auto other = platform::Store().Reopen();
         auto mine = platform::InstallStore(std::move(other));
         long e = groups::SaveTabPagesToGroup("H", {{"http://q.test/", "奇"}});
         platform::InstallStore(std::move(mine));
         return e;
       },
       {"H", "H/奇"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a.test/", "Apple"}}), 0);
    // Finding nothing is the point: if the state from before the change were used again, the
    // search after it would find nothing too and fail the check.
    EXPECT_EQ(Shown("q"), Names{});
    ASSERT_EQ(c.change(), 0);
    EXPECT_EQ(Shown("q"), c.shown);
    // The first string shown is the group that was found: H, G, Q or H. Deleting it checks the
    // other direction, that a result also disappears.
    ASSERT_EQ(groups::DeleteGroup(c.shown[0]), 0);
    EXPECT_EQ(Shown("q"), Names{});
  }

  // A change inside a transaction shows there, and goes with its rollback.
  ASSERT_EQ(groups::SaveTabPagesToGroup("T", {{"http://t.test/", "Quiet"}}), 0);
  EXPECT_EQ(Shown("qu"), (Names{"T", "T/Quiet"}));
  {
    // Rolled back at the closing brace for want of a Commit. What the search inside prepared,
    // without T, must not be used afterwards, when T is back.
    platform::Registry::Transaction tx(platform::Store());
    ASSERT_EQ(groups::DeleteGroup("T"), 0);
    EXPECT_EQ(Shown("qu"), Names{});
  }
  EXPECT_EQ(Shown("qu"), (Names{"T", "T/Quiet"}));
  // And a store opened anew is searched, not what the old one held.
  Open();
  // The reopened file still holds T, which is now deleted through the new store. Anything left
  // over from the old store would still know T and find it.
  ASSERT_EQ(groups::DeleteGroup("T"), 0);
  EXPECT_EQ(Shown("qu"), Names{});
}

// The search box makes what short words are sought in on a thread of its
// own. What the thread made is taken only while the index is as it read it;
// otherwise the next short word makes it afresh. Either way that word finds
// what the store holds.
TEST_F(GroupSideTest, WhatShortWordsAreSoughtInIsMadeAsideAndTakenOnlyForTheIndexItRead) {
  struct Case {
    const char* what;
    std::function<long()> meanwhile;  // after the thread has read, before it hands over
    bool taken;
    Names shown;  // then, for "q"
  };
  // What matters is whether the group index changed, not whether the store did: writing an option
  // leaves the prepared text usable, while saving tabs makes it out of date.
  const Case cases[] = {
      {"nothing", [] { return 0L; }, true, {"G", "G/Quince"}},
      {"the options written", [] { return settings::WriteOption("X", {}, "1", "1"); }, true,
       {"G", "G/Quince"}},
      {"tabs saved", [] { return groups::SaveTabPagesToGroup("H", {{"http://q.test/", ""}}); },
       false, {"G", "G/Quince", "H", "H/http://q.test/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a.test/", "Quince"}}), 0);
    // A new one for each case, declared before `done`, which the callback sets by reference; the
    // loop below waits for that callback before either goes out of scope.
    groups::SearchPreparer preparer;
    bool done = false;
    ASSERT_TRUE(preparer.Start([&] { done = true; }));
    EXPECT_FALSE(preparer.Start());  // one at a time
    // The thread hands over through the main loop.
    while (!g_main_context_pending(nullptr)) g_usleep(1000);
    // The wait above looks for a pending event without running it. At this point the thread has
    // read the index but its result is not yet taken, so the change falls exactly between the two.
    ASSERT_EQ(c.meanwhile(), 0);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    // Looked at before the search on the next line, which makes the text itself when it is missing
    // and would make this true in the last case as well.
    EXPECT_EQ(groups::bodies::Prepared(platform::Store()), c.taken);
    EXPECT_EQ(Shown("q"), c.shown);
    // Nothing is left to make.
    EXPECT_FALSE(preparer.Start());
  }
}

// Both replacing and deleting put the previous version on the list, so one group name can be there
// twice. Deleting a group that does not exist succeeds and adds no entry.
TEST_F(GroupSideTest, DeletedAndReplacedGroupsComeBackWholeEvenAfterARestart) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("News", {{"http://a/", "A"}, {"http://b/", "B"}}), 0);
  ASSERT_EQ(groups::ReplaceGroupWithTabPages("News", {{"http://c/", "C"}}), 0);
  ASSERT_EQ(groups::DeleteGroup("News"), 0);
  ASSERT_EQ(groups::DeleteGroup("Missing"), 0);  // nothing to keep
  // The list has to come from the file, not from memory, so the store is opened again before it is
  // read.
  Open();
  std::vector<groups::DeletedGroup> list = groups::ListDeletedGroups();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "News");
  EXPECT_EQ(list[0].items, 1u);  // newest first: the tabs' version
  EXPECT_EQ(list[1].items, 2u);

  // Restores the older version by its id, since the name alone would fit both entries.
  ASSERT_EQ(groups::RestoreDeletedGroup(list[1].id, "News"), 0);
  EXPECT_EQ(groups::ReadGroupItems("News"), (Items{{"0", "http://a/"}, {"1", "http://b/"}}));
  EXPECT_EQ(Titles("News"), (Names{"A", "B"}));
  EXPECT_EQ(Shown("http://b"), (Names{"News", "News/B"}));
  ASSERT_EQ(groups::ListDeletedGroups().size(), 1u);
  // A restored entry leaves the list, so the same id can't be used twice and is answered as not
  // found.
  EXPECT_EQ(groups::RestoreDeletedGroup(list[1].id, "News"), platform::reg::kFileNotFound);

  // Under another name, the present group left alone.
  ASSERT_EQ(groups::RestoreDeletedGroup(list[0].id, "News 2"), 0);
  EXPECT_EQ(groups::ListGroups(), (Names{"News", "News 2"}));
  EXPECT_EQ(Titles("News 2"), Names{"C"});
  EXPECT_TRUE(groups::ListDeletedGroups().empty());
}

// Of G0 to G52 the three oldest, G0 to G2, have to make room, which leaves fifty from G52 down to
// G3.
TEST_F(GroupSideTest, TheDeletedListKeepsTheLastFiftyForThirtyDays) {
  for (int i = 0; i < 53; ++i) {
    std::string name = "G" + std::to_string(i);
    ASSERT_EQ(groups::WriteGroupItem(name, "0", "http://x/"), 0);
    ASSERT_EQ(groups::DeleteGroup(name), 0);
  }
  std::vector<groups::DeletedGroup> list = groups::ListDeletedGroups();
  ASSERT_EQ(list.size(), groups::kDeletedKept);
  EXPECT_EQ(list.front().name, "G52");
  EXPECT_EQ(list.back().name, "G3");
  // Moves the time of deletion back by 31 days, in seconds, one day past the limit. The group must
  // be gone from the list at the next reading, without another deletion in between.
  Exec("UPDATE deleted_groups SET deleted=deleted-31*24*3600 WHERE name='G52'");
  EXPECT_EQ(groups::ListDeletedGroups().front().name, "G51");
}

TEST_F(GroupSideTest, RepeatedAddressesGoKeepingTheFirstAndCanBeUndone) {
  ASSERT_EQ(groups::WriteTitledItems("G", {{"0", "http://A/", "first", 0},
                                          {"1", "http://b/", "", 0},
                                          {"2", "http://a/", "again", 0},
                                          {"3", "http://a/", "", 0}}),
            0);
  auto lower = [](const std::string& s) {
    std::string out = s;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes outside ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  size_t removed = 0;
  ASSERT_EQ(groups::RemoveDuplicateItems("G", lower, &removed), 0);
  EXPECT_EQ(removed, 2u);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"0", "http://A/"}, {"1", "http://b/"}}));
  // `removed` still holds 2 from the first call, so the 0 expected next shows that the function
  // sets it even when there is nothing to do.
  ASSERT_EQ(groups::RemoveDuplicateItems("G", lower, &removed), 0);
  EXPECT_EQ(removed, 0u);
  std::vector<groups::DeletedGroup> list = groups::ListDeletedGroups();
  ASSERT_EQ(list.size(), 1u);  // nothing removed the second time, nothing kept
  // Undoing goes through the deleted list, which holds the whole group from before the removal. It
  // is restored over the shortened G and brings back all four items, untitled ones included.
  ASSERT_EQ(groups::RestoreDeletedGroup(list[0].id, "G"), 0);
  EXPECT_EQ(Titles("G"), (Names{"first", "", "again", ""}));
}

// Names stay with their items and are not numbered anew: after the swap, "1" comes first and "0"
// second, each with its address and title.
TEST_F(GroupSideTest, ARewriteSetsTheOrderAndKeepsTheTitles) {
  ASSERT_EQ(groups::SaveTabPagesToGroup("G", {{"http://a/", "A"}, {"http://b/", "B"}}), 0);
  Titled items = groups::ReadTitledItems("G");
  std::swap(items[0], items[1]);
  ASSERT_EQ(groups::RewriteGroup("G", items), 0);
  EXPECT_EQ(groups::ReadGroupItems("G"), (Items{{"1", "http://b/"}, {"0", "http://a/"}}));
  EXPECT_EQ(Titles("G"), (Names{"B", "A"}));
}

// The new changes on a store that cannot take them answer why and leave
// keys, titles and the deleted list as they were.
TEST_F(GroupSideTest, AChangeTheStoreCannotTakeLeavesTitlesAndTheDeletedListAsTheyWere) {
  // Each entry would visibly change something if it took effect in part. The empty rewrite would
  // clear the group, and the function that answers "same" for all addresses would leave one item
  // of two.
  const std::pair<const char*, std::function<long()>> changes[] = {
      {"titled tabs", [] { return groups::SaveTabPagesToGroup("T", {{"http://t/", "T"}}); }},
      {"replaced", [] { return groups::ReplaceGroupWithTabPages("News", {{"http://t/", "T"}}); }},
      {"deleted", [] { return groups::DeleteGroup("News"); }},
      {"rewritten", [] { return groups::RewriteGroup("News", {}); }},
      {"duplicates", [] { return groups::RemoveDuplicateItems("News", [](const std::string&) { return std::string("same"); }); }},
      {"restored", [] { return groups::RestoreDeletedGroup(groups::ListDeletedGroups()[0].id, "Old"); }},
  };
  for (test::StoreCondition condition :
       {test::StoreCondition::kFull, test::StoreCondition::kReadOnly}) {
    for (const auto& [what, run] : changes) {
      SCOPED_TRACE(std::string(test::ConditionName(condition)) + ": " + what);
      // A fresh store for each change, as the condition set below stays with the store and would
      // otherwise get in the way of the next preparation.
      test::TempDir dir;
      platform::InstallStore(platform::Registry::Open(dir.path() + "/registry.db"));
      ASSERT_EQ(groups::SaveTabPagesToGroup("Old", {{"http://o/", "O"}}), 0);
      // Gives the restoring case something to restore and the check at the end its one entry:
      // neither a new entry may appear nor this one be used up.
      ASSERT_EQ(groups::DeleteGroup("Old"), 0);
      ASSERT_EQ(groups::SaveTabPagesToGroup("News", {{"http://a/", "A"}, {"http://b/", "B"}}), 0);
      // Comes after the preparation, which needs a store that can be written. From here on just
      // the change under test tries to write; the checks after it read.
      test::MakeStore(condition);
      EXPECT_EQ(run(), test::ConditionError(condition));
      EXPECT_EQ(groups::ListGroups(), Names{"News"});
      EXPECT_EQ(Titles("News"), (Names{"A", "B"}));
      EXPECT_EQ(groups::ListDeletedGroups().size(), 1u);
      EXPECT_EQ(Shown("http://b"), (Names{"News", "News/B"}));
    }
  }
}

}  // namespace

namespace {

// A move within one group reorders it, and a move to another takes the item out of the first
// unless `copy` is set. In each case the title must travel with the address, even where the item
// gets another name.
TEST_F(GroupSideTest, ADraggedItemMovesCopiesOrReordersWithItsTitle) {
  struct Case {
    const char* what;
    const char* page;
    const char* to;
    size_t position;
    bool copy;
    Items a_after, b_after;
  };
  // Position 9 is past the end and means the end. In B the name "0" is taken, so the moved item
  // becomes "0 (2)" rather than replacing the one there. The copy names its target "b" and still
  // reaches B, and keeps its name "1", which is free there.
  const Case cases[] = {
      {"reordered to the front", "1", "A", 0, false,
       {{"1", "http://a1/"}, {"0", "http://a0/"}}, {{"0", "http://b0/"}}},
      {"reordered past the end", "0", "A", 9, false,
       {{"1", "http://a1/"}, {"0", "http://a0/"}}, {{"0", "http://b0/"}}},
      {"moved to another group, its name taken there", "0", "B", 1, false,
       {{"1", "http://a1/"}}, {{"0", "http://b0/"}, {"0 (2)", "http://a0/"}}},
      {"copied to another group", "1", "b", 0, true,
       {{"0", "http://a0/"}, {"1", "http://a1/"}}, {{"1", "http://a1/"}, {"0", "http://b0/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : groups::ListGroups()) ASSERT_EQ(groups::DeleteGroup(g), 0);
    ASSERT_EQ(groups::SaveTabPagesToGroup("A", {{"http://a0/", "A0"}, {"http://a1/", "A1"}}), 0);
    ASSERT_EQ(groups::SaveTabsToGroup("B", {"http://b0/"}), 0);
    ASSERT_EQ(groups::MoveGroupItem("A", c.page, c.to, c.position, c.copy), 0);
    EXPECT_EQ(groups::ReadGroupItems("A"), c.a_after);
    EXPECT_EQ(groups::ReadGroupItems("B"), c.b_after);
    for (const char* g : {"A", "B"}) {
      for (const TitledItem& item : groups::ReadTitledItems(g)) {
        // The item that B had from the start was saved without a title and is left out of this
        // check.
        if (!item.address.starts_with("http://a")) continue;
        EXPECT_EQ(item.title, item.address == "http://a0/" ? "A0" : "A1");
      }
    }
  }
  EXPECT_EQ(groups::MoveGroupItem("A", "missing", "B", 0), platform::reg::kFileNotFound);
}

}  // namespace
