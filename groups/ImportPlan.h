// What an import will do before it does it: the groups a file or another
// browser gives, each item marked when its address is already in the target
// group or in other groups, and the writes the user's choice makes of them.
// No toolkit: the preview dialog shows a plan and the import writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "groups/GroupStore.h"
#include "interop/BookmarkGroup.h"

namespace platform {
class Registry;
}

namespace groups {

// The store's groups and their items, by name as the store lists them.
using StoreGroups = std::map<std::string, std::vector<GroupItem>>;
StoreGroups ReadStoreGroups();

struct PlannedItem {
  std::string name;     // the page name: the title, or the address without one
  std::string address;
  std::string title;    // the page's title, kept beside the item; "" for none
  int64_t added = 0;    // when it was bookmarked, seconds since 1970; 0 when unknown
  bool in_target = false;                 // the target group already holds the address
  std::vector<std::string> other_groups;  // other groups holding it, in store order
  bool keep = true;                       // the user's tick
  bool operator==(const PlannedItem&) const = default;
};

struct PlannedGroup {
  std::string group;  // the target group, a valid group name
  bool exists = false;
  std::vector<PlannedItem> items;
  // The items from this position on are left out whatever their own tick:
  // the preview unticks the unlisted rest of a large group this way, without
  // a pass over a million items on the window's thread.
  size_t kept_before = SIZE_MAX;
  size_t in_target = 0;  // how many items the target group already holds
  std::vector<interop::SkippedEntry> skipped;
  size_t skipped_lines = 0;  // lines of a group file that gave no item
};

// What the found items' titles are: the pages' titles (bookmarks, other
// browsers), or the page names of a group file, which is no title.
enum class FoundTitles { kTitles, kPageNames };

// The plan for `found` against what the store holds. Group names are made
// safe as store names; two found groups of one name become one.
std::vector<PlannedGroup> PlanImport(const std::vector<interop::BookmarkGroup>& found,
                                     const StoreGroups& store,
                                     FoundTitles titles = FoundTitles::kTitles);

enum class ImportChoice {
  kAddAll,   // every ticked item joins its group
  kAddNew,   // only ticked items whose address the target group lacks
  kReplace,  // the target group then holds exactly the ticked items
};

struct GroupWrite {
  std::string group;
  bool replace = false;  // the group is emptied first
  std::vector<TitledItem> items;
  bool operator==(const GroupWrite&) const = default;
};

// The writes for a choice: one per planned group that gets an item or is
// replaced. Page names that the group (unless replaced) or an earlier item
// of the write already has get " (2)", " (3)", ..., so no item overwrites
// another.
std::vector<GroupWrite> ChooseWrites(const std::vector<PlannedGroup>& plan, ImportChoice choice,
                                     const StoreGroups& store);

// Every write as one transaction on `store` (a worker's connection):
// all of them or none, the items' titles beside them in the same one. `cancelled` and `written` as for WriteGroupItems,
// counting items over all the writes.
[[nodiscard]] long WriteImport(platform::Registry& store, const std::vector<GroupWrite>& writes,
                               const std::function<bool()>& cancelled,
                               const std::function<void(size_t written)>& written = {});

// The items a bookmark reader gives as a group file's would come: the
// groups of a decoded group file.
interop::BookmarkGroup GroupFromItems(const std::string& name, const std::vector<GroupItem>& items);

}  // namespace groups
