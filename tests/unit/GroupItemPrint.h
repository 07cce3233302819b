// Prints a group item in test failures as its name and address (and title).
#pragma once

#include <ostream>

#include "groups/GroupStore.h"

namespace groups {

inline void PrintTo(const GroupItem& item, std::ostream* os) {
  *os << "{\"" << item.name << "\", \"" << item.address << "\"}";
}
inline void PrintTo(const TitledItem& item, std::ostream* os) {
  *os << "{\"" << item.name << "\", \"" << item.address << "\", \"" << item.title << "\", "
      << item.saved << "}";
}

}  // namespace groups
