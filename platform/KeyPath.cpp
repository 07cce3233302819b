/*
 * Splits a path text into components and joins them back, while Child() appends a name unsplit and
 * leaves it to valid() to reject it.
 */
#include "platform/KeyPath.h"

namespace platform {

KeyPath::KeyPath(const char* literal) : KeyPath(Parse(literal ? literal : "")) {}

KeyPath KeyPath::Parse(std::string_view path) {
  KeyPath result;
  // A trailing backslash ("...\\TYPEDURLS\\") names the same key as without it.
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // Without this return the loop would store one empty component for "", and empty() would be
  // false.
  if (path.empty()) return result;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    // At the last component end is npos, and substr clips the oversized count. "A\\\\B" gives "A",
    // "", "B", which valid() refuses.
    result.components_.emplace_back(path.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return result;
}

KeyPath KeyPath::Child(std::string_view component) const {
  KeyPath result = *this;
  result.components_.emplace_back(component);
  return result;
}

bool KeyPath::valid() const {
  for (const auto& c : components_) {
    if (c.empty() || c.find('\\') != std::string::npos) return false;
  }
  return true;
}

std::string KeyPath::ToString() const {
  std::string out;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (i) out += '\\';
    out += components_[i];
  }
  return out;
}

}  // namespace platform
