// The web control's own settings, kept in the HKEY_CURRENT_USER hive of the
// store under "SOFTWARE\VEXTRAMO\WEB CONTROL": the home page, the search page,
// whether page scripts may open windows by themselves everywhere, and the
// sites whose pages may (the values of its subkey "POPUP SITES", named by
// site). Read at each use, so a change made by the Internet options dialog
// or the popup bar applies at once.
#pragma once

#include <string>

namespace platform {

class WebControlSettings {
 public:
  static constexpr const char* kKey = "SOFTWARE\\VEXTRAMO\\WEB CONTROL";
  static constexpr const char* kStartPageValue = "Start Page";
  static constexpr const char* kSearchPageValue = "Search Page";
  static constexpr const char* kScriptWindowsValue = "Script Windows";
  static constexpr const char* kPopupSitesKey = "SOFTWARE\\VEXTRAMO\\WEB CONTROL\\POPUP SITES";

  static constexpr const char* kDefaultStartPage = "about:blank";
  static constexpr const char* kDefaultSearchPage = "https://duckduckgo.com/";

  // Each falls back to its default when the store, the key or the value is
  // missing, or the value is empty.
  static std::string StartPage();
  static std::string SearchPage();
  // "1" lets scripts of every site open windows without a click; "0" (the
  // default) lets them only in answer to the user, or on an allowed site.
  static bool ScriptWindows();
  // Whether pages of `site` (PermissionSiteOf) may open windows without a
  // click.
  static bool PopupsAllowed(const std::string& site);
  // Lets them from now on; false when the store refused.
  static bool AllowPopups(const std::string& site);

  // Writes all three in one transaction; false when the store refused.
  static bool Save(const std::string& start_page, const std::string& search_page,
                   bool script_windows);
};

}  // namespace platform
