// Gathers a reader's bookmarks into groups by folder name, in the order in
// which each folder gave its first entry; a folder met again (two folders of
// one name) adds to the group it already has. Entries whose address is not
// one to import are kept as skipped with the reason.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "interop/BookmarkGroup.h"

namespace interop {

class GroupCollector {
 public:
  // Title and address as found; they are cleaned here.
  void Add(const std::string& folder, std::string_view title, std::string_view address,
           std::int64_t added = 0);
  // The groups found; the collector is empty afterwards.
  std::vector<BookmarkGroup> Take();

 private:
  BookmarkGroup& GroupFor(const std::string& folder);

  std::vector<BookmarkGroup> groups_;
  std::map<std::string, size_t> index_;
};

// Folder names joined into one group name ("a / b"); an empty name counts
// as "_", so every part shows.
std::string JoinFolderNames(const std::vector<std::string>& names);

}  // namespace interop
