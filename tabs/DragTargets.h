// The kinds of data dragged between the tab strip and the group tree, each
// a target of this program's own that no other program offers: a tab (its
// page's address and title), a group (its name) and a group's item (its
// group and page name). The tab strip takes groups; the tree takes tabs and
// items.
#pragma once

#include <string>

namespace drag {

inline constexpr const char* kTabTarget = "application/x-vextramo-tab";
inline constexpr const char* kGroupTarget = "application/x-vextramo-group";
inline constexpr const char* kItemTarget = "application/x-vextramo-group-item";

// Two texts in one payload: the first ends at the first line break (an
// address or a group name holds none), the second is the rest.
inline std::string JoinPair(const std::string& first, const std::string& second) {
  return first + "\n" + second;
}

inline bool SplitPair(const std::string& payload, std::string* first, std::string* second) {
  size_t cut = payload.find('\n');
  if (cut == std::string::npos) return false;
  *first = payload.substr(0, cut);
  *second = payload.substr(cut + 1);
  return true;
}

}  // namespace drag
