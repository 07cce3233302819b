/*
 * Sorts entries into groups by cleaned folder name, keeping the groups in a vector for their order
 * and a map from name to position for lookup. Vector and map must change together.
 */
#include "interop/GroupCollector.h"

#include <utility>

namespace interop {

void GroupCollector::Add(const std::string& folder, std::string_view title,
                         std::string_view address, std::int64_t added) {
  // The group is made before the address is checked, so a folder with nothing but skipped entries
  // still appears.
  BookmarkGroup& group = GroupFor(folder);
  std::string clean_title = CleanBookmarkText(title);
  std::string clean_address = CleanBookmarkAddress(address);
  SkipReason reason;
  if (IsImportableAddress(clean_address, &reason)) {
    group.items.push_back({std::move(clean_title), std::move(clean_address), added});
  } else {
    group.skipped.push_back({std::move(clean_title), std::move(clean_address), reason});
  }
}

std::vector<BookmarkGroup> GroupCollector::Take() {
  index_.clear();
  return std::exchange(groups_, {});
}

BookmarkGroup& GroupCollector::GroupFor(const std::string& folder) {
  std::string clean = CleanBookmarkText(folder);
  const std::string name = clean.empty() ? std::string(1, '_') : std::move(clean);
  // The size before the push is the new group's position. The returned reference holds only until
  // another group is added.
  auto [it, inserted] = index_.emplace(name, groups_.size());
  if (inserted) groups_.push_back({name, {}, {}});
  return groups_[it->second];
}

std::string JoinFolderNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += kFolderSeparator;
    std::string clean = CleanBookmarkText(name);
    if (clean.empty()) clean.assign(1, '_');
    joined += clean;
  }
  return joined;
}

}  // namespace interop
