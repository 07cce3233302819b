/*
 * Reads and writes the program's options, where the name of a key's value, rather than its data,
 * carries the setting. Reads take only the first value a key holds, so writes must clear the
 * earlier tokens before setting the new one. The public calls check that a store exists and then
 * work on the shared one, while seeding works on the registry it is handed. The typed readers at
 * the end turn a missing token into a default.
 */
#include "settings/SettingsStore.h"

#include <cstdlib>

namespace settings {
namespace {

using platform::Hive;
using platform::Key;
using platform::Registry;

// Option keys are relative: "VIEW\ADDRESS BAR" becomes "SOFTWARE\VEXTRAMO\VIEW\ADDRESS BAR".
platform::KeyPath PathOf(const std::string& option_key) {
  return platform::KeyPath::Parse(std::string(kRoot) + "\\" + option_key);
}

// An unopenable key and an empty one both give an empty name, so callers cannot tell them apart.
Option Read(Registry& reg, const std::string& option_key) {
  Option option;
  Key key;
  if (reg.CreateKey(Hive::LocalMachine, PathOf(option_key), &key) != platform::reg::kSuccess) {
    return option;
  }
  std::string name, data;
  // Only index 0 is looked at; a stale value enumerated ahead of the token would be taken for the
  // setting.
  if (reg.EnumValue(key, 0, &name, &data, kMaxName, kMaxData) == platform::reg::kSuccess) {
    option.name = std::move(name);
    option.data = std::move(data);
  }
  return option;
}

long Write(Registry& reg, const std::string& option_key, const std::vector<std::string>& old_names,
           const std::string& name, const std::string& data) {
  // One transaction: a failure or a crash halfway leaves the old token in
  // place instead of an empty key.
  Registry::Transaction tx(reg);
  if (!tx.ok()) return tx.status();
  Key key;
  if (long e = reg.CreateKey(Hive::LocalMachine, PathOf(option_key), &key)) return e;
  for (const auto& old : old_names) {
    long e = reg.DeleteValue(key, old);
    // Usually just one old token exists. With "2" stored for start-up, deleting "0", "1" and "3"
    // finds nothing, and that must not abort the write.
    if (e != platform::reg::kSuccess && e != platform::reg::kFileNotFound) return e;
  }
  if (long e = reg.SetValue(key, name, data)) return e;
  return tx.Commit();
}

}  // namespace

std::string ReadOption(const std::string& option_key) { return ReadOptionData(option_key).name; }

Option ReadOptionData(const std::string& option_key) {
  if (!platform::HasStore()) return {};
  return Read(platform::Store(), option_key);
}

long WriteOption(const std::string& option_key, const std::vector<std::string>& old_names,
                 const std::string& name, const std::string& data) {
  if (!platform::HasStore()) return platform::reg::kInvalidHandle;
  return Write(platform::Store(), option_key, old_names, name, data);
}

// Must list every token an option can take: one left out would survive the next write beside the
// new token.
std::vector<std::string> OldNames(const std::string& option_key) {
  if (option_key == key::kBrowserTabs) return {"0", "1", "2"};
  if (option_key == key::kStartup) return {"0", "1", "2", "3"};
  return {"0", "1"};
}

std::vector<std::string> OptionValueNames(const std::string& option_key) {
  std::vector<std::string> names;
  if (!platform::HasStore()) return names;
  Registry& reg = platform::Store();
  Key key;
  if (reg.CreateKey(Hive::LocalMachine, PathOf(option_key), &key) != platform::reg::kSuccess)
    return names;
  std::string name, data;
  for (uint32_t i = 0; reg.EnumValue(key, i, &name, &data) == platform::reg::kSuccess; ++i)
    names.push_back(name);
  return names;
}

void CreateOptionKeys() {
  if (!platform::HasStore()) return;
  Registry& reg = platform::Store();
  // Keys outside these chains, such as the address bar view, come into being when first read or
  // written.
  static const std::vector<std::vector<const char*>> kChains = {
      {key::kVersion, key::kVisible, key::kLimit, key::kClose},
      {key::kBrowserTabs, key::kStartup},
      {key::kShowButton, key::kOpenUrl},
      {key::kConfirmCloseAll, key::kConfirmShutdown},
  };
  for (const auto& chain : kChains) {
    for (const char* option_key : chain) {
      Key key;
      // Each key only when the one before it in its chain could be made.
      if (reg.CreateKey(Hive::LocalMachine, PathOf(option_key), &key) != platform::reg::kSuccess) {
        // Leaves this chain only; the remaining chains are still tried.
        break;
      }
    }
  }
}

void SeedDefaults(Registry& reg) {
  struct Default {
    const char* key;
    const char* name;
    const char* data;
  };
  static constexpr Default kDefaults[] = {
      {key::kVisible, "1", "1"},         {key::kClose, "0", "0"},
      {key::kLimit, "0", "30"},          {key::kBrowserTabs, "0", "0"},
      {key::kStartup, "2", "2"},         {key::kShowButton, "1", "1"},
      {key::kOpenUrl, "0", "0"},         {key::kConfirmCloseAll, "1", "1"},
      {key::kConfirmShutdown, "0", "0"}, {key::kViewAddressBar, "1", "1"},
  };
  // Start-up, for example, has "0" to "3" deleted, then "2" set.
  for (const Default& d : kDefaults) Write(reg, d.key, OldNames(d.key), d.name, d.data);
}

int TabTitleWidth() {
  Option limit = ReadOptionData(key::kLimit);
  // The seeded "0" with data "30" skips this branch; "1" with data "25" gives 25.
  if (limit.name == "1") return std::atoi(limit.data.c_str());
  return 30;
}

// Tests for "0" where UnloadHiddenTabs tests for "1", so an absent token means true here and false
// there.
bool LoadTabsWhenShown() { return ReadOption(key::kLoadWhenShown) != "0"; }

bool UnloadHiddenTabs() { return ReadOption(key::kUnloadHidden) == "1"; }

std::string ToggleAddressBarOption() {
  std::string token = ReadOption(key::kViewAddressBar);
  // An empty token, from an empty key or no store, is returned unchanged.
  if (token == "0" || token == "1") {
    std::string next = token == "0" ? "1" : "0";
    WriteOption(key::kViewAddressBar, OldNames(key::kViewAddressBar), next, next);
    return next;
  }
  return token;
}

}  // namespace settings
