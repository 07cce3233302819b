#include "groups/GroupStore.h"

#include <algorithm>
#include <set>
#include <utility>

#include "groups/GroupSide.h"
#include "platform/Registry.h"
#include "settings/SettingsStore.h"

namespace groups {

using platform::Hive;
using platform::Key;
using platform::Registry;
namespace reg = platform::reg;

const platform::KeyPath kGroupRoot = "SOFTWARE\\VEXTRAMO\\TAB GROUPS";

namespace {

// Kept as a static inside a function, so it is built on first use and can be set from another
// file's static initialisation. The reference lets SetEnumErrorReporter swap the reporter in
// place.
EnumErrorReporter& Reporter() {
  static EnumErrorReporter reporter;
  return reporter;
}

// Calling an empty std::function throws, so the test is what lets errors be dropped when no
// reporter is set.
void Report(long code) {
  if (Reporter()) Reporter()(code);
}

// A walk by index over subkeys or values. An answer other than the end of
// the list is reported for that entry and the walk moves on to the next
// index; a store that fails at every index (a damaged file) would never
// answer the end, so the walk gives up after a run of failures.
constexpr int kMaxFailuresInARow = 16;

// `read_at` fills a buffer the caller owns and `take` consumes it, so `take` runs only after a
// success; after a failure the buffer may hold stale data. If every index from 3 on fails, the
// walk ends after index 18, with 16 reports.
template <typename ReadAt, typename Take>
void Walk(ReadAt read_at, Take take) {
  int failures = 0;
  for (uint32_t index = 0;; ++index) {
    long e = read_at(index);
    if (e == reg::kNoMoreItems) return;
    if (e != reg::kSuccess) {
      Report(e);
      if (++failures >= kMaxFailuresInARow) return;
      continue;
    }
    // Only an unbroken run counts: scattered bad entries, however many, do not end the walk.
    failures = 0;
    take();
  }
}

// CreateKey serves for opening as well, so listing groups in a new store makes the root and finds
// it empty instead of failing.
bool OpenRoot(Key* root) {
  return platform::Store().CreateKey(Hive::LocalMachine, kGroupRoot, root) == reg::kSuccess;
}

// Makes the group when it is missing. Code that must not bring a group into being by asking for it
// uses OpenKey instead, as ReadWhole does.
long OpenGroupKey(Registry& store, const std::string& group, Key* key) {
  return store.CreateKey(Hive::LocalMachine, kGroupRoot / group, key);
}

long OpenGroupKey(const std::string& group, Key* key) {
  return OpenGroupKey(platform::Store(), group, key);
}

// Every value of a key, the unnamed one included, in item order. Answers
// the first enumeration error, once the walk is over.
long ReadAllValues(Key key, std::vector<GroupItem>* values) {
  GroupItem item;
  long first = reg::kSuccess;
  // One view of the store for the whole walk.
  Registry::ReadTransaction view(platform::Store());
  Walk(
      [&](uint32_t i) {
        long e = platform::Store().EnumValue(key, i, &item.name, &item.address);
        // The end of the list is no error, and later failures do not replace the first. The walk
        // still goes on, so a caller may use the values that could be read (ReadGroupItems) or
        // refuse a partial result (RenameGroup).
        if (e != reg::kSuccess && e != reg::kNoMoreItems && first == reg::kSuccess) first = e;
        return e;
      },
      [&] { values->push_back(item); });
  return first;
}

// How many items are written between two questions whether to go on.
constexpr size_t kItemsPerCheck = 256;

// Runs `write_one` for items 0 to count-1, asking `cancelled` whether to go
// on and telling `written` how many are done every kItemsPerCheck items.
long WriteEach(size_t count, const std::function<bool()>& cancelled,
               const std::function<void(size_t)>& written,
               const std::function<long(size_t)>& write_one) {
  for (size_t i = 0; i < count; ++i) {
    if (i % kItemsPerCheck == 0) {
      if (cancelled && cancelled()) return reg::kCancelled;
      if (written && i > 0) written(i);
    }
    if (long e = write_one(i)) return e;
  }
  if (written) written(count);
  return reg::kSuccess;
}

long WriteInto(Registry& store, Key key, const std::vector<GroupItem>& items,
               const std::function<bool()>& cancelled = {},
               const std::function<void(size_t)>& written = {}) {
  return WriteEach(items.size(), cancelled, written,
                   [&](size_t i) { return store.SetValue(key, items[i].name, items[i].address); });
}

// Items with their titles: each value written, then its title beside it.
long WriteTitledInto(Registry& store, Key key, const std::vector<TitledItem>& items,
                     const std::function<bool()>& cancelled = {},
                     const std::function<void(size_t)>& written = {}) {
  return WriteEach(items.size(), cancelled, written, [&](size_t i) {
    const TitledItem& item = items[i];
    if (long e = store.SetValue(key, item.name, item.address)) return e;
    return side::SetTitle(store, side::ValueRow(store, key, item.name), item.title, item.saved);
  });
}

// The group's key as it is, for the recently deleted list: false when there
// is no such group.
bool ReadWhole(Registry& store, const std::string& group, std::vector<TitledItem>* items,
               long* error) {
  Key key;
  *error = reg::kSuccess;
  // Two answers come back and callers need both: false with kSuccess means no such group, while
  // true with an error means the group is there but `items` may be incomplete and must not be used
  // as a copy of it.
  if (!IsValidGroupName(group) ||
      store.OpenKey(Hive::LocalMachine, kGroupRoot / group, &key) != reg::kSuccess) {
    return false;
  }
  *error = side::ReadTitled(store, key, items);
  return true;
}

// Removes a group key without keeping it anywhere.
long DropGroup(const std::string& name) {
  // A name with a backslash would address a key below another group, so it must not get as far as
  // DeleteKey.
  if (!IsValidGroupName(name)) return reg::kSuccess;  // no key can have it
  long e = platform::Store().DeleteKey(Hive::LocalMachine, kGroupRoot / name);
  // A group already gone is the wanted result, so callers can drop without checking first.
  return e == reg::kFileNotFound ? reg::kSuccess : e;
}

// Whether the key holds an item named `page`, letter case aside, as the
// store compares value names. The unnamed value is no item.
long ItemNameTaken(Registry& store, Key key, const std::string& page, bool* taken) {
  *taken = false;
  if (page.empty()) return reg::kSuccess;
  long e = store.QueryValue(key, page, nullptr);
  if (e == reg::kSuccess) *taken = true;
  return e == reg::kFileNotFound ? reg::kSuccess : e;
}

// The guard's commit when every step went well; otherwise the first failure,
// and the guard rolls back.
long Finish(Registry::Transaction& tx, long e) { return e != reg::kSuccess ? e : tx.Commit(); }
long Finish(side::BulkChange& change, long e) { return e != reg::kSuccess ? e : change.Commit(); }

// One change into a group's key, all of it or none: the side tables made,
// the key opened (or created), `write` run into it (`rows` values), and a
// last chance to cancel before the commit, after which the group is there.
long WriteIntoGroup(Registry& store, const std::string& group, size_t rows,
                    const std::function<bool()>& cancelled, const std::function<long(Key)>& write) {
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  Key key;
  long e = change.Hold(rows);
  if (e == reg::kSuccess) e = OpenGroupKey(store, group, &key);
  if (e == reg::kSuccess) e = write(key);
  if (e == reg::kSuccess && cancelled && cancelled()) e = reg::kCancelled;
  return Finish(change, e);
}

}  // namespace

// The previous reporter is handed back so that a caller can put it back later.
EnumErrorReporter SetEnumErrorReporter(EnumErrorReporter reporter) {
  return std::exchange(Reporter(), std::move(reporter));
}

std::vector<std::string> ListGroups() {
  std::vector<std::string> names;
  Key root;
  if (!OpenRoot(&root)) return names;
  std::string name;
  Registry::ReadTransaction view(platform::Store());
  Walk([&](uint32_t i) { return platform::Store().EnumKey(root, i, &name); },
       [&] { names.push_back(name); });
  return names;
}

// Compares listed names instead of opening the key, because opening would also match another
// letter case.
bool GroupExists(const std::string& name) {
  for (const std::string& listed : ListGroups()) {
    if (listed == name) return true;
  }
  return false;
}

bool GroupNameTaken(const std::string& name) {
  Key key;
  return IsValidGroupName(name) &&
         platform::Store().OpenKey(Hive::LocalMachine, kGroupRoot / name, &key) == reg::kSuccess;
}

std::vector<GroupItem> ReadGroupItems(const std::string& group) {
  Key key;
  std::vector<GroupItem> items;
  if (OpenGroupKey(group, &key) != reg::kSuccess) return items;
  ReadAllValues(key, &items);
  // ReadAllValues keeps the unnamed value for RenameGroup, which must carry it over; here it is
  // filtered out because it is not an item.
  std::erase_if(items, [](const GroupItem& item) { return item.name.empty(); });
  return items;
}

std::vector<TitledItem> ReadTitledItems(const std::string& group) {
  Registry& store = platform::Store();
  Key key;
  std::vector<TitledItem> items;
  // The result is not checked: if the tables cannot be made, ReadTitled fails below and the
  // untitled fallback takes over.
  side::Ensure(store);
  if (OpenGroupKey(group, &key) != reg::kSuccess) return items;
  if (side::ReadTitled(store, key, &items) != reg::kSuccess) {
    // Without the side tables (a store that cannot be written to make
    // them) the items are still there, untitled.
    items.clear();
    for (GroupItem& item : ReadGroupItems(group)) {
      items.push_back({std::move(item.name), std::move(item.address), {}, 0});
    }
  }
  return items;
}

long WriteTitledItems(Registry& store, const std::string& group,
                      const std::vector<TitledItem>& items, const std::function<bool()>& cancelled,
                      const std::function<void(size_t)>& written) {
  return WriteIntoGroup(store, group, items.size(), cancelled, [&](Key key) {
    return WriteTitledInto(store, key, items, cancelled, written);
  });
}

long WriteTitledItems(const std::string& group, const std::vector<TitledItem>& items) {
  return WriteTitledItems(platform::Store(), group, items, {});
}

long RewriteGroup(const std::string& group, const std::vector<TitledItem>& items) {
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  long e = change.Hold(items.size());
  // The unnamed value is not an item, but it belongs to the key.
  std::string unnamed;
  bool has_unnamed = false;
  Key key;
  if (e == reg::kSuccess && IsValidGroupName(group) &&
      store.OpenKey(Hive::LocalMachine, kGroupRoot / group, &key) == reg::kSuccess) {
    has_unnamed = store.QueryValue(key, "", &unnamed) == reg::kSuccess;
  }
  if (e == reg::kSuccess) e = DropGroup(group);
  if (e == reg::kSuccess) e = OpenGroupKey(store, group, &key);
  if (e == reg::kSuccess && has_unnamed) e = store.SetValue(key, "", unnamed);
  if (e == reg::kSuccess) e = WriteTitledInto(store, key, items);
  return Finish(change, e);
}

long WriteGroupItem(const std::string& group, const std::string& page, const std::string& address) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  if (long e = side::Ensure(platform::Store())) return e;
  Key key;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = platform::Store().SetValue(key, page, address);
  return Finish(tx, e);
}

long InsertGroupItem(const std::string& group, const std::string& page, const std::string& address) {
  Registry& store = platform::Store();
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  if (long e = side::Ensure(store)) return e;
  Key key;
  bool taken = false;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = ItemNameTaken(store, key, page, &taken);
  if (e == reg::kSuccess && taken) e = reg::kAlreadyExists;
  if (e == reg::kSuccess) e = store.SetValue(key, page, address);
  return Finish(tx, e);
}

long WriteGroupItems(Registry& store, const std::string& group, const std::vector<GroupItem>& items,
                     const std::function<bool()>& cancelled,
                     const std::function<void(size_t)>& written) {
  return WriteIntoGroup(store, group, items.size(), cancelled,
                        [&](Key key) { return WriteInto(store, key, items, cancelled, written); });
}

long WriteGroupItems(const std::string& group, const std::vector<GroupItem>& items) {
  return WriteGroupItems(platform::Store(), group, items, {});
}

long DeleteGroupItem(const std::string& group, const std::string& page) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  Key key;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = platform::Store().DeleteValue(key, page);
  // A missing item counts as done. Left as kFileNotFound, the code would make Finish roll back and
  // answer a failure.
  if (e == reg::kFileNotFound) e = reg::kSuccess;
  return Finish(tx, e);
}

long ReplaceGroupItem(const std::string& group, const std::string& old_page,
                      const std::string& page, const std::string& address) {
  Registry& store = platform::Store();
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  Key key;
  long e = side::Ensure(store);
  if (e == reg::kSuccess) e = OpenGroupKey(group, &key);
  // The title stays with the item while its address does: it names the page.
  TitledItem old;
  if (e == reg::kSuccess) {
    std::vector<TitledItem> items;
    e = side::ReadTitled(store, key, &items);
    std::string fold = Registry::Fold(old_page);
    for (const TitledItem& item : items) {
      if (Registry::Fold(item.name) == fold) old = item;
    }
  }
  // Another item of the new name would lose its address to this one.
  if (e == reg::kSuccess && Registry::Fold(page) != Registry::Fold(old_page)) {
    bool taken = false;
    e = ItemNameTaken(store, key, page, &taken);
    if (e == reg::kSuccess && taken) e = reg::kAlreadyExists;
  }
  if (e == reg::kSuccess) e = store.DeleteValue(key, old_page);
  if (e == reg::kFileNotFound) e = reg::kSuccess;
  if (e == reg::kSuccess) e = store.SetValue(key, page, address);
  if (e == reg::kSuccess && !old.title.empty() && old.address == address) {
    e = side::SetTitle(store, side::ValueRow(store, key, page), old.title, old.saved);
  }
  return Finish(tx, e);
}

long UpdateAndRemoveItems(const std::string& group, const std::vector<GroupItem>& updated,
                          const std::vector<std::string>& removed) {
  side::BulkChange change(platform::Store());
  if (!change.ok()) return change.status();
  Key key;
  long e = change.Hold(updated.size() + removed.size());
  if (e == reg::kSuccess) e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = WriteInto(platform::Store(), key, updated);
  for (size_t i = 0; e == reg::kSuccess && i < removed.size(); ++i) {
    e = platform::Store().DeleteValue(key, removed[i]);
    if (e == reg::kFileNotFound) e = reg::kSuccess;
  }
  return Finish(change, e);
}

long DeleteGroup(const std::string& name) {
  Registry& store = platform::Store();
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  long e = side::Ensure(store);
  std::vector<TitledItem> items;
  // `e` is tested again after ReadWhole because that call sets it. A group that exists but cannot
  // be read completely is therefore not deleted, while a missing one skips the list and DropGroup
  // answers kSuccess.
  if (e == reg::kSuccess && ReadWhole(store, name, &items, &e) && e == reg::kSuccess) {
    e = side::Trash(store, name, items);
  }
  if (e == reg::kSuccess) e = DropGroup(name);
  return Finish(tx, e);
}

long RenameGroup(const std::string& old_name, const std::string& new_name) {
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  // Onto another group the two would merge, and its items of the same
  // names would lose their addresses.
  if (Registry::Fold(old_name) != Registry::Fold(new_name) && GroupNameTaken(new_name)) {
    return reg::kAlreadyExists;
  }
  Key target;
  if (long e = OpenGroupKey(new_name, &target)) return e;
  Key source;
  bool have_source =
      IsValidGroupName(old_name) &&
      store.OpenKey(Hive::LocalMachine, kGroupRoot / old_name, &source) == reg::kSuccess;
  std::vector<GroupItem> values;
  std::vector<TitledItem> titled;
  // A value that could not be read would be lost with the old key.
  if (have_source) {
    if (long e = ReadAllValues(source, &values)) return e;
    if (long e = side::ReadTitled(store, source, &titled)) return e;
  }
  if (long e = change.Hold(values.size())) return e;
  std::erase_if(titled, [](const TitledItem& item) { return item.title.empty(); });
  long e = reg::kSuccess;
  if (have_source && source.id == target.id) {
    // The same key under another letter case: the store keeps the first
    // spelling of a name, so the key is made again under the new one.
    e = store.DeleteKey(Hive::LocalMachine, kGroupRoot / old_name);
    if (e == reg::kSuccess) e = OpenGroupKey(new_name, &target);
    if (e == reg::kSuccess) e = WriteInto(store, target, values);
  } else {
    e = WriteInto(store, target, values);
    if (e == reg::kSuccess) e = DropGroup(old_name);
  }
  // The titles move with their items.
  for (size_t i = 0; e == reg::kSuccess && i < titled.size(); ++i) {
    e = side::SetTitle(store, side::ValueRow(store, target, titled[i].name), titled[i].title,
                       titled[i].saved);
  }
  return Finish(change, e);
}

namespace {

// Names are positions, so saving into an existing group overwrites by number: three tabs saved
// into a group with items "0" to "4" replace "0", "1" and "2" and leave "3" and "4".
std::vector<GroupItem> TabItems(const std::vector<std::string>& addresses) {
  std::vector<GroupItem> items;
  items.reserve(addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) items.push_back({std::to_string(i), addresses[i]});
  return items;
}

}  // namespace

long SaveTabsToGroup(const std::string& group, const std::vector<std::string>& addresses) {
  return WriteGroupItems(group, TabItems(addresses));
}

// Passes empty titles, so it shares the whole path of ReplaceGroupWithTabPages, including the copy
// on the recently deleted list.
long ReplaceGroupWithTabs(const std::string& group, const std::vector<std::string>& addresses) {
  std::vector<TabPage> tabs;
  for (const std::string& address : addresses) tabs.push_back({address, {}});
  return ReplaceGroupWithTabPages(group, tabs);
}

// With the address as the name, adding the same page twice leaves one item.
long AddTabToGroup(const std::string& group, const std::string& address) {
  return WriteGroupItem(group, address, address);
}

namespace {

// The time is taken once, so every tab of one save carries the same `saved`.
std::vector<TitledItem> TabTitledItems(const std::vector<TabPage>& tabs) {
  int64_t now = side::Now();
  std::vector<TitledItem> items;
  items.reserve(tabs.size());
  for (size_t i = 0; i < tabs.size(); ++i) {
    items.push_back({std::to_string(i), tabs[i].address, tabs[i].title, now});
  }
  return items;
}

}  // namespace

long SaveTabPagesToGroup(const std::string& group, const std::vector<TabPage>& tabs) {
  return WriteTitledItems(group, TabTitledItems(tabs));
}

long ReplaceGroupWithTabPages(const std::string& group, const std::vector<TabPage>& tabs) {
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  long e = change.Hold(tabs.size());
  if (e == reg::kSuccess && GroupExists(group)) {
    // The version the tabs replace can be brought back.
    std::vector<TitledItem> old;
    if (ReadWhole(store, group, &old, &e) && e == reg::kSuccess) e = side::Trash(store, group, old);
    if (e == reg::kSuccess) e = DropGroup(group);
  }
  if (e == reg::kSuccess) e = SaveTabPagesToGroup(group, tabs);
  return Finish(change, e);
}

long AddTabPageToGroup(const std::string& group, const TabPage& tab) {
  return WriteTitledItems(group, {{tab.address, tab.address, tab.title, side::Now()}});
}

long RemoveDuplicateItems(const std::string& group,
                          const std::function<std::string(const std::string&)>& same_page,
                          size_t* removed) {
  if (removed) *removed = 0;
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  long e = reg::kSuccess;
  std::vector<TitledItem> items;
  if (!ReadWhole(store, group, &items, &e) || e != reg::kSuccess) return e;
  std::set<std::string> seen;
  std::vector<std::string> repeats;
  for (const TitledItem& item : items) {
    if (!seen.insert(same_page(item.address)).second) repeats.push_back(item.name);
  }
  if (repeats.empty()) return reg::kSuccess;
  // The group before the removal can be brought back as a deleted one can.
  e = change.Hold(repeats.size());
  if (e == reg::kSuccess) e = side::Trash(store, group, items);
  Key key;
  if (e == reg::kSuccess) e = OpenGroupKey(group, &key);
  for (size_t i = 0; e == reg::kSuccess && i < repeats.size(); ++i) {
    e = store.DeleteValue(key, repeats[i]);
  }
  e = Finish(change, e);
  if (e == reg::kSuccess && removed) *removed = repeats.size();
  return e;
}

long MoveGroupItem(const std::string& from, const std::string& page, const std::string& to,
                   size_t position, bool copy) {
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  long e = reg::kSuccess;
  std::vector<TitledItem> source;
  if (!ReadWhole(store, from, &source, &e)) return reg::kFileNotFound;
  if (e != reg::kSuccess) return e;
  std::string fold = Registry::Fold(page);
  auto it = std::find_if(source.begin(), source.end(),
                         [&](const TitledItem& item) { return Registry::Fold(item.name) == fold; });
  if (it == source.end()) return reg::kFileNotFound;
  TitledItem item = *it;
  bool same = Registry::Fold(from) == Registry::Fold(to);
  // Within its own group an item is only ever reordered.
  if (!copy || same) source.erase(it);
  std::vector<TitledItem> target;
  if (same) {
    target = std::move(source);
  } else if (ReadWhole(store, to, &target, &e) && e != reg::kSuccess) {
    return e;
  }
  auto taken = [&](const std::string& name) {
    std::string f = Registry::Fold(name);
    return std::any_of(target.begin(), target.end(),
                       [&](const TitledItem& t) { return Registry::Fold(t.name) == f; });
  };
  if (taken(item.name)) {
    // The same page under the same name is already there: nothing to add.
    auto same_item = std::find_if(target.begin(), target.end(), [&](const TitledItem& t) {
      return Registry::Fold(t.name) == Registry::Fold(item.name) && t.address == item.address;
    });
    if (same_item != target.end()) target.erase(same_item);
  }
  std::string base = item.name;
  for (int n = 2; taken(item.name); ++n) item.name = base + " (" + std::to_string(n) + ")";
  target.insert(target.begin() + static_cast<long>(std::min(position, target.size())), item);
  // Both rewrites as one for the index.
  e = change.Hold(target.size() + (same || copy ? 0 : source.size()));
  if (e == reg::kSuccess) e = RewriteGroup(to, target);
  if (e == reg::kSuccess && !same && !copy) e = RewriteGroup(from, source);
  return Finish(change, e);
}

std::vector<DeletedGroup> ListDeletedGroups() {
  Registry& store = platform::Store();
  std::vector<DeletedGroup> list;
  side::Ensure(store);
  // Age and count are limited here as well, since Trash lets old versions go only when a new one
  // arrives; until then a version past its time may still be in the table.
  side::Query q(store,
                "SELECT g.id, g.name, g.deleted,"
                " (SELECT count(*) FROM deleted_items WHERE version=g.id)"
                " FROM deleted_groups g WHERE g.deleted>=? ORDER BY g.id DESC LIMIT ?");
  // Bound parameters count from 1, result columns from 0. The kept time is 2,592,000 seconds.
  q.Int(1, side::Now() - kDeletedKeptSeconds).Int(2, static_cast<int64_t>(kDeletedKept));
  while (q.Step() == SQLITE_ROW) {
    list.push_back({q.ColInt(0), q.ColStr(1), q.ColInt(2), static_cast<size_t>(q.ColInt(3))});
  }
  return list;
}

// An unknown id gives an empty list, just as an empty group does; RestoreDeletedGroup therefore
// checks for the version itself first.
std::vector<TitledItem> ReadDeletedItems(int64_t id) {
  std::vector<TitledItem> items;
  side::Query q(platform::Store(),
                "SELECT name, address, title, saved FROM deleted_items WHERE version=? ORDER BY ord");
  q.Int(1, id);
  while (q.Step() == SQLITE_ROW) items.push_back({q.ColStr(0), q.ColStr(1), q.ColStr(2), q.ColInt(3)});
  return items;
}

long RestoreDeletedGroup(int64_t id, const std::string& name) {
  if (!IsValidGroupName(name)) return reg::kInvalidParameter;
  Registry& store = platform::Store();
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  {
    side::Query q(store, "SELECT 1 FROM deleted_groups WHERE id=?");
    q.Int(1, id);
    if (q.Step() != SQLITE_ROW) return reg::kFileNotFound;
  }
  std::vector<TitledItem> items = ReadDeletedItems(id);
  if (long e = change.Hold(items.size())) return e;
  long e = reg::kSuccess;
  std::vector<TitledItem> present;
  // A group that holds the name now is not lost either.
  if (ReadWhole(store, name, &present, &e) && e == reg::kSuccess) {
    e = side::Trash(store, name, present);
    if (e == reg::kSuccess) e = DropGroup(name);
  }
  Key key;
  if (e == reg::kSuccess) e = OpenGroupKey(store, name, &key);
  if (e == reg::kSuccess) e = WriteTitledInto(store, key, items);
  if (e == reg::kSuccess) e = side::Query(store, "DELETE FROM deleted_groups WHERE id=?").Int(1, id).Run();
  return Finish(change, e);
}

bool IsValidGroupName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

// Different names can come out the same: "a\b" and "a_b" both give "a_b", so a caller that needs
// distinct groups has to check.
std::string SafeGroupName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '\\') c = '_';
  }
  return safe.empty() ? "_" : safe;
}

// An unset or unknown setting returns before any tab is touched. The items are read into a list of
// their own before the first OpenTab, so what the tab strip does meanwhile does not affect which
// pages open. A missing group is created empty by ReadGroupItems and answers 0.
int OpenGroup(const std::string& group, const std::string& caption, GroupTabTarget& target) {
  std::string close = settings::ReadOption(settings::key::kClose);
  if (close != "1" && close != "0") return 0;
  if (close == "1") target.CloseAllTabs();
  std::vector<GroupItem> items = ReadGroupItems(group);
  for (const GroupItem& item : items) target.OpenTab(caption, item.address);
  if (close == "1") target.CloseFirstTab();
  return static_cast<int>(items.size());
}

}  // namespace groups
