// The menu bar, the accelerator table and the tool bar as data: the frame
// builds its widgets from these tables, and a test walks them against the
// command table.
#pragma once

#include <vector>

namespace res {

// A menu entry: a command item (id > 0), a separator (text null), or a
// submenu (id 0 with items). Texts are the resource texts: "&" marks the
// mnemonic and the part after a tab names the shortcut.
struct MenuItem {
  const char* text;
  int id;
  std::vector<MenuItem> items;
  bool check = false;  // shown with a check mark
  bool radio = false;  // one of a group of choices, shown with a dot
};

// Menu resource 128, the menu bar. Popup 2 is "查看(&V)", 4 "收藏(&F)", 5 "分组(&T)".
const std::vector<MenuItem>& MainMenu();

// Menu resource 148, the tab strip's context menu (its first popup).
const std::vector<MenuItem>& TabMenu();
// Menu resource 146, the group tree's context menus: popup 0 "Functions"
// for a group, popup 1 "Add Group" for the root.
const std::vector<MenuItem>& GroupTreeMenu();

// Accelerator table 128, with the keys every browser has after the
// layout's own. One table serves the key router and the menus' shortcut
// texts; when a command has several keys, the menus show the later first.
struct Accelerator {
  unsigned key;        // a toolkit key value (lower case for letters)
  unsigned modifiers;  // toolkit modifier bits: Ctrl, Shift, Alt
  int id;
  // An editing key (cut, copy, paste, Esc...): a focused text entry or
  // page gets it first, and the command runs only when it is left unused.
  bool text_first = false;
  // A second spelling of a key the menus show already (the keypad's +).
  bool unshown = false;
};
const std::vector<Accelerator>& MainAccelerators();
// The command whose keys a menu item shows: the tab menu's items act on
// the tab under the pointer and show the keys of the same command on the
// current tab.
int KeysShownFor(int id);

// Tool bar 128: command ids in order, 0 for a separator.
const std::vector<int>& MainToolBar();
// The desktop icon for a tool bar command, or null.
const char* ToolBarIcon(int id);

// A tool bar resource: the size of its images and one command id per
// button, 0 for a separator; button i (separators not counted) has image i
// of the tool bar's bitmap.
struct ToolBarResource {
  int width;
  int height;
  std::vector<int> ids;
};
// The tool bar resource with the id (165, the menu images), or null.
const ToolBarResource* FindToolBar(int id);
// The desktop icon that is the picture of a command in tool bar 165, or null.
const char* MenuImageIcon(int id);

}  // namespace res
