// The tab group store: every group is a key under "SOFTWARE\VEXTRAMO\TAB
// GROUPS" in the machine hive, and every item a string value of that key
// whose name is the page name and whose data is the address. Nothing is
// cached: each operation reads or writes the store at the moment of use, so
// the group tree, the group menu, the dialogs and the group files all see one
// truth.
//
// Items keep the order in which the store enumerates them (creation order);
// groups the store's order of subkeys. The unnamed value of a group key is
// never an item. Names and addresses are kept whole, of any length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/KeyPath.h"

namespace platform {
class Registry;
}

namespace groups {

// The key that holds one subkey per group.
extern const platform::KeyPath kGroupRoot;

struct GroupItem {
  std::string name;     // the page name (the value's name)
  std::string address;  // the page's address (the value's data)
  bool operator==(const GroupItem&) const = default;
};

// An item with what the store keeps beside the group's key: the page's
// title when it was saved from a tab or imported ("" when unknown), and when
// it was saved (seconds since 1970, 0 when unknown). The group's key itself
// holds only name and address, so every reader of the key sees what it
// always saw.
struct TitledItem {
  std::string name;
  std::string address;
  std::string title;
  int64_t saved = 0;
  bool operator==(const TitledItem&) const = default;
};

// A tab as it is saved: its address and its title.
struct TabPage {
  std::string address;
  std::string title;
};

// Enumeration errors other than the end of a list go here, once per entry;
// the program shows them with the store's message box. Without a reporter
// they are dropped. Returns the previous reporter.
using EnumErrorReporter = std::function<void(long code)>;
EnumErrorReporter SetEnumErrorReporter(EnumErrorReporter reporter);

// The group names in the store's order.
std::vector<std::string> ListGroups();
// True when a listed name equals `name` byte for byte (letter case counts,
// although the store itself does not tell keys apart by case).
bool GroupExists(const std::string& name);
// True when a group of that name exists, letter case aside: the store
// would write into that group's key. A name given to a group must not be
// taken by another one.
bool GroupNameTaken(const std::string& name);
// The named items of a group in item order; creates the group key, empty,
// when it is missing.
std::vector<GroupItem> ReadGroupItems(const std::string& group);
// The same items with their titles, in item order; an item without a kept
// title has "" there.
std::vector<TitledItem> ReadTitledItems(const std::string& group);
// Every change below answers its first failure as a store error code
// (platform::reg::kSuccess when it happened); a change of several writes is
// one transaction, so after a failure the store is as it was.

// Sets (adds or replaces) one item; creates the group when missing.
[[nodiscard]] long WriteGroupItem(const std::string& group, const std::string& page,
                                  const std::string& address);
// Adds one item as the group editor's Insert does: when the group already
// has an item of that page name (letter case aside) nothing is written and
// the answer is platform::reg::kAlreadyExists, since writing would replace
// that item's address.
[[nodiscard]] long InsertGroupItem(const std::string& group, const std::string& page,
                                   const std::string& address);
// Writes several items into a group as one change: all of them or none.
[[nodiscard]] long WriteGroupItems(const std::string& group, const std::vector<GroupItem>& items);
// The same on a connection of the caller's (a worker thread's). `cancelled`
// is asked between items; once it answers true nothing is kept and the
// answer is platform::reg::kCancelled. `written` hears how many are done.
[[nodiscard]] long WriteGroupItems(platform::Registry& store, const std::string& group,
                                   const std::vector<GroupItem>& items,
                                   const std::function<bool()>& cancelled,
                                   const std::function<void(size_t written)>& written = {});
// Items written with their titles, as one change: all of them or none. An
// item of an existing name is replaced, its title too. This is how an import
// passes the titles it read.
[[nodiscard]] long WriteTitledItems(const std::string& group, const std::vector<TitledItem>& items);
[[nodiscard]] long WriteTitledItems(platform::Registry& store, const std::string& group,
                                    const std::vector<TitledItem>& items,
                                    const std::function<bool()>& cancelled,
                                    const std::function<void(size_t written)>& written = {});
// A group rewritten whole in the order given (the item order is the order
// of the values), as one change.
[[nodiscard]] long RewriteGroup(const std::string& group, const std::vector<TitledItem>& items);
// Removes one item; a missing item is no error.
[[nodiscard]] long DeleteGroupItem(const std::string& group, const std::string& page);
// An item given a new name and address: the item `old_page` is removed and
// the new one written, as one change, so a crash in between cannot lose the
// item. A new name that another item of the group has (letter case aside)
// is refused with platform::reg::kAlreadyExists and nothing changes; the
// item's own name in another letter case is no clash.
[[nodiscard]] long ReplaceGroupItem(const std::string& group, const std::string& old_page,
                                    const std::string& page, const std::string& address);
// Items given new addresses (by page name) and items removed, as one
// change: the fixes a link check offers.
[[nodiscard]] long UpdateAndRemoveItems(const std::string& group,
                                        const std::vector<GroupItem>& updated,
                                        const std::vector<std::string>& removed);
// Removes a group with all its items; a missing group is no error. The
// group as it was goes to the recently deleted list, in the same change.
[[nodiscard]] long DeleteGroup(const std::string& name);
// Moves every value of the old group (the unnamed value too) into a group
// of the new name and removes the old group; a change of letter case only
// keeps the items and stores the new spelling. A name another group has
// (letter case aside) is refused with platform::reg::kAlreadyExists, as the
// two groups would merge and items of the same name be lost. One change:
// all of it or none.
[[nodiscard]] long RenameGroup(const std::string& old_name, const std::string& new_name);

// The open tabs' addresses saved as a group: items "0", "1", ... in tab
// order, joining or replacing the group's items.
[[nodiscard]] long SaveTabsToGroup(const std::string& group,
                                   const std::vector<std::string>& addresses);
// The group replaced by the open tabs: when it exists (byte for byte) it is
// emptied first, so it then holds exactly the tabs. One change: a crash in
// the middle leaves the old group or the new one, never a part.
[[nodiscard]] long ReplaceGroupWithTabs(const std::string& group,
                                        const std::vector<std::string>& addresses);
// One tab added to a group, the address as both page name and address.
[[nodiscard]] long AddTabToGroup(const std::string& group, const std::string& address);
// The same three with the tabs' titles kept beside the items, and the time.
[[nodiscard]] long SaveTabPagesToGroup(const std::string& group, const std::vector<TabPage>& tabs);
[[nodiscard]] long ReplaceGroupWithTabPages(const std::string& group,
                                            const std::vector<TabPage>& tabs);
[[nodiscard]] long AddTabPageToGroup(const std::string& group, const TabPage& tab);

// An item dragged: moved (or, with `copy`, copied) from one group to
// another, or within its group (where it is only reordered), to stand at
// `position` of the target's items (past the end: last). The item keeps its title; in another group
// whose item of the same name holds another page it takes a free name
// ("name (2)", ...). Each group changed is rewritten in item order, all in
// one change. kFileNotFound when the item is not there.
[[nodiscard]] long MoveGroupItem(const std::string& from, const std::string& page,
                                 const std::string& to, size_t position, bool copy = false);

// Removes the items whose address repeats an earlier one of the group (by
// `same_page`, the form two addresses share when they are the same page),
// keeping the first, as one change; the group as it was goes to the recently
// deleted list. `removed` hears how many went.
[[nodiscard]] long RemoveDuplicateItems(
    const std::string& group, const std::function<std::string(const std::string&)>& same_page,
    size_t* removed = nullptr);

// The recently deleted list: versions of groups deleted or replaced by the
// open tabs, newest first, the last 50 kept for 30 days.
struct DeletedGroup {
  int64_t id = 0;       // names the version for RestoreDeletedGroup
  std::string name;     // the group's name when it went
  int64_t deleted = 0;  // when it went, seconds since 1970
  size_t items = 0;
};
constexpr size_t kDeletedKept = 50;
constexpr int64_t kDeletedKeptSeconds = 30 * 24 * 3600;
std::vector<DeletedGroup> ListDeletedGroups();
// The items of a deleted version, with their titles.
std::vector<TitledItem> ReadDeletedItems(int64_t id);
// Writes a deleted version back whole under `name` (a group of that name is
// replaced) and takes it off the list, as one change. kFileNotFound when
// the version is no longer on the list.
[[nodiscard]] long RestoreDeletedGroup(int64_t id, const std::string& name);

// Whether a name can be a group name: not empty and without a backslash,
// which would reach a key below another.
bool IsValidGroupName(const std::string& name);
// A name that can be a group name, for names that come from outside (file
// names): backslashes become "_", and an empty name "_".
std::string SafeGroupName(const std::string& name);

// What OpenGroup needs of the tab strip.
class GroupTabTarget {
 public:
  virtual ~GroupTabTarget() = default;
  virtual void CloseAllTabs() = 0;
  // A new tab right of the current one, made current.
  virtual void OpenTab(const std::string& caption, const std::string& address) = 0;
  virtual void CloseFirstTab() = 0;
};

// Opens the items of a group as tabs, as the setting "GENERAL\CLOSE" says:
// "1" replaces the open tabs by the group's pages, "0" adds them, anything
// else does nothing. Returns the number of tabs opened.
int OpenGroup(const std::string& group, const std::string& caption, GroupTabTarget& target);

}  // namespace groups
