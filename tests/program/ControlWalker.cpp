/*
 * Runs checks over a live accessibility tree by passing visitors to one recursive walk. The walk
 * builds the path text on the way down and hands it over with the node; the checks that return
 * lists are lambdas that push such paths into a local vector. Nothing is kept between calls except
 * the constant role sets, so the calls need no order.
 */
#include "tests/program/ControlWalker.h"

#include <set>

namespace test {
namespace {

bool StopsTheWalk(AtspiRole role) {
  static const std::set<AtspiRole> roles = {
      ATSPI_ROLE_DOCUMENT_WEB, ATSPI_ROLE_DOCUMENT_FRAME, ATSPI_ROLE_TABLE,
      ATSPI_ROLE_TREE_TABLE,   ATSPI_ROLE_TREE,           ATSPI_ROLE_LIST_BOX,
  };
  // A node with one of these roles is still visited itself; the walk just does not go below it.
  return roles.count(role) > 0;
}

std::string Step(const Accessible& node) { return node.role_name() + " \"" + node.name() + "\""; }

void WalkBelow(const Accessible& node, AtspiRole parent_role, const std::string& path, int depth,
               const ControlWalker::Visitor& visit) {
  // What the program has hidden is not there for the user; what it shows
  // later is walked when it shows.
  if (!node.Has(ATSPI_STATE_VISIBLE)) return;
  std::string here = path.empty() ? Step(node) : path + " > " + Step(node);
  // The list a combo box drops down is the box's own part, not a menu.
  if (!(node.role() == ATSPI_ROLE_MENU && parent_role == ATSPI_ROLE_COMBO_BOX)) visit(node, here);
  // Tested after the visit, so a table or tree is checked for its own name. The depth limit ends
  // the recursion in a tree that is very deep or loops back on itself.
  if (depth >= 40 || StopsTheWalk(node.role())) return;
  for (const Accessible& child : node.children())
    WalkBelow(child, node.role(), here, depth + 1, visit);
}

}  // namespace

void ControlWalker::Walk(const Accessible& root, const Visitor& visit) {
  if (root) WalkBelow(root, ATSPI_ROLE_INVALID, "", 0, visit);
}

bool ControlWalker::IsControl(const Accessible& node) {
  static const std::set<AtspiRole> roles = {
      ATSPI_ROLE_PUSH_BUTTON,
      ATSPI_ROLE_TOGGLE_BUTTON,
      ATSPI_ROLE_CHECK_BOX,
      ATSPI_ROLE_RADIO_BUTTON,
      ATSPI_ROLE_COMBO_BOX,
      ATSPI_ROLE_SPIN_BUTTON,
      ATSPI_ROLE_SLIDER,
      ATSPI_ROLE_PASSWORD_TEXT,
      ATSPI_ROLE_ENTRY,
      ATSPI_ROLE_MENU,
      ATSPI_ROLE_MENU_ITEM,
      ATSPI_ROLE_CHECK_MENU_ITEM,
      ATSPI_ROLE_RADIO_MENU_ITEM,
      ATSPI_ROLE_PAGE_TAB,
      ATSPI_ROLE_LINK,
      ATSPI_ROLE_TREE,
      ATSPI_ROLE_TREE_TABLE,
      ATSPI_ROLE_TABLE,
      ATSPI_ROLE_LIST_BOX,
  };
  AtspiRole role = node.role();
  // Plain text and text fields can share this role, so the editable state decides.
  if (role == ATSPI_ROLE_TEXT) return node.Has(ATSPI_STATE_EDITABLE);
  return roles.count(role) > 0;
}

std::vector<std::string> ControlWalker::UnnamedControls(const Accessible& root) {
  std::vector<std::string> unnamed;
  Walk(root, [&](const Accessible& node, const std::string& path) {
    // A name of spaces alone counts as no name: both "" and "  " give npos here.
    if (IsControl(node) && node.name().find_first_not_of(' ') == std::string::npos) {
      unnamed.push_back(path);
    }
  });
  return unnamed;
}

bool ControlWalker::HasChinese(const std::string& text) {
  // Steps by whole UTF-8 characters, so `text` must be valid UTF-8. For example, U+4E2D lies in
  // the third range below and the full-width comma U+FF0C in the fourth.
  for (const gchar* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
    gunichar u = g_utf8_get_char(c);
    if ((u >= 0x3000 && u <= 0x303f) || (u >= 0x3400 && u <= 0x4dbf) ||
        (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> ControlWalker::ChineseNames(const Accessible& root) {
  std::vector<std::string> found;
  Walk(root, [&](const Accessible& node, const std::string& path) {
    if (HasChinese(node.name())) found.push_back(path);
    if (HasChinese(node.description()))
      found.push_back(path + ", tip \"" + node.description() + "\"");
  });
  return found;
}

}  // namespace test
