/*
 * Turns a set of root folders into a list of browser profiles, and a chosen profile into bookmark
 * or session groups. FindBrowserProfiles expands the roots into candidate Locations, one per
 * browser and kind of installation, and hands each to the Add function for that browser, which
 * appends only profiles whose bookmarks file exists. The two Read functions take such a profile
 * later, use the paths stored in it and pick the decoder from its browser. Nothing is cached
 * between the steps, so a file may have gone by the time it is read; that comes back as an error
 * in the BookmarkRead.
 */
#include "interop/BrowserProfiles.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "interop/ChromiumBookmarks.h"
#include "interop/FirefoxPlaces.h"
#include "interop/FirefoxSession.h"
#include "interop/JsonReader.h"
#include "interop/ProfileFile.h"
#include "interop/WebBookmarks.h"
#include "platform/I18n.h"

namespace interop {
namespace {

// Small files that only list profiles.
constexpr size_t kMaxListBytes = 16u << 20;

// One folder to search, with the browser name that every profile found there will carry.
struct Location {
  Browser browser;
  std::string browser_name;
  std::string folder;
};

// Only an absolute path counts: an unset, empty or relative value comes back as an empty string,
// which FromEnvironment takes as not set.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value == '/' ? value : "";
}

std::string Join(const std::string& a, const std::string& b) { return a + "/" + b; }

// These hang from the home folder alone, so XDG_CONFIG_HOME has no effect on where Firefox is
// looked for.
std::vector<Location> FirefoxLocations(const ProfileRoots& r) {
  return {
      {Browser::kFirefox, "Firefox", Join(r.home, ".mozilla/firefox")},
      {Browser::kFirefox, "Firefox (Flatpak)",
       Join(r.home, ".var/app/org.mozilla.firefox/.mozilla/firefox")},
      {Browser::kFirefox, "Firefox (Snap)", Join(r.home, "snap/firefox/common/.mozilla/firefox")}};
}

// Only the plain installations follow config_home; the Flatpak and Snap ones keep their own
// folders below the home folder. The order here is the order of the final list.
std::vector<Location> ChromiumLocations(const ProfileRoots& r) {
  return {{Browser::kChromium, "Chromium", Join(r.config_home, "chromium")},
          {Browser::kChromium, "Chromium (Flatpak)",
           Join(r.home, ".var/app/org.chromium.Chromium/config/chromium")},
          {Browser::kChromium, "Chromium (Snap)", Join(r.home, "snap/chromium/common/chromium")},
          {Browser::kChrome, "Google Chrome", Join(r.config_home, "google-chrome")},
          {Browser::kChrome, "Google Chrome (Flatpak)",
           Join(r.home, ".var/app/com.google.Chrome/config/google-chrome")}};
}

std::vector<Location> WebLocations(const ProfileRoots& r) {
  return {{Browser::kGnomeWeb, "GNOME Web", Join(r.data_home, "epiphany")},
          {Browser::kGnomeWeb, "GNOME Web (Flatpak)",
           Join(r.home, ".var/app/org.gnome.Epiphany/data/epiphany")}};
}

// The newer of two files that exist; empty when neither does.
std::string Newer(const std::string& a, const std::string& b) {
  // Each struct is filled only when its stat succeeds, so the times are compared only after both
  // flags are known to be true.
  struct stat sa, sb;
  bool has_a = stat(a.c_str(), &sa) == 0 && S_ISREG(sa.st_mode);
  bool has_b = stat(b.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
  if (has_a && has_b) {
    // Whole seconds decide first and nanoseconds only within the same second: 100 s + 5 ns against
    // 100 s + 9 ns picks b. An exact tie goes to a, which for Firefox is the recovery file.
    bool a_newer = sa.st_mtim.tv_sec != sb.st_mtim.tv_sec
                       ? sa.st_mtim.tv_sec > sb.st_mtim.tv_sec
                       : sa.st_mtim.tv_nsec >= sb.st_mtim.tv_nsec;
    return a_newer ? a : b;
  }
  return has_a ? a : has_b ? b : "";
}

// Firefox lists its profiles in profiles.ini, one "[ProfileN]" group each.
void AddFirefoxProfiles(const Location& where, std::vector<BrowserProfile>& out) {
  std::string error;
  std::optional<std::string> ini =
      ReadProfileFile(Join(where.folder, "profiles.ini"), kMaxListBytes, &error);
  // No readable profiles.ini means this installation adds no profiles; the error text is dropped
  // because a browser that is not installed is the normal case.
  if (!ini) return;
  GKeyFile* file = g_key_file_new();
  if (g_key_file_load_from_data(file, ini->data(), ini->size(), G_KEY_FILE_NONE, nullptr)) {
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; *group; ++group) {
      // Other groups, such as "General", describe no profile. The check stands before the strings
      // are allocated, so the continue has nothing to free.
      if (!g_str_has_prefix(*group, "Profile")) continue;
      gchar* path = g_key_file_get_string(file, *group, "Path", nullptr);
      gchar* name = g_key_file_get_string(file, *group, "Name", nullptr);
      // A missing IsRelative counts as relative. With IsRelative=1, Path=abc.default becomes
      // "<where.folder>/abc.default"; with IsRelative=0, Path is used as it stands.
      bool relative = !g_key_file_has_key(file, *group, "IsRelative", nullptr) ||
                      g_key_file_get_integer(file, *group, "IsRelative", nullptr) != 0;
      // A missing key gives a null string: without a Path the group is passed over, without a Name
      // the Path serves as the name.
      if (path && *path) {
        BrowserProfile profile{where.browser, where.browser_name, name ? name : path, {}, {}, {}};
        profile.folder = relative ? Join(where.folder, path) : path;
        profile.bookmarks_file = Join(profile.folder, "places.sqlite");
        profile.session_file = Newer(Join(profile.folder, "sessionstore-backups/recovery.jsonlz4"),
                                     Join(profile.folder, "sessionstore.jsonlz4"));
        // A profile that is listed but has no places.sqlite is left out, even when it has a
        // session file.
        if (IsRegularFile(profile.bookmarks_file)) out.push_back(std::move(profile));
      }
      // Both strings belong to this loop and are freed on every pass that fetched them; g_free
      // accepts null.
      g_free(path);
      g_free(name);
    }
    g_strfreev(groups);
  }
  g_key_file_free(file);
}

// The names Chromium shows for its profile folders, from "Local State".
std::string ChromiumProfileName(JsonObject* info_cache, const std::string& folder) {
  // Falls back to the folder name, so a profile still has something to show when no name is found.
  std::string name = StringMember(ObjectMember(info_cache, folder.c_str()), "name");
  return name.empty() ? folder : name;
}

// "Default" first, then "Profile 1", "Profile 2", ... in number order.
bool ChromiumFolderBefore(const std::string& a, const std::string& b) {
  // When both or neither are "Default" the version comparison decides, so equal names are never
  // before each other, as std::sort requires. strverscmp puts "Profile 2" ahead of "Profile 10",
  // which a plain string comparison would not.
  if ((a == "Default") != (b == "Default")) return a == "Default";
  return strverscmp(a.c_str(), b.c_str()) < 0;
}

// The folders on disk decide what is listed; "Local State" adds only the names to show.
void AddChromiumProfiles(const Location& where, std::vector<BrowserProfile>& out) {
  GDir* dir = g_dir_open(where.folder.c_str(), 0, nullptr);
  if (!dir) return;
  std::vector<std::string> folders;
  while (const gchar* entry = g_dir_read_name(dir)) {
    if (IsRegularFile(Join(Join(where.folder, entry), "Bookmarks"))) folders.emplace_back(entry);
  }
  g_dir_close(dir);
  // The directory is read in no particular order, so the list is sorted to come out the same each
  // time.
  std::sort(folders.begin(), folders.end(), ChromiumFolderBefore);

  std::string error;
  std::optional<std::string> state =
      ReadProfileFile(Join(where.folder, "Local State"), kMaxListBytes, &error);
  JsonReader reader(state ? *state : std::string_view());
  JsonObject* info_cache = ObjectMember(ObjectMember(reader.RootObject(), "profile"), "info_cache");
  for (const std::string& folder : folders) {
    BrowserProfile profile{where.browser,
                           where.browser_name,
                           ChromiumProfileName(info_cache, folder),
                           Join(where.folder, folder),
                           {},
                           {}};
    profile.bookmarks_file = Join(profile.folder, "Bookmarks");
    out.push_back(std::move(profile));
  }
}

// The location is itself the single profile, so it gets a fixed name and needs no list file.
void AddWebProfile(const Location& where, std::vector<BrowserProfile>& out) {
  BrowserProfile profile{where.browser, where.browser_name, "GNOME Web", where.folder, {}, {}};
  profile.bookmarks_file = Join(where.folder, "bookmarks.gvdb");
  if (IsRegularFile(profile.bookmarks_file)) out.push_back(std::move(profile));
}

}  // namespace

ProfileRoots ProfileRoots::FromEnvironment() {
  std::string home = Env("HOME");
  if (home.empty()) home = g_get_home_dir();
  // The defaults go in first, and the XDG variables then replace only the folders they name.
  ProfileRoots roots = ForHome(home);
  if (std::string config = Env("XDG_CONFIG_HOME"); !config.empty()) roots.config_home = config;
  if (std::string data = Env("XDG_DATA_HOME"); !data.empty()) roots.data_home = data;
  return roots;
}

ProfileRoots ProfileRoots::ForHome(const std::string& home) {
  return {home, Join(home, ".config"), Join(home, ".local/share")};
}

std::string BrowserProfile::Label() const { return browser_name + " — " + name; }

std::vector<BrowserProfile> FindBrowserProfiles(const ProfileRoots& roots) {
  std::vector<BrowserProfile> profiles;
  // The order of these three loops is the order of the result.
  for (const Location& where : FirefoxLocations(roots)) AddFirefoxProfiles(where, profiles);
  for (const Location& where : ChromiumLocations(roots)) AddChromiumProfiles(where, profiles);
  for (const Location& where : WebLocations(roots)) AddWebProfile(where, profiles);
  return profiles;
}

BookmarkRead ReadProfileBookmarks(const BrowserProfile& profile) {
  // Firefox's reader gets the path rather than the bytes, because SQLite opens a database by file
  // name. The other formats are read into memory first.
  if (profile.browser == Browser::kFirefox) return ReadFirefoxPlaces(profile.bookmarks_file);
  std::string error;
  std::optional<std::string> bytes =
      ReadProfileFile(profile.bookmarks_file, kMaxProfileFileBytes, &error);
  if (!bytes) return {{}, error};
  if (profile.browser == Browser::kGnomeWeb) return DecodeWebBookmarks(*bytes);
  // Chromium and Chrome share one format, so both end up here.
  return DecodeChromiumBookmarks(*bytes);
}

BookmarkRead ReadProfileSession(const BrowserProfile& profile) {
  // session_file is filled only for Firefox profiles, and stays empty when neither session file
  // was there during the search.
  if (profile.browser != Browser::kFirefox || profile.session_file.empty()) {
    return {{}, platform::Compose(_("%1 没有可以读取的会话"), {profile.Label()})};
  }
  std::string error;
  std::optional<std::string> bytes =
      ReadProfileFile(profile.session_file, kMaxProfileFileBytes, &error);
  if (!bytes) return {{}, error};
  // The browser name goes along because the decoder builds the group names from it.
  return DecodeFirefoxSession(*bytes, profile.browser_name);
}

}  // namespace interop
