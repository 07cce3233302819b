/*
 * Copies a places database into a scratch folder, loads its bookmark table into memory and walks
 * the folder tree into groups. LoadEntries fills a map of entries by id and links children to
 * parents; CollectFolders then needs nothing but that map and the root id. Each stage runs only if
 * the one before succeeded, and every failure returns no groups and a message that starts with the
 * same text.
 */
#include "interop/FirefoxPlaces.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "interop/GroupCollector.h"
#include "interop/ProfileFile.h"
#include "platform/I18n.h"

namespace interop {
namespace {

constexpr int kBookmark = 1;
constexpr int kFolder = 2;
constexpr char kTagsRoot[] = "tags________";

// The roots as Firefox shows them.
const std::map<std::string, std::string> kRootNames = {
    {"menu________", N_("书签菜单")},
    {"toolbar_____", N_("书签工具栏")},
    {"unfiled_____", N_("其他书签")},
    {"mobile______", N_("移动设备书签")},
};

struct Entry {
  int type = 0;
  std::string title;
  std::string guid;
  std::string url;
  std::int64_t added = 0;
  std::vector<std::int64_t> children;  // in position order
};

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

// SQL NULL becomes an empty string. The text is copied at once because SQLite's pointer lasts only
// until the next step or finalize.
std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Every entry by id, children listed under their parent; the id of the root
// (the entry without a parent) in `root`.
bool LoadEntries(sqlite3* db, std::map<std::int64_t, Entry>& entries, std::int64_t& root,
                 std::string* error) {
  sqlite3_stmt* statement = nullptr;
  // The LEFT JOIN keeps rows without an address, such as folders, which an inner join would drop.
  // Sorting by parent and position puts the children of one parent in their shown order.
  const char* sql =
      "SELECT b.id, b.type, b.parent, b.title, b.guid, b.dateAdded, p.url FROM moz_bookmarks b "
      "LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id";
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> links;
  int rc;
  root = -1;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(statement, 0);
    Entry& entry = entries[id];
    entry.type = sqlite3_column_int(statement, 1);
    entry.title = Column(statement, 3);
    entry.guid = Column(statement, 4);
    // Stored in microseconds, kept in seconds.
    entry.added = sqlite3_column_int64(statement, 5) / 1000000;
    entry.url = Column(statement, 6);
    const std::int64_t parent = sqlite3_column_int64(statement, 2);
    // The first row without a parent becomes the root; a NULL parent also reads as 0.
    if (parent == 0 && root < 0)
      root = id;
    else
      links.emplace_back(parent, id);
  }
  // The message has to be taken before finalize, while it still belongs to the failed step.
  if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  // Linking waits until all rows are loaded, since a child's row may come before its parent's. An
  // entry whose parent does not exist is linked nowhere and so never reached. Only loaded ids
  // become children, which is why the at() calls in CollectFolders find them.
  for (const auto& [parent, id] : links) {
    auto it = entries.find(parent);
    if (it != entries.end()) it->second.children.push_back(id);
  }
  return rc == SQLITE_DONE;
}

// Folders depth first from the root, each folder's bookmarks before its
// subfolders; a folder is walked once, so a damaged file with a loop ends.
void CollectFolders(const std::map<std::int64_t, Entry>& entries, std::int64_t root,
                    GroupCollector& collector) {
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> pending;
  const Entry& top = entries.at(root);
  // pending is a stack, so children go on in reverse: for A, B the pushes are B, A and A is taken
  // first.
  for (auto it = top.children.rbegin(); it != top.children.rend(); ++it) {
    const Entry& child = entries.at(*it);
    if (child.type != kFolder || child.guid == kTagsRoot) continue;
    auto shown = kRootNames.find(child.guid);
    pending.push_back({*it, {shown != kRootNames.end() ? std::string(_(shown->second.c_str())) : child.title}});
  }
  // The root counts as walked from the start, so a folder that lists it as a child cannot start
  // the walk again.
  std::set<std::int64_t> walked{root};
  while (!pending.empty()) {
    auto [id, path] = std::move(pending.back());
    pending.pop_back();
    if (!walked.insert(id).second) continue;
    const Entry& folder = entries.at(id);
    const std::string name = JoinFolderNames(path);
    std::vector<std::int64_t> subfolders;
    for (std::int64_t child_id : folder.children) {
      const Entry& child = entries.at(child_id);
      if (child.type == kBookmark)
        collector.Add(name, child.title, child.url, child.added);
      else if (child.type == kFolder)
        subfolders.push_back(child_id);
    }
    // Reversed for the same reason as the roots; each subfolder carries its own copy of the path.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
      std::vector<std::string> sub = path;
      sub.push_back(entries.at(*it).title);
      pending.push_back({*it, std::move(sub)});
    }
  }
}

// Copies places.sqlite and its write-ahead log into `folder`; the path of
// the copy, or empty with `error` set.
std::string CopyPlaces(const std::string& places, const std::string& folder, std::string* error) {
  const std::string copy = folder + "/places.sqlite";
  if (!CopyProfileFile(places, copy, kMaxProfileFileBytes, error)) return {};
  const std::string wal = places + "-wal";
  // SQLite looks for the log under the database's name plus "-wal", so the copy must keep that
  // pairing. A missing log is fine, a failed copy is not.
  if (IsRegularFile(wal) && !CopyProfileFile(wal, copy + "-wal", kMaxProfileFileBytes, error))
    return {};
  return copy;
}

}  // namespace

BookmarkRead ReadFirefoxPlaces(const std::string& places_path) {
  const std::string failed = _("无法读取 Firefox 的书签：");
  // Declared before the database handle, so it is destroyed after the database has been closed.
  ScratchFolder scratch;
  if (scratch.path().empty()) return {{}, failed + _("无法建立临时文件夹")};
  std::string error;
  const std::string copy = CopyPlaces(places_path, scratch.path(), &error);
  if (copy.empty()) return {{}, failed + error};

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Takes the handle before rc is checked, because a failed open can still return one that must be
  // closed.
  Db db(raw);
  if (rc != SQLITE_OK) return {{}, failed + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))};

  std::map<std::int64_t, Entry> entries;
  std::int64_t root = -1;
  if (!LoadEntries(db.get(), entries, root, &error)) return {{}, failed + error};
  if (root < 0) return {{}, failed + _("没有书签的根文件夹")};
  GroupCollector collector;
  CollectFolders(entries, root, collector);
  return {collector.Take(), {}};
}

}  // namespace interop
