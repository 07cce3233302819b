#include "groups/ImportPlan.h"

#include <glib.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "groups/GroupSide.h"
#include "interop/Duplicates.h"
#include "platform/Registry.h"

namespace groups {

namespace reg = platform::reg;

namespace {

// The store tells group names apart without regard to letter case, so the
// target of a name is the listed group of that name in any case.
std::string CaseKey(const std::string& name) {
  gchar* folded = g_ascii_strdown(name.c_str(), -1);
  std::string key(folded);
  g_free(folded);
  return key;
}

const std::vector<GroupItem>* TargetItems(const std::string& group, const StoreGroups& store) {
  const std::string key = CaseKey(group);
  for (const auto& [name, items] : store) {
    if (CaseKey(name) == key) return &items;
  }
  return nullptr;
}

// A page name not yet in `taken`, which then holds it. The store tells
// page names apart without regard to letter case, so `taken` holds them
// folded: "a" would replace an item "A".
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
  std::string unique = name;
  for (int n = 2; !taken.insert(platform::Registry::Fold(unique)).second; ++n) {
    unique = name + " (" + std::to_string(n) + ")";
  }
  return unique;
}

}  // namespace

StoreGroups ReadStoreGroups() {
  StoreGroups groups;
  for (const std::string& name : ListGroups()) groups[name] = ReadGroupItems(name);
  return groups;
}

std::vector<PlannedGroup> PlanImport(const std::vector<interop::BookmarkGroup>& found,
                                     const StoreGroups& store, FoundTitles titles) {
  // Where each normalised address is kept now, by group.
  std::unordered_map<std::string, std::vector<std::string>> holders;
  for (const auto& [name, items] : store) {
    for (const GroupItem& item : items) {
      auto& list = holders[interop::NormalizeAddress(item.address)];
      if (list.empty() || list.back() != name) list.push_back(name);
    }
  }

  std::vector<PlannedGroup> plan;
  std::map<std::string, size_t> index;
  for (const interop::BookmarkGroup& group : found) {
    std::string name = SafeGroupName(group.name);
    auto [at, added] = index.emplace(name, plan.size());
    if (added) {
      PlannedGroup& planned = plan.emplace_back();
      planned.group = name;
      planned.exists = TargetItems(name, store) != nullptr;
    }
    PlannedGroup& planned = plan[at->second];
    const std::string target = CaseKey(name);
    for (const interop::BookmarkItem& item : group.items) {
      PlannedItem p;
      p.name = item.title.empty() ? item.address : item.title;
      p.address = item.address;
      if (titles == FoundTitles::kTitles) p.title = item.title;
      p.added = item.added;
      auto holder = holders.find(interop::NormalizeAddress(item.address));
      if (holder != holders.end()) {
        for (const std::string& other : holder->second) {
          if (CaseKey(other) == target) {
            if (!p.in_target) ++planned.in_target;
            p.in_target = true;
          } else {
            p.other_groups.push_back(other);
          }
        }
      }
      planned.items.push_back(std::move(p));
    }
    planned.skipped.insert(planned.skipped.end(), group.skipped.begin(), group.skipped.end());
  }
  return plan;
}

std::vector<GroupWrite> ChooseWrites(const std::vector<PlannedGroup>& plan, ImportChoice choice,
                                     const StoreGroups& store) {
  std::vector<GroupWrite> writes;
  for (const PlannedGroup& group : plan) {
    GroupWrite write;
    write.group = group.group;
    write.replace = choice == ImportChoice::kReplace && group.exists;
    std::set<std::string> taken;
    if (!write.replace) {
      if (const std::vector<GroupItem>* items = TargetItems(group.group, store)) {
        for (const GroupItem& item : *items) taken.insert(platform::Registry::Fold(item.name));
      }
    }
    // Within one import an address counts once for "only the new ones".
    std::set<std::string> seen;
    const size_t kept_before = std::min(group.kept_before, group.items.size());
    for (size_t i = 0; i < kept_before; ++i) {
      const PlannedItem& item = group.items[i];
      if (!item.keep) continue;
      if (choice == ImportChoice::kAddNew) {
        if (item.in_target) continue;
        if (!seen.insert(interop::NormalizeAddress(item.address)).second) continue;
      }
      write.items.push_back({UniqueName(item.name, taken), item.address, item.title, item.added});
    }
    // A group whose every item the user unticked is left alone, whatever
    // the choice. A new group is made even when empty (a group file of its
    // header alone); an existing one is written only when something changes.
    bool any_kept = false;
    for (size_t i = 0; i < kept_before && !any_kept; ++i) any_kept = group.items[i].keep;
    if (!group.items.empty() && !any_kept) continue;
    if (write.items.empty() && group.exists && !write.replace) continue;
    writes.push_back(std::move(write));
  }
  return writes;
}

long WriteImport(platform::Registry& store, const std::vector<GroupWrite>& writes,
                 const std::function<bool()>& cancelled,
                 const std::function<void(size_t written)>& written) {
  side::BulkChange change(store);
  if (!change.ok()) return change.status();
  size_t total = 0;
  for (const GroupWrite& write : writes) total += write.items.size();
  if (long e = change.Hold(total)) return e;
  // How many items are written between two questions whether to go on.
  constexpr size_t kItemsPerCheck = 256;
  size_t done = 0;
  for (const GroupWrite& write : writes) {
    if (!IsValidGroupName(write.group)) return reg::kInvalidParameter;
    const platform::KeyPath path = kGroupRoot / write.group;
    if (write.replace) {
      long e = store.DeleteKey(platform::Hive::LocalMachine, path);
      if (e != reg::kSuccess && e != reg::kFileNotFound) return e;
    }
    platform::Key key;
    if (long e = store.CreateKey(platform::Hive::LocalMachine, path, &key)) return e;
    for (const TitledItem& item : write.items) {
      if (done % kItemsPerCheck == 0) {
        if (cancelled && cancelled()) return reg::kCancelled;
        if (written && done > 0) written(done);
      }
      // The page name is new to the group (or the group was emptied), so
      // no title of an earlier item of that name is left to remove.
      if (long e = store.SetValue(key, item.name, item.address)) return e;
      // The change made the titles' table when it began.
      if (!item.title.empty()) {
        if (long e = side::SetTitle(store, side::ValueRow(store, key, item.name), item.title,
                                    item.saved)) {
          return e;
        }
      }
      ++done;
    }
  }
  if (written) written(done);
  // The last chance to cancel: after the commit the groups are there.
  if (cancelled && cancelled()) return reg::kCancelled;
  return change.Commit();
}

interop::BookmarkGroup GroupFromItems(const std::string& name,
                                      const std::vector<GroupItem>& items) {
  interop::BookmarkGroup group;
  group.name = name;
  for (const GroupItem& item : items) group.items.push_back({item.name, item.address, 0});
  return group;
}

}  // namespace groups
