/*
 * Fixed tables that describe the program's commands: the menu trees, the keys, the order of the
 * tool bar and the icon names. Command ids tie them together, so one id can appear in a menu, on
 * the tool bar and in the key table, and its picture is looked up by the same id. The menu, key
 * and tool bar tables are built on the first call of their function and shared, read-only, by
 * later callers. Commands of the tab menu have ids of their own, which KeysShownFor maps to the
 * ones the key table knows. MenuImageIcon asks ToolBarIcon first, so a command looks the same on
 * the tool bar and in a menu.
 */
#include "res/Menus.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdk.h>

#include "platform/I18n.h"
#include "res/resource.h"

namespace res {
namespace {

// A separator has a null label, id 0 and no children. A submenu heading also has id 0, so code
// walking a menu must tell the two apart by the label, and must test it for null before reading
// the text.
MenuItem Sep() { return {nullptr, 0, {}}; }

}  // namespace

// The tree is nested by value: a heading has id 0 and its entries in the third field, while a
// command has its id and an empty list. The text after a tab in a label is only text; the key
// itself works through a row in MainAccelerators, so a changed key has to be changed in both
// places. The translation entries use the literal ids 2857 to 2875 instead of ID_ names, so a
// search for a name will not find them.
const std::vector<MenuItem>& MainMenu() {
  // A function-local static is initialised once, on the first call, and C++ makes that step safe
  // between threads. Whatever text N_ yields at that moment stays in the table for the rest of the
  // run.
  static const std::vector<MenuItem> menu = {
      {N_("文件(&F)"), 0, {
           {N_("新建(&N)"), 0, {
                {N_("空白页(&B)"), ID_FILE_NEW_BLANK, {}},
                {N_("主页(&H)\tCtrl+H"), ID_FILE_NEW_HOME, {}},
                {N_("当前页(&C)"), ID_FILE_NEW_CURRENT, {}},
            }},
           {N_("打开(&O)"), ID_FILE_OPEN_ADDRESS, {}},
           {N_("关闭(&C)"), ID_FILE_CLOSE_TAB, {}},
           {N_("全部关闭(&C)"), 0, {
                {N_("全部关闭(&C)\t Shift+Ctrl+W"), ID_FILE_CLOSE_ALL, {}},
                {N_("关闭当前页"), ID_FILE_CLOSE_OTHERS, {}},
            }},
           // The frame lists the closed tabs below the first item.
           {N_("最近关闭的标签页(&T)"), 0, {
                {N_("重新打开关闭的标签页(&T)\tShift+Ctrl+T"), ID_FILE_REOPEN_TAB, {}},
            }},
           {N_("另存为(&A)..."), ID_FILE_SAVE_AS, {}},
           Sep(),
           {N_("打印(&P)...\tCtrl+P"), ID_FILE_PRINT, {}},
           {N_("打印预览(&V)"), ID_FILE_PRINT_PREVIEW, {}},
           {N_("打印设置(&R)..."), ID_FILE_PRINT_SETUP, {}},
           Sep(),
           {N_("发送到(&S)"), 0, {
                {N_("邮寄当前网页(&P)..."), ID_FILE_MAIL_PAGE, {}},
                {N_("邮寄网页链接(&L)..."), ID_FILE_MAIL_LINK, {}},
            }},
           Sep(),
           {N_("属性(&P)"), ID_FILE_PROPERTIES, {}},
           {N_("退出(&X)"), ID_APP_EXIT, {}},
       }},
      {N_("编辑(&E)"), 0, {
           {N_("剪切(&T)      \tCtrl+X"), ID_EDIT_CUT, {}},
           {N_("复制(&C)\tCtrl+C"), ID_EDIT_COPY, {}},
           {N_("粘贴(&P)\tCtrl+V"), ID_EDIT_PASTE, {}},
           Sep(),
           {N_("全选&S)...\tCtrl+A"), ID_EDIT_SELECT_ALL, {}},
           Sep(),
           {N_("查找当前页面(&F)...\tCtrl+F"), ID_EDIT_FIND, {}},
       }},
      {N_("查看(&V)"), 0, {
           {N_("分组栏(&G)\tF4"), ID_VIEW_GROUP_PANE, {}},
           {N_("工具栏(&T)"), ID_VIEW_TOOLBAR, {}, true},
           {N_("状态栏(&S)"), ID_VIEW_STATUS_BAR, {}, true},
           // Not in the original menu; offered so the address bar can be
           // hidden and shown again.
           {N_("地址栏(&A)"), ID_VIEW_ADDRESS_BAR, {}, true},
           {N_("全屏显示(&U)\tF11"), ID_VIEW_FULL_SCREEN, {}, true},
           Sep(),
           {N_("缩放(&Z)"), 0, {
                {N_("放大(&I)\tCtrl++"), ID_VIEW_ZOOM_IN, {}},
                {N_("缩小(&O)\tCtrl+-"), ID_VIEW_ZOOM_OUT, {}},
                {N_("实际大小(&A)\tCtrl+0"), ID_VIEW_ZOOM_RESET, {}},
            }},
           Sep(),
           {N_("停止(&S)\tEsc"), ID_VIEW_STOP, {}},
           {N_("刷新(&R)\tF5"), ID_VIEW_REFRESH, {}},
           Sep(),
           {N_("全部停止(&S)\tShift+Esc"), ID_VIEW_STOP_ALL, {}},
           {N_("全部刷新(&R)\tShift+F5"), ID_VIEW_REFRESH_ALL, {}},
           Sep(),
           {N_("查看源文件(&V)"), ID_VIEW_SOURCE, {}},
       }},
      {N_("转到(&G)"), 0, {
           {N_("后退(&B)"), ID_GO_BACK, {}},
           {N_("前进(&F)"), ID_GO_FORWARD, {}},
           Sep(),
           {N_("主页(&H)"), ID_GO_HOME, {}},
           {N_("搜索(&S)"), ID_GO_SEARCH, {}},
           Sep(),
           {N_("浏览下一窗口(&N)"), ID_GO_NEXT_TAB, {}},
           {N_("浏览上一窗口(&R)"), ID_GO_PREVIOUS_TAB, {}},
           Sep(),
           {N_("历史记录(&H)"), ID_GO_HISTORY, {}},
       }},
      {N_("收藏(&F)"), 0, {
           {N_("添加到收藏夹(&A)"), ID_FAVORITES_ADD, {}},
           {N_("整理收藏夹(&O)"), ID_FAVORITES_ORGANIZE, {}},
       }},
      {N_("分组(&T)"), 0, {
           {N_("添加到分组栏(&A)"), ID_GROUP_ADD_CURRENT, {}},
           {N_("另存为分组栏(&S)"), ID_GROUP_SAVE_TABS, {}},
           {N_("整理分组栏 (&O)"), ID_GROUP_ORGANIZE, {}},
           {N_("查找分组项目(&F)"), ID_GROUP_FIND, {}},
           {N_("最近删除(&R)..."), ID_GROUP_RECENTLY_DELETED, {}},
       }},
      {N_("工具(&T)"), 0, {
           {N_("翻译当前网页"), 0, {
                {N_("英文翻译法文"), 2857, {}},
                {N_("英文翻译德文"), 2858, {}},
                {N_("英文翻译意大利文"), 2859, {}},
                {N_("英文翻译阿拉伯文"), 2860, {}},
                {N_("英文翻译西班牙文"), 2861, {}},
                {N_("法文翻译英文"), 2862, {}},
                {N_("德文翻译英文"), 2863, {}},
                {N_("意大利文翻译英文"), 2864, {}},
                {N_("西班牙文翻译英文"), 2865, {}},
                {N_("阿拉伯文翻译英文"), 2866, {}},
                {N_("德文翻译法文"), 2867, {}},
                {N_("法文翻译德文"), 2868, {}},
                {N_("俄文翻译英文"), 2869, {}},
                {N_("英文翻译日文"), 2870, {}},
                {N_("英文翻译朝鲜文"), 2871, {}},
                {N_("英文翻译中文"), 2872, {}},
                {N_("日文翻译英文"), 2873, {}},
                {N_("朝鲜文翻译英文"), 2874, {}},
                {N_("中文翻译英文"), 2875, {}},
            }},
           Sep(),
           {N_("载入分组数据"), ID_GROUP_IMPORT, {}},
           {N_("载入书签文件"), ID_GROUP_IMPORT_BOOKMARKS, {}},
           {N_("全部分组输出为书签文件"), ID_GROUP_EXPORT_ALL_BOOKMARKS, {}},
           {N_("从其他浏览器导入"), ID_TOOLS_IMPORT_BROWSERS, {}},
           {N_("下载(&D)\tShift+Ctrl+Y"), ID_TOOLS_DOWNLOADS, {}},
           {N_("Internet 选项(&I)"), ID_TOOLS_INTERNET_OPTIONS, {}},
           {N_("&Vextramo 选项"), ID_TOOLS_OPTIONS, {}},
       }},
      {N_("帮助(&H)"), 0, {
           {N_("Vextramo 联机帮助"), ID_HELP_ONLINE, {}},
           {N_("Vextramo 官方网站"), ID_HELP_SITE, {}},
           {N_("常见问题FAQ(&F)"), ID_HELP_FAQ, {}},
           {N_("产品更新(&P)"), ID_HELP_UPDATES, {}},
           Sep(),
           {N_("建议和注释(&C)"), ID_HELP_SUGGESTIONS, {}},
           {N_("问题回报(&R)"), ID_HELP_REPORT, {}},
           Sep(),
           {N_("&Quorvin 其他产品(&G)"), ID_HELP_PRODUCTS, {}},
           {N_("扩展业务(&D)"), 0, {
                {"ASP/CF/PHP", ID_HELP_ASP, {}},
                Sep(),
                {"&DELPHI", ID_HELP_DELPHI, {}},
                {"&VB/VC++", ID_HELP_VB, {}},
            }},
           {N_("与我们联系广告业务(&A)"), ID_HELP_ADVERTISING, {}},
           Sep(),
           {N_("关于 Vextramo (&A)"), ID_APP_ABOUT, {}},
       }},
  };
  // The reference stays good until static objects are destroyed at exit, so callers may keep
  // pointers to items instead of copying the tree.
  return menu;
}

// Two kinds of id are mixed here. Entries with ID_TAB_ ids are separate commands from those of the
// main menu, so a handler can tell a refresh chosen here (ID_TAB_REFRESH) from the ordinary one
// (ID_VIEW_REFRESH). Entries that act on all tabs, and the open entry, reuse the main menu's ids
// and so share its handling. A new ID_TAB_ entry may also need a case in KeysShownFor and one in
// MenuImageIcon.
const std::vector<MenuItem>& TabMenu() {
  static const std::vector<MenuItem> menu = {
      {N_("添加到(&A)"), 0, {
           {N_("添加到收藏夹(&A)"), ID_TAB_ADD_FAVORITE, {}},
       }},
      Sep(),
      {N_("全部刷新(&R)\tShift+F5"), ID_VIEW_REFRESH_ALL, {}},
      {N_("刷新(&R)\tF5"), ID_TAB_REFRESH, {}},
      Sep(),
      {N_("全部停止(&S)\tShift+Esc"), ID_VIEW_STOP_ALL, {}},
      {N_("停止(&S)\tEsc"), ID_TAB_STOP, {}},
      Sep(),
      {N_("查看源文件(&V)"), ID_TAB_VIEW_SOURCE, {}},
      Sep(),
      {N_("打开(&O)"), ID_FILE_OPEN_ADDRESS, {}},
      Sep(),
      {N_("全部关闭(&C)"), 0, {
           {N_("全部关闭(&C)\t Shift+Ctrl+W"), ID_FILE_CLOSE_ALL, {}},
           {N_("关闭除了当前以外的所有窗口(&A)"), ID_TAB_CLOSE_OTHERS, {}},
       }},
      {N_("关闭(&C)"), ID_TAB_CLOSE, {}},
  };
  return menu;
}

// The two top entries are only holders with id 0, and their titles are plain strings without N_,
// unlike the entries below them. ID_GROUP_EXPORT is also a tool bar button, so a change to that
// command affects both places.
const std::vector<MenuItem>& GroupTreeMenu() {
  static const std::vector<MenuItem> menu = {
      {"Functions", 0, {
           {N_("整理(&O)... "), ID_GROUP_TREE_ORGANIZE, {}},
           Sep(),
           {N_("删除(&D)... "), ID_GROUP_TREE_DELETE, {}},
           Sep(),
           {N_("重命名(&R)..."), ID_GROUP_TREE_RENAME, {}},
           Sep(),
           {N_("输出(&E)..."), ID_GROUP_EXPORT, {}},
           {N_("输出为书签文件(&B)..."), ID_GROUP_EXPORT_BOOKMARKS, {}},
           Sep(),
           {N_("删除重复项目(&U)"), ID_GROUP_TREE_REMOVE_DUPLICATES, {}},
       }},
      {"Add Group", 0, {
           {N_("载入(&I)..."), ID_GROUP_TREE_IMPORT, {}},
           {N_("载入书签文件(&B)..."), ID_GROUP_TREE_IMPORT_BOOKMARKS, {}},
       }},
  };
  return menu;
}

// Each row is a key, its modifiers, the command and two optional flags. The first flag is set on
// the editing keys and on plain Escape. The second is set on some rows of commands that have
// several keys, such as Ctrl+F4 beside Ctrl+W. No pair of key and modifiers occurs twice; keep it
// so, or one key would name two commands.
const std::vector<Accelerator>& MainAccelerators() {
  // These are constexpr so that the lambda below can use them without capturing anything. Alt is
  // GDK's MOD1 mask.
  constexpr unsigned kCtrl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK;
  // The lambda is called on the spot: it lets the digit rows be added in a loop before the
  // finished table becomes const.
  static const std::vector<Accelerator> table = [] {
    // Letters are written as lower case key values even where Shift is part of the row. GDK
    // reports a capital H for Ctrl+Shift+H, so a match against a raw key event has to fold the
    // case first. Ctrl+N, Ctrl+O and Ctrl+S carry ids that appear in none of the menus above
    // (Ctrl+O is ID_FILE_OPEN, the menu entry is ID_FILE_OPEN_ADDRESS), so handling the menu
    // commands alone does not cover them. The flags go by position, hence the explicit false
    // before a lone second flag.
    std::vector<Accelerator> t = {
        {GDK_KEY_h, kCtrl, ID_GO_HOME},
        {GDK_KEY_n, kCtrl, ID_GO_NEW_WINDOW_KEY},
        {GDK_KEY_o, kCtrl, ID_FILE_OPEN},
        {GDK_KEY_p, kCtrl, ID_FILE_PRINT},
        {GDK_KEY_s, kCtrl, ID_FILE_SAVE},
        {GDK_KEY_BackSpace, kAlt, ID_EDIT_UNDO, true},
        {GDK_KEY_Delete, kShift, ID_EDIT_CUT, true},
        {GDK_KEY_F2, 0, ID_GO_PREVIOUS_TAB},
        {GDK_KEY_F3, 0, ID_GO_NEXT_TAB},
        {GDK_KEY_F6, 0, ID_NEXT_PANE},
        {GDK_KEY_F6, kShift, ID_PREV_PANE},
        {GDK_KEY_Insert, kCtrl, ID_EDIT_COPY, true},
        {GDK_KEY_Insert, kShift, ID_EDIT_PASTE, true},
        {GDK_KEY_x, kCtrl, ID_EDIT_CUT, true},
        {GDK_KEY_z, kCtrl, ID_EDIT_UNDO, true},
        // Ctrl+H is the home page's; the history window takes Shift with it.
        {GDK_KEY_h, kCtrl | kShift, ID_GO_HISTORY},
        {GDK_KEY_t, kCtrl | kShift, ID_FILE_REOPEN_TAB},
        {GDK_KEY_f, kCtrl | kShift, ID_GROUP_FIND},
        // The downloads window, as in other browsers.
        {GDK_KEY_y, kCtrl | kShift, ID_TOOLS_DOWNLOADS},
        // F4 has always shown and worked beside the group pane item.
        {GDK_KEY_F4, 0, ID_VIEW_GROUP_PANE},
        // The keys the menus name.
        {GDK_KEY_c, kCtrl, ID_EDIT_COPY, true},
        {GDK_KEY_v, kCtrl, ID_EDIT_PASTE, true},
        {GDK_KEY_a, kCtrl, ID_EDIT_SELECT_ALL, true},
        {GDK_KEY_f, kCtrl, ID_EDIT_FIND},
        {GDK_KEY_Escape, 0, ID_VIEW_STOP, true},
        {GDK_KEY_r, kCtrl, ID_VIEW_REFRESH},
        {GDK_KEY_F5, 0, ID_VIEW_REFRESH},
        {GDK_KEY_Escape, kShift, ID_VIEW_STOP_ALL},
        {GDK_KEY_F5, kShift, ID_VIEW_REFRESH_ALL},
        {GDK_KEY_w, kCtrl | kShift, ID_FILE_CLOSE_ALL},
        // The keys of every browser.
        {GDK_KEY_F4, kCtrl, ID_FILE_CLOSE_TAB, false, true},
        {GDK_KEY_w, kCtrl, ID_FILE_CLOSE_TAB},
        {GDK_KEY_t, kCtrl, ID_FILE_NEW_BUTTON},
        {GDK_KEY_d, kAlt, ID_GO_FOCUS_ADDRESS, false, true},
        {GDK_KEY_l, kCtrl, ID_GO_FOCUS_ADDRESS},
        {GDK_KEY_Page_Down, kCtrl, ID_GO_NEXT_TAB, false, true},
        {GDK_KEY_Tab, kCtrl, ID_GO_NEXT_TAB},
        {GDK_KEY_Page_Up, kCtrl, ID_GO_PREVIOUS_TAB, false, true},
        {GDK_KEY_Tab, kCtrl | kShift, ID_GO_PREVIOUS_TAB},
        {GDK_KEY_Left, kAlt, ID_GO_BACK},
        {GDK_KEY_Right, kAlt, ID_GO_FORWARD},
        {GDK_KEY_F11, 0, ID_VIEW_FULL_SCREEN},
        {GDK_KEY_d, kCtrl, ID_FAVORITES_ADD},
        // Zoom: Ctrl and + (with or without Shift, or on the keypad), Ctrl
        // and =, Ctrl and -, Ctrl and 0.
        {GDK_KEY_equal, kCtrl, ID_VIEW_ZOOM_IN},
        {GDK_KEY_KP_Add, kCtrl, ID_VIEW_ZOOM_IN, false, true},
        {GDK_KEY_plus, kCtrl, ID_VIEW_ZOOM_IN},
        {GDK_KEY_KP_Subtract, kCtrl, ID_VIEW_ZOOM_OUT, false, true},
        {GDK_KEY_minus, kCtrl, ID_VIEW_ZOOM_OUT},
        {GDK_KEY_KP_0, kCtrl, ID_VIEW_ZOOM_RESET, false, true},
        {GDK_KEY_0, kCtrl, ID_VIEW_ZOOM_RESET},
    };
    // Alt+1 to Alt+8 pick a tab by position. GDK's digit key values are consecutive, so i = 0
    // gives Alt+1 with ID_GO_TAB_FIRST and i = 7 gives Alt+8 with ID_GO_TAB_FIRST + 7. The eight
    // ids from ID_GO_TAB_FIRST on must therefore stay consecutive and free of other commands.
    for (int i = 0; i < 8; ++i) t.push_back({GDK_KEY_1 + unsigned(i), kAlt, ID_GO_TAB_FIRST + i});
    // Alt+9 has a command of its own outside that range: it means the last tab, not the ninth.
    t.push_back({GDK_KEY_9, kAlt, ID_GO_LAST_TAB});
    return t;
  }();
  return table;
}

// Gives the id under which to look up a command's keys. The ID_TAB_ commands have no rows in
// MainAccelerators, so each one listed here borrows those of its main counterpart: ID_TAB_CLOSE
// becomes ID_FILE_CLOSE_TAB, which has Ctrl+F4 and Ctrl+W.
int KeysShownFor(int id) {
  switch (id) {
    case ID_TAB_REFRESH: return ID_VIEW_REFRESH;
    case ID_TAB_STOP: return ID_VIEW_STOP;
    case ID_TAB_CLOSE: return ID_FILE_CLOSE_TAB;
    case ID_TAB_ADD_FAVORITE: return ID_FAVORITES_ADD;
    // Other ids stand for themselves, whether or not they have a key. ID_TAB_VIEW_SOURCE and
    // ID_TAB_CLOSE_OTHERS end up here too, as their main menu counterparts have no rows in the key
    // table to borrow.
    default: return id;
  }
}

// The buttons from left to right, with 0 marking the gap between two groups, so 0 can never be a
// command's id. Each command here has a case in ToolBarIcon and a place in the first part of
// menu_images in FindToolBar; a new button should be added to all three.
const std::vector<int>& MainToolBar() {
  static const std::vector<int> bar = {
      ID_FILE_NEW_BUTTON, 0,
      ID_GO_BACK, ID_GO_FORWARD, 0,
      ID_VIEW_REFRESH, ID_VIEW_STOP, 0,
      ID_VIEW_REFRESH_ALL, ID_VIEW_STOP_ALL, 0,
      ID_GO_PREVIOUS_TAB, ID_GO_NEXT_TAB, 0,
      ID_FILE_OPEN_ADDRESS, ID_FILE_SAVE_AS, 0,
      ID_FAVORITES_ADD, 0,
      ID_FILE_MAIL_PAGE, ID_FILE_MAIL_LINK, ID_VIEW_SOURCE, ID_FILE_PRINT, 0,
      ID_GO_HOME, ID_GO_SEARCH, 0,
      ID_TOOLS_INTERNET_OPTIONS, 0,
      ID_GROUP_SAVE_TABS, ID_GROUP_ORGANIZE, ID_TOOLS_OPTIONS, ID_GROUP_IMPORT,
      ID_GROUP_EXPORT, 0,
      ID_VIEW_GROUP_PANE,
  };
  return bar;
}

// One picture family throughout: the icon theme's symbolic icons, which
// the toolkit draws in the colour of the text around them (and sharp at any
// scale), in the tool bar, the bars and the menus alike.
// clang-format off
const char* ToolBarIcon(int id) {
  // The result is a string literal, which the caller must not free. Previous and next tab take the
  // go-first and go-last arrows because back and forward already use go-previous and go-next, and
  // the commands for all tabs likewise differ from plain refresh and stop.
  switch (id) {
    case ID_FILE_NEW_BUTTON: return "tab-new-symbolic";
    case ID_GO_BACK: return "go-previous-symbolic";
    case ID_GO_FORWARD: return "go-next-symbolic";
    case ID_VIEW_REFRESH: return "view-refresh-symbolic";
    case ID_VIEW_STOP: return "process-stop-symbolic";
    case ID_VIEW_REFRESH_ALL: return "emblem-synchronizing-symbolic";
    case ID_VIEW_STOP_ALL: return "media-playback-stop-symbolic";
    case ID_GO_PREVIOUS_TAB: return "go-first-symbolic";
    case ID_GO_NEXT_TAB: return "go-last-symbolic";
    case ID_FILE_OPEN_ADDRESS: return "document-open-symbolic";
    case ID_FILE_SAVE_AS: return "document-save-as-symbolic";
    case ID_FAVORITES_ADD: return "bookmark-new-symbolic";
    case ID_FILE_MAIL_PAGE: return "mail-send-symbolic";
    case ID_FILE_MAIL_LINK: return "mail-forward-symbolic";
    case ID_VIEW_SOURCE: return "text-x-generic-symbolic";
    case ID_FILE_PRINT: return "document-print-symbolic";
    case ID_GO_HOME: return "go-home-symbolic";
    case ID_GO_SEARCH: return "system-search-symbolic";
    case ID_TOOLS_INTERNET_OPTIONS: return "preferences-system-network-symbolic";
    case ID_GROUP_SAVE_TABS: return "folder-new-symbolic";
    case ID_GROUP_ORGANIZE: return "folder-open-symbolic";
    case ID_TOOLS_OPTIONS: return "preferences-system-symbolic";
    case ID_GROUP_IMPORT: return "folder-download-symbolic";
    case ID_GROUP_EXPORT: return "document-send-symbolic";
    case ID_VIEW_GROUP_PANE: return "sidebar-show-symbolic";
    // Null covers both the 0 between groups and commands that are not on the tool bar.
    // MenuImageIcon relies on it to know when to go on to its own list.
    default: return nullptr;
  }
}
// clang-format on

const ToolBarResource* FindToolBar(int id) {
  // Tool bar 165 is never shown: it gives the menus their pictures. The
  // tool bar's own commands come first, then the menus' other commands.
  static const ToolBarResource menu_images = {16, 16, {
      ID_FILE_NEW_BUTTON, ID_GO_BACK, ID_GO_FORWARD, ID_VIEW_REFRESH, ID_VIEW_STOP,
      ID_VIEW_REFRESH_ALL, ID_VIEW_STOP_ALL, ID_GO_PREVIOUS_TAB, ID_GO_NEXT_TAB,
      ID_FILE_OPEN_ADDRESS, ID_FILE_SAVE_AS, ID_FAVORITES_ADD, ID_FILE_MAIL_PAGE, ID_FILE_MAIL_LINK,
      ID_VIEW_SOURCE, ID_FILE_PRINT, ID_GO_HOME, ID_GO_SEARCH, ID_TOOLS_INTERNET_OPTIONS,
      ID_GROUP_SAVE_TABS, ID_GROUP_ORGANIZE, ID_TOOLS_OPTIONS, ID_GROUP_IMPORT,
      ID_GROUP_EXPORT, ID_VIEW_GROUP_PANE, 0,
      ID_FILE_NEW_BLANK, ID_FILE_NEW_HOME, ID_FILE_NEW_CURRENT, ID_FILE_CLOSE_TAB,
      ID_FILE_CLOSE_ALL, ID_FILE_CLOSE_OTHERS, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,
      ID_FILE_PROPERTIES, ID_APP_EXIT, 0,
      ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_EDIT_FIND, 0,
      ID_FAVORITES_ORGANIZE, ID_GROUP_ADD_CURRENT, ID_APP_ABOUT, 0,
      ID_TAB_ADD_FAVORITE, ID_TAB_REFRESH, ID_TAB_STOP, ID_TAB_VIEW_SOURCE, ID_TAB_CLOSE,
      ID_TAB_CLOSE_OTHERS, 0,
      ID_HELP_ONLINE, ID_HELP_SITE, ID_HELP_FAQ, ID_HELP_UPDATES, ID_HELP_SUGGESTIONS,
      ID_HELP_REPORT,
  }};
  // IDR_MENU_IMAGES is the one id with a resource; any other gives null, which callers have to
  // check. The pointer is to a static object, so it is not theirs to delete. Every id in the list
  // other than 0 gets an icon from MenuImageIcon, and the two need to be kept in step.
  return id == IDR_MENU_IMAGES ? &menu_images : nullptr;
}

// clang-format off
const char* MenuImageIcon(int id) {
  // The tool bar's choice wins, so a case below for an id that ToolBarIcon already knows would
  // never be reached. To change the picture of such a command, change it there.
  if (const char* icon = ToolBarIcon(id)) return icon;
  switch (id) {
    case ID_FILE_NEW_BLANK: return "document-new-symbolic";
    case ID_FILE_NEW_HOME: return "go-home-symbolic";
    case ID_FILE_NEW_CURRENT: return "window-new-symbolic";
    case ID_FILE_CLOSE_TAB: return "window-close-symbolic";
    case ID_FILE_CLOSE_ALL: return "edit-clear-all-symbolic";
    case ID_FILE_CLOSE_OTHERS: return "list-remove-all-symbolic";
    case ID_FILE_PRINT_PREVIEW: return "document-print-preview-symbolic";
    case ID_FILE_PRINT_SETUP: return "document-page-setup-symbolic";
    case ID_FILE_PROPERTIES: return "document-properties-symbolic";
    case ID_APP_EXIT: return "application-exit-symbolic";
    case ID_EDIT_CUT: return "edit-cut-symbolic";
    case ID_EDIT_COPY: return "edit-copy-symbolic";
    case ID_EDIT_PASTE: return "edit-paste-symbolic";
    case ID_EDIT_SELECT_ALL: return "edit-select-all-symbolic";
    case ID_EDIT_FIND: return "edit-find-symbolic";
    case ID_FAVORITES_ORGANIZE: return "user-bookmarks-symbolic";
    case ID_GROUP_ADD_CURRENT: return "list-add-symbolic";
    case ID_APP_ABOUT: return "help-about-symbolic";
    // ToolBarIcon does not know the ID_TAB_ ids, so the names of their main counterparts are
    // repeated here by hand. If the icon of ID_VIEW_REFRESH changes, for example, ID_TAB_REFRESH
    // has to be changed as well for the two menus to match.
    case ID_TAB_ADD_FAVORITE: return "bookmark-new-symbolic";
    case ID_TAB_REFRESH: return "view-refresh-symbolic";
    case ID_TAB_STOP: return "process-stop-symbolic";
    case ID_TAB_VIEW_SOURCE: return "text-x-generic-symbolic";
    case ID_TAB_CLOSE: return "window-close-symbolic";
    case ID_TAB_CLOSE_OTHERS: return "list-remove-all-symbolic";
    case ID_HELP_ONLINE: return "help-contents-symbolic";
    case ID_HELP_SITE: return "web-browser-symbolic";
    case ID_HELP_FAQ: return "dialog-question-symbolic";
    case ID_HELP_UPDATES: return "software-update-available-symbolic";
    case ID_HELP_SUGGESTIONS: return "mail-message-new-symbolic";
    case ID_HELP_REPORT: return "dialog-warning-symbolic";
    // Null means the entry has no picture, as with ID_GROUP_FIND or a separator's 0.
    default: return nullptr;
  }
}
// clang-format on

}  // namespace res
