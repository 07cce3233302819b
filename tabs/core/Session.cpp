/*
 * Lays the session out below kKey and reads it back. The root key holds the values Current and
 * Running; Tabs and Titles hold one value per open tab under the same number, and Closed holds one
 * numbered key per closed tab. The readers count up from 0 and stop at the first name they cannot
 * read, so Write must number without gaps. Write leaves Running alone; SetRunning sets and clears
 * it separately.
 */
#include "tabs/core/Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace session {

namespace {

using platform::Hive;
using platform::Key;
using platform::Registry;
namespace reg = platform::reg;

std::string Path(const char* below) { return std::string(kKey) + "\\" + below; }

// A closed entry's key name: two digits, so that keys enumerate in order.
std::string ClosedName(size_t i) {
  char name[8];
  // 0 gives "00" and 12 gives "12"; from 100 on there are three digits and the sort order no
  // longer holds.
  std::snprintf(name, sizeof name, "%02zu", i);
  return name;
}

// A value that is missing or cannot be read comes back as "", just like a stored empty one.
std::string Query(Registry& store, Key key, const char* name) {
  std::string data;
  return store.QueryValue(key, name, &data) == reg::kSuccess ? data : std::string();
}

// A first write finds no keys to delete, which must not count as a failure.
long DeleteIfThere(Registry& store, const std::string& path) {
  long e = store.DeleteKey(Hive::CurrentUser, path.c_str());
  return e == reg::kFileNotFound ? reg::kSuccess : e;
}

}  // namespace

long Write(Registry& store, const Saved& saved, const std::deque<ClosedTab>& closed,
           Registry::Wait wait) {
  Registry::Transaction tx(store, wait);
  if (!tx.ok()) return tx.status();
  Key root, tabs, titles;
  // Whole keys go first, or names from a longer session would stay: after five tabs, writing three
  // would leave "3" and "4" to be read back as tabs. The root key is kept, and Running with it.
  for (const char* below : {"Tabs", "Titles", "Closed"}) {
    if (long e = DeleteIfThere(store, Path(below))) return e;
  }
  if (long e = store.CreateKey(Hive::CurrentUser, kKey, &root)) return e;
  if (long e = store.CreateKey(Hive::CurrentUser, Path("Tabs").c_str(), &tabs)) return e;
  if (long e = store.CreateKey(Hive::CurrentUser, Path("Titles").c_str(), &titles)) return e;
  if (long e = store.SetValue(root, "Current", std::to_string(saved.current))) return e;
  for (size_t i = 0; i < saved.tabs.size(); ++i) {
    std::string name = std::to_string(i);
    if (long e = store.SetValue(tabs, name, saved.tabs[i].address)) return e;
    if (long e = store.SetValue(titles, name, saved.tabs[i].title)) return e;
  }
  for (size_t i = 0; i < closed.size(); ++i) {
    Key entry;
    std::string path = Path("Closed") + "\\" + ClosedName(i);
    if (long e = store.CreateKey(Hive::CurrentUser, path.c_str(), &entry)) return e;
    const ClosedTab& c = closed[i];
    for (auto [name, data] : {std::pair<const char*, std::string>{"Address", c.tab.address},
                              {"Title", c.tab.title},
                              {"Position", std::to_string(c.position)},
                              {"History", c.tab.history}}) {
      if (long e = store.SetValue(entry, name, data)) return e;
    }
  }
  return tx.Commit();
}

Saved ReadSaved(Registry& store) {
  Saved saved;
  Registry::ReadTransaction view(store);
  Key root, tabs, titles;
  if (store.OpenKey(Hive::CurrentUser, kKey, &root) != reg::kSuccess ||
      store.OpenKey(Hive::CurrentUser, Path("Tabs").c_str(), &tabs) != reg::kSuccess) {
    return saved;
  }
  bool have_titles =
      store.OpenKey(Hive::CurrentUser, Path("Titles").c_str(), &titles) == reg::kSuccess;
  for (size_t i = 0;; ++i) {
    std::string name = std::to_string(i), address;
    if (store.QueryValue(tabs, name, &address) != reg::kSuccess) break;
    CTab::Snapshot tab;
    tab.address = address;
    if (have_titles) tab.title = Query(store, titles, name.c_str());
    saved.tabs.push_back(std::move(tab));
  }
  int current = std::atoi(Query(store, root, "Current").c_str());
  // Text that is no number counts as 0, and with three tabs a stored 7 becomes 2. The empty case
  // is split off first because std::clamp needs a lower bound no greater than the upper one.
  saved.current = saved.tabs.empty() ? -1 : std::clamp(current, 0, int(saved.tabs.size()) - 1);
  return saved;
}

std::deque<ClosedTab> ReadClosed(Registry& store) {
  std::deque<ClosedTab> closed;
  Registry::ReadTransaction view(store);
  for (size_t i = 0;; ++i) {
    Key entry;
    std::string path = Path("Closed") + "\\" + ClosedName(i);
    if (store.OpenKey(Hive::CurrentUser, path.c_str(), &entry) != reg::kSuccess) break;
    ClosedTab c;
    c.tab.address = Query(store, entry, "Address");
    c.tab.title = Query(store, entry, "Title");
    c.tab.history = Query(store, entry, "History");
    c.position = std::atoi(Query(store, entry, "Position").c_str());
    // An entry without an address is left out, but the count goes on to those after it.
    if (!c.tab.address.empty()) closed.push_back(std::move(c));
  }
  return closed;
}

long SetRunning(Registry& store, bool running) {
  Key root;
  if (long e = store.CreateKey(Hive::CurrentUser, kKey, &root)) return e;
  if (running) return store.SetValue(root, "Running", "1");
  long e = store.DeleteValue(root, "Running");
  return e == reg::kFileNotFound ? reg::kSuccess : e;
}

bool WasRunning(Registry& store) {
  Key root;
  if (store.OpenKey(Hive::CurrentUser, kKey, &root) != reg::kSuccess) return false;
  return Query(store, root, "Running") == "1";
}

}  // namespace session
