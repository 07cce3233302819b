// The web control's own settings, kept in the HKEY_CURRENT_USER hive of the
// store under "SOFTWARE\VEXTRAMO\WEB CONTROL": the home page, the search page
// and whether page scripts may open windows by themselves. Read at each use,
// so a change made by the Internet options dialog applies at once.
#pragma once

#include <string>

namespace platform {

class WebControlSettings {
 public:
  static constexpr const char* kKey = "SOFTWARE\\VEXTRAMO\\WEB CONTROL";
  static constexpr const char* kStartPageValue = "Start Page";
  static constexpr const char* kSearchPageValue = "Search Page";
  static constexpr const char* kScriptWindowsValue = "Script Windows";

  static constexpr const char* kDefaultStartPage = "about:blank";
  static constexpr const char* kDefaultSearchPage = "https://duckduckgo.com/";

  // Each falls back to its default when the store, the key or the value is
  // missing, or the value is empty.
  static std::string StartPage();
  static std::string SearchPage();
  // "1" (the default) lets scripts call window.open without a click; "0"
  // allows it only in answer to the user.
  static bool ScriptWindows();

  // Writes all three in one transaction; false when the store refused.
  static bool Save(const std::string& start_page, const std::string& search_page,
                   bool script_windows);
};

}  // namespace platform
