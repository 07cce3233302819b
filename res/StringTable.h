// The string table: for each command, the prompt shown in the status bar
// while its menu item is highlighted and, after a line break, the tool tip.
#pragma once

#include <string>

namespace res {

// The whole entry for an id ("prompt\ntip"), or null when there is none.
const char* LoadString(int id);
// The part before the line break.
std::string Prompt(int id);
// The part after the line break; "" when the entry has none.
std::string ToolTip(int id);

}  // namespace res
