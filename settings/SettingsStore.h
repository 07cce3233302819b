// The user's options. Each option has a key of its own below
// "SOFTWARE\VEXTRAMO" of HKEY_LOCAL_MACHINE, and the option is the NAME of the
// one value that key holds (a token "0", "1" or "2"); the data repeats the
// name, except in "GENERAL\LIMIT", whose data is the tab title width.
// Options are read when they are needed and never cached.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace settings {

// Option keys, below "SOFTWARE\VEXTRAMO\".
namespace key {
constexpr const char* kVisible = "CHECK OPTIONS\\GENERAL\\VISIBLE";
constexpr const char* kClose = "CHECK OPTIONS\\GENERAL\\CLOSE";
constexpr const char* kLimit = "CHECK OPTIONS\\GENERAL\\LIMIT";
constexpr const char* kVersion = "CHECK OPTIONS\\GENERAL\\VERSION";
// "1" (or nothing stored): tabs opened in the background load when first
// shown; "0": every tab loads at once.
constexpr const char* kLoadWhenShown = "CHECK OPTIONS\\GENERAL\\LOAD WHEN SHOWN";
// "1": when memory runs short, tabs not shown for a long time are unloaded
// again; "0" (or nothing stored): they stay loaded.
constexpr const char* kUnloadHidden = "CHECK OPTIONS\\GENERAL\\UNLOAD HIDDEN";
constexpr const char* kBrowserTabs = "CHECK OPTIONS\\BROWSER TABS";
// "0" the product's site, "1" the home page, "2" a blank page, "3" the tabs
// open when the program last ended.
constexpr const char* kStartup = "CHECK OPTIONS\\STARTUP";
constexpr const char* kShowButton = "CHECK OPTIONS\\ADDRESS BAR\\SHOW BUTTON";
constexpr const char* kOpenUrl = "CHECK OPTIONS\\ADDRESS BAR\\OPEN URL";
constexpr const char* kConfirmCloseAll = "CHECK OPTIONS\\CONFIRMATIONS\\CLOSE ALL";
constexpr const char* kConfirmShutdown = "CHECK OPTIONS\\CONFIRMATIONS\\SHUTDOWN";
constexpr const char* kViewAddressBar = "VIEW\\ADDRESS BAR";
}  // namespace key

// The root of the program's keys.
constexpr const char* kRoot = "SOFTWARE\\VEXTRAMO";
// What a reader accepts: names of up to 198 characters, data of up to 498 bytes.
constexpr size_t kMaxName = 198;
constexpr size_t kMaxData = 498;

struct Option {
  std::string name;  // the token, or "" when absent
  std::string data;
};

// The token of an option key, "" when the key holds no value or cannot be
// opened. Opening creates the key when it is missing.
std::string ReadOption(const std::string& option_key);
// The token and its data.
Option ReadOptionData(const std::string& option_key);
// Deletes the values named in `old_names`, then sets `name` with `data`, as
// one change. Answers the store's first failure (kSuccess when written);
// after a failure the key holds what it held.
long WriteOption(const std::string& option_key, const std::vector<std::string>& old_names,
                 const std::string& name, const std::string& data);
// The tokens each option's writer deletes before it writes.
std::vector<std::string> OldNames(const std::string& option_key);
// The names of every value the option key holds, in order; empty when it
// holds none or cannot be opened.
std::vector<std::string> OptionValueNames(const std::string& option_key);
// Creates the option keys, empty, in their four chains.
void CreateOptionKeys();
// Writes what a new installation starts with. Called only when the store
// file is created, so it never overwrites a stored value.
void SeedDefaults(platform::Registry& registry);

// The tab title width: "GENERAL\LIMIT" named "1" gives its data's leading
// digits, anything else 30.
int TabTitleWidth();
// Whether tabs opened in the background wait until first shown: true
// unless "GENERAL\LOAD WHEN SHOWN" holds "0".
bool LoadTabsWhenShown();
// Whether memory pressure unloads long-hidden tabs: only when
// "GENERAL\UNLOAD HIDDEN" holds "1".
bool UnloadHiddenTabs();
// Command 2936: flips "VIEW\ADDRESS BAR" between "0" and "1"; writes
// nothing when it holds neither. Returns the token now stored.
std::string ToggleAddressBarOption();

}  // namespace settings
