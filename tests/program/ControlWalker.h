// Walks a window's part of the accessibility tree as a screen reader goes
// through it, and names what a user can operate there: buttons, fields,
// boxes, lists, menu items, tabs. The walk is the same for every check made
// on the controls (names, texts); a check is a visitor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/program/Desktop.h"

namespace test {

class ControlWalker {
 public:
  // `path` names the way from the walk's root to the node: each node's role
  // and name, root first.
  using Visitor = std::function<void(const Accessible& node, const std::string& path)>;

  // Visits `root` and every node below it, depth first. Hidden parts are
  // left out. Web content (a page, the About picture) is the page's own and
  // is not walked; neither are the cells of lists and tables, which are
  // data, not controls.
  static void Walk(const Accessible& root, const Visitor& visit);

  // Whether a user can operate the node: press, toggle, type into, choose
  // from, or move through it.
  static bool IsControl(const Accessible& node);

  // One line per control at or below `root` that has no name, with its path.
  static std::vector<std::string> UnnamedControls(const Accessible& root);
  // One line per node at or below `root` whose name or tip has Chinese
  // characters in it, with its path: what a reader of another language
  // cannot read.
  static std::vector<std::string> ChineseNames(const Accessible& root);
  // Whether `text` has a Han character or CJK punctuation in it.
  static bool HasChinese(const std::string& text);
};

}  // namespace test
