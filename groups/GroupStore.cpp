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

bool OpenGroupKey(const std::string& group, Key* key) {
  return platform::Store().CreateKey(Hive::LocalMachine, kGroupRoot / group, key) == reg::kSuccess;
}

// Every value of a key, the unnamed one included, in item order.
std::vector<GroupItem> ReadAllValues(Key key) {
  std::vector<GroupItem> values;
  GroupItem item;
  // One view of the store for the whole walk.
  Registry::ReadTransaction view(platform::Store());
  Walk([&](uint32_t i) { return platform::Store().EnumValue(key, i, &item.name, &item.address); },
       [&] { values.push_back(item); });
  return values;
}

void WriteInto(Key key, const std::vector<GroupItem>& items) {
  for (const GroupItem& item : items) platform::Store().SetValue(key, item.name, item.address);
}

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
  if (!OpenGroupKey(group, &key)) return {};
  std::vector<GroupItem> items = ReadAllValues(key);
  std::erase_if(items, [](const GroupItem& item) { return item.name.empty(); });
  return items;
}

void WriteGroupItem(const std::string& group, const std::string& page, const std::string& address) {
  Key key;
  if (!OpenGroupKey(group, &key)) return;
  platform::Store().SetValue(key, page, address);
}

void WriteGroupItems(const std::string& group, const std::vector<GroupItem>& items) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return;
  Key key;
  if (!OpenGroupKey(group, &key)) return;
  WriteInto(key, items);
  tx.Commit();
}

void DeleteGroupItem(const std::string& group, const std::string& page) {
  Key key;
  if (!OpenGroupKey(group, &key)) return;
  platform::Store().DeleteValue(key, page);
}

void ReplaceGroupItem(const std::string& group, const std::string& old_page, const std::string& page,
                      const std::string& address) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return;
  Key key;
  if (!OpenGroupKey(group, &key)) return;
  platform::Store().DeleteValue(key, old_page);
  platform::Store().SetValue(key, page, address);
  tx.Commit();
}

void DeleteGroup(const std::string& name) {
  if (!IsValidGroupName(name)) return;
  platform::Store().DeleteKey(Hive::LocalMachine, kGroupRoot / name);
}

bool RenameGroup(const std::string& old_name, const std::string& new_name) {
  Registry& store = platform::Store();
  Registry::Transaction tx(store);
  if (!tx.ok()) return false;
  Key target;
  if (!OpenGroupKey(new_name, &target)) return false;
  Key source;
  bool have_source = IsValidGroupName(old_name) &&
                     store.OpenKey(Hive::LocalMachine, kGroupRoot / old_name, &source) ==
                         reg::kSuccess;
  if (have_source && source.id == target.id) {
    // The same key under another letter case: the store keeps the first
    // spelling of a name, so the key is made again under the new one.
    std::vector<GroupItem> values = ReadAllValues(source);
    store.DeleteKey(Hive::LocalMachine, kGroupRoot / old_name);
    if (!OpenGroupKey(new_name, &target)) return false;
    WriteInto(target, values);
  } else {
    if (have_source) WriteInto(target, ReadAllValues(source));
    DeleteGroup(old_name);
  }
  return tx.Commit() == reg::kSuccess;
}

void SaveTabsToGroup(const std::string& group, const std::vector<std::string>& addresses) {
  std::vector<GroupItem> items;
  items.reserve(addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) items.push_back({std::to_string(i), addresses[i]});
  WriteGroupItems(group, items);
}

void ReplaceGroupWithTabs(const std::string& group, const std::vector<std::string>& addresses) {
  Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return;
  if (GroupExists(group)) DeleteGroup(group);
  SaveTabsToGroup(group, addresses);
  tx.Commit();
}

void AddTabToGroup(const std::string& group, const std::string& address) {
  WriteGroupItem(group, address, address);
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
