// A path to a key of the store, held as its components.
//
// Literal paths of the program ("SOFTWARE\\VEXTRAMO\\CHECK OPTIONS") are split
// at their backslashes. A name that comes from the user (a group name) is
// appended with Child() as one component and is never split, so a backslash
// inside it cannot lead to another key: the store refuses such a component.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyPath {
 public:
  KeyPath() = default;
  // Splits a literal path of the program at its backslashes. Implicit so that
  // literal paths can be passed where a KeyPath is expected.
  KeyPath(const char* literal);  // NOLINT(google-explicit-constructor)
  static KeyPath Parse(std::string_view path);

  // A copy with one more component, taken as it is.
  KeyPath Child(std::string_view component) const;
  KeyPath operator/(std::string_view component) const { return Child(component); }

  const std::vector<std::string>& components() const { return components_; }
  bool empty() const { return components_.empty(); }
  // True when every component is a usable key name: not empty, no backslash.
  bool valid() const;
  // The components joined with backslashes, for display.
  std::string ToString() const;

 private:
  std::vector<std::string> components_;
};

}  // namespace platform
