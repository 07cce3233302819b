#include "history/TypedAddresses.h"

#include <glib.h>

#include <algorithm>
#include <map>

#include "history/Completion.h"
#include "platform/Registry.h"

namespace history {
namespace {

// The number of a list value's name ("url7" or "URL7" gives 7), or 0.
int ListNumber(const std::string& name) {
  if (name.size() < 4 || g_ascii_strncasecmp(name.c_str(), "url", 3) != 0) return 0;
  // The first digit is 1 to 9, so "url0" and "url07" are not list values. Twelve characters leave
  // at most nine digits, so n stays within 999999999 and cannot overflow an int.
  if (name[3] < '1' || name[3] > '9' || name.size() > 12) return 0;
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!g_ascii_isdigit(name[i])) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The list's values by number, with their names as stored.
bool ReadList(platform::Registry& store, platform::Key key,
              std::map<int, std::pair<std::string, std::string>>* list) {
  for (uint32_t i = 0;; ++i) {
    std::string name, data;
    long e = store.EnumValue(key, i, &name, &data);
    if (e == platform::reg::kNoMoreItems) return true;
    // Fails rather than returning the part read so far, so that no caller takes a partial list for
    // the whole.
    if (e != platform::reg::kSuccess) return false;
    if (int n = ListNumber(name)) list->emplace(n, std::make_pair(name, data));
  }
}

// For the functions that change the list; it may create the key, so ReadTypedAddresses does not
// use it.
bool OpenKey(platform::Registry& store, platform::Key* key) {
  return store.CreateKey(platform::Hive::CurrentUser, kTypedAddressesKey, key) ==
         platform::reg::kSuccess;
}

}  // namespace

const char* const kTypedAddressesKey = "SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\TYPEDURLS";

std::vector<std::string> ReadTypedAddresses() {
  std::vector<std::string> out;
  if (!platform::HasStore()) return out;
  platform::Registry& store = platform::Store();
  platform::Registry::ReadTransaction view(store);
  platform::Key key;
  std::map<int, std::pair<std::string, std::string>> list;
  // Reading makes no key: a missing one is an empty list.
  if (store.OpenKey(platform::Hive::CurrentUser, kTypedAddressesKey, &key) !=
          platform::reg::kSuccess ||
      !ReadList(store, key, &list)) {
    return out;
  }
  // The map runs in ascending number, so "url1" comes first; a gap in the numbers leaves no empty
  // entry.
  for (auto& [n, value] : list) out.push_back(std::move(value.second));
  return out;
}

bool RecordTypedAddress(const std::string& address) {
  if (address.empty() || !platform::HasStore()) return false;
  platform::Registry& store = platform::Store();
  // Noted as the address opens: a store another process holds is not waited
  // for, and the address is not listed.
  platform::Registry::Transaction tx(store, platform::Registry::Wait::kNo);
  platform::Key key;
  std::map<int, std::pair<std::string, std::string>> list;
  if (!tx.ok() || !OpenKey(store, &key) || !ReadList(store, key, &list)) return false;
  std::vector<std::string> addresses{address};
  for (auto& [n, value] : list) {
    if (value.second != address && addresses.size() < kTypedListLength) {
      addresses.push_back(value.second);
    }
    if (store.DeleteValue(key, value.first) != platform::reg::kSuccess) return false;
  }
  // Written in order, so the store lists them as they are numbered.
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (store.SetValue(key, "url" + std::to_string(i + 1), addresses[i]) !=
        platform::reg::kSuccess) {
      return false;
    }
  }
  return tx.Commit() == platform::reg::kSuccess;
}

bool ClearTypedAddresses() {
  if (!platform::HasStore()) return false;
  platform::Registry& store = platform::Store();
  platform::Registry::Transaction tx(store);
  platform::Key key;
  std::map<int, std::pair<std::string, std::string>> list;
  if (!tx.ok() || !OpenKey(store, &key) || !ReadList(store, key, &list)) return false;
  // Only values that ReadList recognised are in the map, so the key's other values stay.
  for (auto& [n, value] : list) {
    if (store.DeleteValue(key, value.first) != platform::reg::kSuccess) return false;
  }
  return tx.Commit() == platform::reg::kSuccess;
}

}  // namespace history
