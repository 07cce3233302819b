// Bookmark groups in test failures, and as one short line a table of cases
// can compare: "F[http://a/ 'A'] G[-script:javascript:x]".
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "interop/BookmarkGroup.h"

namespace interop {

inline const char* SkipTag(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoAddress:
      return "none";
    case SkipReason::kScriptAddress:
      return "script";
    case SkipReason::kBrowserPage:
      return "browser";
  }
  return "?";
}

// Each group as its name and, in brackets, its items' addresses (with the
// title in quotes when `titles`) and its skipped entries as -reason:address.
inline std::string Summary(const std::vector<BookmarkGroup>& groups, bool titles = false) {
  std::string out;
  for (const BookmarkGroup& group : groups) {
    if (!out.empty()) out += ' ';
    out += group.name + "[";
    std::string inner;
    for (const BookmarkItem& item : group.items) {
      if (!inner.empty()) inner += ' ';
      inner += item.address;
      if (titles) inner += " '" + item.title + "'";
    }
    for (const SkippedEntry& entry : group.skipped) {
      if (!inner.empty()) inner += ' ';
      inner += std::string("-") + SkipTag(entry.reason) + ":" + entry.address;
    }
    out += inner + "]";
  }
  return out;
}

inline void PrintTo(const BookmarkItem& item, std::ostream* os) {
  *os << "{'" << item.title << "', " << item.address << ", " << item.added << "}";
}

inline void PrintTo(const BookmarkGroup& group, std::ostream* os) { *os << Summary({group}, true); }

}  // namespace interop
