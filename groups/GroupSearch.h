// Search across all groups: the groups and items whose group name, title or
// address contain every word typed, letter case aside, Chinese included
// (no word breaks are needed). Served by a full-text index over trigrams
// kept beside the group keys; words shorter than three characters, which
// trigrams cannot serve, are sought in the index's bodies held in memory
// (all of them, or those the index found for the longer words).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "groups/GroupStore.h"

namespace groups {

// The words of a search text, split at white space (Chinese spaces too).
std::vector<std::string> SearchWords(const std::string& text);

struct GroupMatch {
  std::string group;
  // The matching items in item order; empty when only the name matches.
  std::vector<TitledItem> items;
  bool operator==(const GroupMatch&) const = default;
};

struct SearchResult {
  std::vector<GroupMatch> groups;  // in the store's order of groups
  bool more = false;               // more items match than were given
};

// The matches of `text`, at most `max_items` items (the first in the order
// they were saved). No words match nothing.
SearchResult SearchGroups(const std::string& text, size_t max_items = 500);

// Makes ready what a search of short words reads (a pass over every item),
// so that the first keystroke does not wait for it: for when the search box
// takes the focus.
void PrepareSearch();

namespace bodies {
class Preparer;
}

// As PrepareSearch, on a thread of its own, so that the window goes on
// meanwhile; a search of short words that comes first makes it itself.
class SearchPreparer {
 public:
  SearchPreparer();
  ~SearchPreparer();
  SearchPreparer(const SearchPreparer&) = delete;
  SearchPreparer& operator=(const SearchPreparer&) = delete;

  // For when the search box takes the focus. `done` hears on the main loop
  // when it has ended; false, with nothing started, while one runs or when
  // nothing is to be made.
  bool Start(std::function<void()> done = {});

 private:
  std::unique_ptr<bodies::Preparer> preparer_;
};

}  // namespace groups
