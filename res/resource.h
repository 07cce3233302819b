// Numeric ids of the program's resources and commands. Commands reach the
// main frame as these ids, from menus, tool bars, accelerators and bars.
#pragma once

namespace res {

// Resources.
constexpr int IDR_MAINFRAME = 128;      // the main window's menu, title and tool bar
constexpr int IDS_INDICATOR_PANE1 = 105;  // width of status pane 1

// Commands.
constexpr int ID_FILE_NEW_BLANK = 2807;   // a new tab on a blank page
constexpr int ID_VIEW_GROUP_PANE = 2788;  // show or hide the group tree pane
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;

// Ranges the frame serves itself.
constexpr int ID_FAVORITES_FIRST = 31024;
constexpr int ID_FAVORITES_LAST = 41024;
constexpr int ID_GROUP_FIRST = 41025;
constexpr int ID_GROUP_LAST = 41524;

// Child ids.
constexpr int IDC_TAB_STRIP = 4102;

}  // namespace res
