// The other browsers' profiles on this machine and what an import can take
// from them: Firefox (profiles.ini, each profile's places.sqlite and its
// session store), Chromium and Chrome (each profile folder's "Bookmarks")
// and GNOME Web ("bookmarks.gvdb"), in their usual folders and in their
// Flatpak and Snap folders.
//
// Chromium's session files ("Current Session", "Sessions/") are not read:
// they are a log of the browser's internal commands whose kinds and fields
// change between versions without notice, so no reading of them can be
// relied on.
#pragma once

#include <string>
#include <vector>

#include "interop/BookmarkGroup.h"

namespace interop {

enum class Browser { kFirefox, kChromium, kChrome, kGnomeWeb };

// Where to look: the home folder and the XDG config and data folders.
struct ProfileRoots {
  std::string home;
  std::string config_home;
  std::string data_home;
  // From HOME, XDG_CONFIG_HOME and XDG_DATA_HOME, with the XDG defaults.
  static ProfileRoots FromEnvironment();
  // The XDG defaults below `home`.
  static ProfileRoots ForHome(const std::string& home);
};

struct BrowserProfile {
  Browser browser = Browser::kFirefox;
  std::string browser_name;    // "Firefox", "Chromium (Flatpak)", ...
  std::string name;            // the profile's name as its browser shows it
  std::string folder;          // the profile folder
  std::string bookmarks_file;  // places.sqlite, Bookmarks or bookmarks.gvdb
  std::string session_file;    // a Firefox session store; empty when there is none
  // What a list shows: "Firefox — default-release".
  std::string Label() const;
};

// Every profile that has a bookmarks file, Firefox's first, then Chromium's,
// Chrome's and GNOME Web's; each browser's profiles in the browser's order.
std::vector<BrowserProfile> FindBrowserProfiles(const ProfileRoots& roots);

// A profile's bookmark folders as groups (see the readers for each browser).
BookmarkRead ReadProfileBookmarks(const BrowserProfile& profile);

// A profile's open tabs, one group per window; an error for a profile
// without a session that can be read.
BookmarkRead ReadProfileSession(const BrowserProfile& profile);

}  // namespace interop
