// Numeric ids of the program's resources and commands. Commands reach the
// main frame as these ids, from menus, tool bars, accelerators and bars.
#pragma once

namespace res {

// Resources.
constexpr int IDR_MAINFRAME = 128;        // the main window's menu, title, accelerators, tool bar
constexpr int IDS_INDICATOR_PANE1 = 105;  // width of status pane 1
constexpr int IDR_MENU_IMAGES = 165;      // the images the menus show beside their items
constexpr int IDR_GROUP_TREE_MENU = 146;  // the group tree's context menu
constexpr int IDR_TAB_MENU = 148;         // the tab strip's context menu

// File.
constexpr int ID_FILE_NEW_BUTTON = 2850;   // tool bar New, by the "BROWSER TABS" setting
constexpr int ID_FILE_NEW_BLANK = 2807;    // a new tab on a blank page
constexpr int ID_FILE_NEW_HOME = 2806;     // a new tab on the home page
constexpr int ID_FILE_NEW_CURRENT = 2805;  // a new tab on the current page's address
constexpr int ID_FILE_OPEN_ADDRESS = 2822;
constexpr int ID_FILE_CLOSE_TAB = 2827;
constexpr int ID_FILE_CLOSE_ALL = 2808;
constexpr int ID_FILE_CLOSE_OTHERS = 2809;
constexpr int ID_FILE_SAVE_AS = 2900;
constexpr int ID_FILE_MAIL_PAGE = 2835;
constexpr int ID_FILE_MAIL_LINK = 2803;
constexpr int ID_FILE_PROPERTIES = 2878;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;

// Edit.
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_SELECT_ALL = 2876;
constexpr int ID_EDIT_FIND = 2903;

// View.
constexpr int ID_VIEW_GROUP_PANE = 2788;  // show or hide the group tree pane
constexpr int ID_VIEW_ADDRESS_BAR = 2936;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_STOP = 2781;
constexpr int ID_VIEW_REFRESH = 2782;
constexpr int ID_VIEW_STOP_ALL = 2795;
constexpr int ID_VIEW_REFRESH_ALL = 2796;
constexpr int ID_VIEW_SOURCE = 2797;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Go.
constexpr int ID_GO_BACK = 2786;
constexpr int ID_GO_FORWARD = 2787;
constexpr int ID_GO_HOME = 2789;
constexpr int ID_GO_SEARCH = 2790;
constexpr int ID_GO_NEXT_TAB = 2792;
constexpr int ID_GO_PREVIOUS_TAB = 2791;
constexpr int ID_GO_NEW_WINDOW_KEY = 2801;  // Ctrl+N in the accelerator table; nothing serves it
constexpr int ID_GO_HISTORY = 3200;         // the history window
constexpr int ID_FILE_REOPEN_TAB = 3300;    // the tab closed last opens again
// The "recently closed tabs" submenu's items, newest first.
constexpr int ID_RECENT_CLOSED_FIRST = 3301;
constexpr int ID_RECENT_CLOSED_LAST = 3325;
// Alt+1..8 select the first eight tabs, Alt+9 the last one.
constexpr int ID_GO_TAB_FIRST = 3350;
constexpr int ID_GO_TAB_EIGHTH = 3357;
constexpr int ID_GO_LAST_TAB = 3358;
// Ctrl+L and Alt+D: the address box, its text selected.
constexpr int ID_GO_FOCUS_ADDRESS = 3359;
constexpr int ID_VIEW_FULL_SCREEN = 3360;
// Zoom of the current page, kept per site.
constexpr int ID_VIEW_ZOOM_IN = 3361;
constexpr int ID_VIEW_ZOOM_OUT = 3362;
constexpr int ID_VIEW_ZOOM_RESET = 3363;

// Favorites.
constexpr int ID_FAVORITES_ADD = 2783;
constexpr int ID_FAVORITES_ORGANIZE = 2784;

// Groups.
constexpr int ID_GROUP_ADD_CURRENT = 2880;
constexpr int ID_GROUP_SAVE_TABS = 2778;
constexpr int ID_GROUP_ORGANIZE = 2780;
constexpr int ID_GROUP_IMPORT = 2987;
// The group tree's context menu; the tool bar carries export too, served
// while the tree is the active view.
constexpr int ID_GROUP_TREE_ORGANIZE = 2777;
constexpr int ID_GROUP_TREE_DELETE = 2772;
constexpr int ID_GROUP_TREE_RENAME = 2935;
constexpr int ID_GROUP_EXPORT = 2962;
constexpr int ID_GROUP_TREE_IMPORT = 2963;
// Bookmark files (the format every browser reads and writes) and the other
// browsers' profiles.
constexpr int ID_GROUP_EXPORT_BOOKMARKS = 3450;       // the selected group
constexpr int ID_GROUP_TREE_IMPORT_BOOKMARKS = 3451;  // the tree root's menu
constexpr int ID_GROUP_IMPORT_BOOKMARKS = 3452;
constexpr int ID_GROUP_EXPORT_ALL_BOOKMARKS = 3453;
constexpr int ID_TOOLS_IMPORT_BROWSERS = 3454;
// The downloads window, again after it was closed.
constexpr int ID_TOOLS_DOWNLOADS = 3455;
constexpr int ID_GROUP_TREE_REMOVE_DUPLICATES = 3402;
// Search across the groups, and the recently deleted groups.
constexpr int ID_GROUP_FIND = 3400;
constexpr int ID_GROUP_RECENTLY_DELETED = 3401;

// Tools.
constexpr int ID_TRANSLATE_FIRST = 2857;
constexpr int ID_TRANSLATE_LAST = 2875;
constexpr int ID_TOOLS_INTERNET_OPTIONS = 2785;
constexpr int ID_TOOLS_OPTIONS = 2847;

// Help links.
constexpr int ID_HELP_ONLINE = 2937;
constexpr int ID_HELP_SITE = 2917;
constexpr int ID_HELP_FAQ = 2918;
constexpr int ID_HELP_UPDATES = 2919;
constexpr int ID_HELP_SUGGESTIONS = 2938;
constexpr int ID_HELP_REPORT = 2939;
constexpr int ID_HELP_PRODUCTS = 2942;
constexpr int ID_HELP_ASP = 2943;
constexpr int ID_HELP_DELPHI = 2944;
constexpr int ID_HELP_VB = 2945;
constexpr int ID_HELP_ADVERTISING = 2946;

// The tab strip's context menu.
constexpr int ID_TAB_CLOSE = 2890;
constexpr int ID_TAB_CLOSE_OTHERS = 2898;
constexpr int ID_TAB_STOP = 2894;
constexpr int ID_TAB_REFRESH = 2895;
constexpr int ID_TAB_VIEW_SOURCE = 2893;
constexpr int ID_TAB_ADD_FAVORITE = 2891;

// Address entry, from the address bar and the button bar.
constexpr int IDOK_ADDRESS = 1;  // Enter, or a chosen list entry
constexpr int IDC_GO = 1020;
constexpr int IDC_ADDRESS_BOX = 1056;

// Button bar and close bar buttons.
constexpr int IDC_BAR_VIEW_SOURCE = 1065;
constexpr int IDC_BAR_ORGANIZE_FAVORITES = 1066;
constexpr int IDC_BAR_MAIL_PAGE = 1067;
constexpr int IDC_BAR_MAIL_LINK = 1068;
constexpr int IDC_BAR_OPEN = 1069;
constexpr int IDC_BAR_SAVE_GROUP = 1070;
constexpr int IDC_BAR_SAVE_AS = 1071;
constexpr int IDC_BAR_PREVIOUS_TAB = 1072;
constexpr int IDC_BAR_NEXT_TAB = 1073;
constexpr int IDC_BAR_HOME = 1074;
constexpr int IDC_CLOSE_TAB = 1064;
constexpr int IDC_CLOSE_ALL = 2177;

// Ranges the frame serves itself.
constexpr int ID_FAVORITES_FIRST = 31024;
constexpr int ID_FAVORITES_LAST = 41024;
constexpr int ID_GROUP_FIRST = 41025;
constexpr int ID_GROUP_LAST = 41524;

// Child ids.
constexpr int IDC_TAB_STRIP = 4102;

}  // namespace res
