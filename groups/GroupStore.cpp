#include "groups/GroupStore.h"

#include <set>
#include <utility>

#include "platform/Registry.h"
#include "settings/SettingsStore.h"

namespace groups {

using platform::Hive;
using platform::Key;
using platform::Registry;
namespace reg = platform::reg;

const platform::KeyPath kGroupRoot = "SOFTWARE\\VEXTRAMO\\TAB GROUPS";

namespace {

EnumErrorReporter& Reporter() {
  static EnumErrorReporter reporter;
  return reporter;
}

void Report(long code) {
  if (Reporter()) Reporter()(code);
}

// A walk by index over subkeys or values. An answer other than the end of
// the list is reported for that entry and the walk moves on to the next
// index; a store that fails at every index (a damaged file) would never
// answer the end, so the walk gives up after a run of failures.
constexpr int kMaxFailuresInARow = 16;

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
    failures = 0;
    take();
  }
}

bool OpenRoot(Key* root) {
  return platform::Store().CreateKey(Hive::LocalMachine, kGroupRoot, root) == reg::kSuccess;
}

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
        if (e != reg::kSuccess && e != reg::kNoMoreItems && first == reg::kSuccess) first = e;
        return e;
      },
      [&] { values->push_back(item); });
  return first;
}

// How many items are written between two questions whether to go on.
constexpr size_t kItemsPerCheck = 256;

long WriteInto(Registry& store, Key key, const std::vector<GroupItem>& items,
               const std::function<bool()>& cancelled = {},
               const std::function<void(size_t)>& written = {}) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % kItemsPerCheck == 0) {
      if (cancelled && cancelled()) return reg::kCancelled;
      if (written && i > 0) written(i);
    }
    if (long e = store.SetValue(key, items[i].name, items[i].address)) return e;
  }
  if (written) written(items.size());
  return reg::kSuccess;
}

// The guard's commit when every step went well; otherwise the first failure,
// and the guard rolls back.
long Finish(Registry::Transaction& tx, long e) { return e != reg::kSuccess ? e : tx.Commit(); }

}  // namespace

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

bool GroupExists(const std::string& name) {
  for (const std::string& listed : ListGroups()) {
    if (listed == name) return true;
  }
  return false;
}

std::vector<GroupItem> ReadGroupItems(const std::string& group) {
  Key key;
  std::vector<GroupItem> items;
  if (OpenGroupKey(group, &key) != reg::kSuccess) return items;
  ReadAllValues(key, &items);
  std::erase_if(items, [](const GroupItem& item) { return item.name.empty(); });
  return items;
}

long WriteGroupItem(const std::string& group, const std::string& page, const std::string& address) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  Key key;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = platform::Store().SetValue(key, page, address);
  return Finish(tx, e);
}

long WriteGroupItems(Registry& store, const std::string& group, const std::vector<GroupItem>& items,
                     const std::function<bool()>& cancelled,
                     const std::function<void(size_t)>& written) {
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  Key key;
  long e = OpenGroupKey(store, group, &key);
  if (e == reg::kSuccess) e = WriteInto(store, key, items, cancelled, written);
  // The last chance to cancel: after the commit the group is there.
  if (e == reg::kSuccess && cancelled && cancelled()) e = reg::kCancelled;
  return Finish(tx, e);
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
  if (e == reg::kFileNotFound) e = reg::kSuccess;
  return Finish(tx, e);
}

long ReplaceGroupItem(const std::string& group, const std::string& old_page,
                      const std::string& page, const std::string& address) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  Key key;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = platform::Store().DeleteValue(key, old_page);
  if (e == reg::kFileNotFound) e = reg::kSuccess;
  if (e == reg::kSuccess) e = platform::Store().SetValue(key, page, address);
  return Finish(tx, e);
}

long UpdateAndRemoveItems(const std::string& group, const std::vector<GroupItem>& updated,
                          const std::vector<std::string>& removed) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  Key key;
  long e = OpenGroupKey(group, &key);
  if (e == reg::kSuccess) e = WriteInto(platform::Store(), key, updated);
  for (size_t i = 0; e == reg::kSuccess && i < removed.size(); ++i) {
    e = platform::Store().DeleteValue(key, removed[i]);
    if (e == reg::kFileNotFound) e = reg::kSuccess;
  }
  return Finish(tx, e);
}

long DeleteGroup(const std::string& name) {
  if (!IsValidGroupName(name)) return reg::kSuccess;  // no key can have it
  long e = platform::Store().DeleteKey(Hive::LocalMachine, kGroupRoot / name);
  return e == reg::kFileNotFound ? reg::kSuccess : e;
}

long RenameGroup(const std::string& old_name, const std::string& new_name) {
  Registry& store = platform::Store();
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  Key target;
  if (long e = OpenGroupKey(new_name, &target)) return e;
  Key source;
  bool have_source =
      IsValidGroupName(old_name) &&
      store.OpenKey(Hive::LocalMachine, kGroupRoot / old_name, &source) == reg::kSuccess;
  std::vector<GroupItem> values;
  // A value that could not be read would be lost with the old key.
  if (have_source) {
    if (long e = ReadAllValues(source, &values)) return e;
  }
  long e = reg::kSuccess;
  if (have_source && source.id == target.id) {
    // The same key under another letter case: the store keeps the first
    // spelling of a name, so the key is made again under the new one.
    e = store.DeleteKey(Hive::LocalMachine, kGroupRoot / old_name);
    if (e == reg::kSuccess) e = OpenGroupKey(new_name, &target);
    if (e == reg::kSuccess) e = WriteInto(store, target, values);
  } else {
    e = WriteInto(store, target, values);
    if (e == reg::kSuccess) e = DeleteGroup(old_name);
  }
  return Finish(tx, e);
}

namespace {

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

long ReplaceGroupWithTabs(const std::string& group, const std::vector<std::string>& addresses) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  long e = GroupExists(group) ? DeleteGroup(group) : reg::kSuccess;
  if (e == reg::kSuccess) e = SaveTabsToGroup(group, addresses);
  return Finish(tx, e);
}

long AddTabToGroup(const std::string& group, const std::string& address) {
  return WriteGroupItem(group, address, address);
}

bool IsValidGroupName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

std::string SafeGroupName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '\\') c = '_';
  }
  return safe.empty() ? "_" : safe;
}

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
