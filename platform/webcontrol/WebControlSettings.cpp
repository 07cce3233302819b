/*
 * Reads and writes the settings straight from the store, opening the key on each call and caching
 * nothing. The getters do not create keys; AllowPopups and Save do. Allowed sites lie under a key
 * of their own, one value to a site, so Save leaves them as they are.
 */
#include "platform/webcontrol/WebControlSettings.h"

#include "platform/Registry.h"

namespace platform {
namespace {

// An empty value counts as missing: saving "" as the start page makes StartPage return
// "about:blank" again.
std::string Read(const char* name, const std::string& fallback) {
  if (!HasStore()) return fallback;
  Registry& store = Store();
  Key key;
  if (store.OpenKey(Hive::CurrentUser, WebControlSettings::kKey, &key) != reg::kSuccess) {
    return fallback;
  }
  std::string data;
  if (store.QueryValue(key, name, &data) != reg::kSuccess || data.empty()) return fallback;
  return data;
}

}  // namespace

std::string WebControlSettings::StartPage() { return Read(kStartPageValue, kDefaultStartPage); }

std::string WebControlSettings::SearchPage() { return Read(kSearchPageValue, kDefaultSearchPage); }

// Anything but exactly "1" reads as off.
bool WebControlSettings::ScriptWindows() { return Read(kScriptWindowsValue, "0") == "1"; }

bool WebControlSettings::PopupsAllowed(const std::string& site) {
  // PermissionSiteOf gives "" for text that is no address, so such a page is never allowed and
  // AllowPopups refuses to record it.
  if (site.empty() || !HasStore()) return false;
  Registry& store = Store();
  Key key;
  if (store.OpenKey(Hive::CurrentUser, kPopupSitesKey, &key) != reg::kSuccess) return false;
  std::string data;
  return store.QueryValue(key, site, &data) == reg::kSuccess && data == "1";
}

bool WebControlSettings::AllowPopups(const std::string& site) {
  if (site.empty() || !HasStore()) return false;
  Registry& store = Store();
  Key key;
  if (store.CreateKey(Hive::CurrentUser, kPopupSitesKey, &key) != reg::kSuccess) return false;
  return store.SetValue(key, site, "1") == reg::kSuccess;
}

bool WebControlSettings::Save(const std::string& start_page, const std::string& search_page,
                              bool script_windows) {
  if (!HasStore()) return false;
  Registry& store = Store();
  // Only the last line commits, so a write that fails part way returns with the transaction
  // uncommitted.
  Registry::Transaction tx(store);
  if (!tx.ok()) return false;
  Key key;
  if (store.CreateKey(Hive::CurrentUser, kKey, &key) != reg::kSuccess) return false;
  if (store.SetValue(key, kStartPageValue, start_page) != reg::kSuccess) return false;
  if (store.SetValue(key, kSearchPageValue, search_page) != reg::kSuccess) return false;
  if (store.SetValue(key, kScriptWindowsValue, script_windows ? "1" : "0") != reg::kSuccess) {
    return false;
  }
  return tx.Commit() == reg::kSuccess;
}

}  // namespace platform
