#include "groups/GroupSide.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace groups::side {

using platform::Registry;
namespace reg = platform::reg;

// A failed prepare is kept in status_ for Run to report. SQL that holds no statement prepares
// without error but gives a null statement, which is turned into an error here.
Query::Query(Registry& store, const char* sql) : store_(store) {
  status_ = store.Answer(sqlite3_prepare_v2(store.connection(), sql, -1, &s_, nullptr));
  if (status_ == reg::kSuccess && !s_) status_ = reg::kInvalidParameter;
}

Query& Query::Text(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
  // Registry::Fold may be passed. After a failed prepare the bind is skipped, which keeps chained
  // calls usable.
  if (s_) sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}

Query& Query::Int(int i, int64_t v) {
  if (s_) sqlite3_bind_int64(s_, i, v);
  return *this;
}

// Readies the statement for another round. SQLite refuses new values on a statement that was
// stepped and not reset, and Text and Int do not report that.
void Query::Reset() {
  if (!s_) return;
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

// Takes a single step, which completes a plain INSERT, UPDATE or DELETE. A returned row counts as
// success too.
long Query::Run() {
  if (status_) return status_;
  int rc = Step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? reg::kSuccess : store_.Answer(rc);
}

// The length is passed on, so zero bytes inside a value survive. NULL and empty values both give
// an empty string.
std::string Query::ColStr(int i) const {
  const void* p = sqlite3_column_blob(s_, i);
  int n = sqlite3_column_bytes(s_, i);
  return p ? std::string(static_cast<const char*>(p), n) : std::string();
}

namespace {

// The key row of the group root, found the way the store walks a path.
constexpr const char* kRootRow =
    "(SELECT id FROM keys WHERE fold='tab groups' AND parent="
    "(SELECT id FROM keys WHERE fold='vextramo' AND parent="
    "(SELECT id FROM keys WHERE fold='software' AND parent=1)))";

// A title belongs to an address: when a value's data changes, item_titles_stale removes its title.
// A title must therefore be set after the address is written, not before. Deleting a
// deleted_groups row takes its items along. IF NOT EXISTS lets the script fill in a partly present
// set.
constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS item_titles(
  val INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  saved INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS item_titles_gone AFTER DELETE ON vals
  BEGIN DELETE FROM item_titles WHERE val=old.id; END;
CREATE TRIGGER IF NOT EXISTS item_titles_stale AFTER UPDATE OF data ON vals
  WHEN old.data IS NOT new.data
  BEGIN DELETE FROM item_titles WHERE val=new.id; END;
CREATE TABLE IF NOT EXISTS deleted_groups(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  deleted INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS deleted_items(
  version INTEGER NOT NULL,
  ord INTEGER NOT NULL,
  name TEXT NOT NULL,
  address BLOB NOT NULL,
  title TEXT NOT NULL,
  saved INTEGER NOT NULL,
  PRIMARY KEY(version, ord));
CREATE TRIGGER IF NOT EXISTS deleted_items_gone AFTER DELETE ON deleted_groups
  BEGIN DELETE FROM deleted_items WHERE version=old.id; END;
)sql";

// The text the index holds for the value row `row`: group name, title and
// address, one per line, so a word matches within one of them.
std::string Body(const std::string& row) {
  // Aliases of its own, so that it can name a row of an outer query.
  return "(SELECT bk.name || char(10) || coalesce(bt.title, '') || char(10) ||"
         " CAST(bv.data AS TEXT) FROM vals bv JOIN keys bk ON bk.id=bv.key"
         " LEFT JOIN item_titles bt ON bt.val=bv.id WHERE bv.id=" + row + ")";
}

// SQL condition that is true when the value row has a name and its key lies directly below the
// group root. If the row or the root is missing, the comparison gives NULL, which a trigger's WHEN
// takes as false.
std::string IsGroupValue(const std::string& row) {
  return "(SELECT gk.parent FROM vals gv JOIN keys gk ON gk.id=gv.key WHERE gv.id=" + row +
         " AND gv.name<>'')=" + kRootRow;
}

// The triggers that keep the index row by row. A change of many rows
// (BulkChange) takes them away while it runs and makes them again at its
// end: with them in place every statement on the value rows pays for the
// full-text index (it flushes and opens its handles again at each one, even
// when the trigger does not fire), which made a group of a million items take
// over ten times as long to write as without the index.
std::string LiveTriggers() {
  std::string s;
  s += "CREATE TRIGGER group_search_add AFTER INSERT ON vals WHEN " + IsGroupValue("new.id") +
       " BEGIN INSERT INTO group_search(rowid, body) VALUES(new.id, " + Body("new.id") + "); END;";
  s += "CREATE TRIGGER group_search_set AFTER UPDATE OF data ON vals"
       " WHEN old.data IS NOT new.data AND " +
       IsGroupValue("new.id") + " BEGIN UPDATE group_search SET body=" + Body("new.id") +
       " WHERE rowid=new.id; END;";
  s += "CREATE TRIGGER group_search_del AFTER DELETE ON vals"
       " BEGIN DELETE FROM group_search WHERE rowid=old.id; END;";
  for (const char* event : {"INSERT", "UPDATE"}) {
    s += std::string("CREATE TRIGGER group_search_title_") + event + " AFTER " + event +
         " ON item_titles BEGIN UPDATE group_search SET body=" + Body("new.val") +
         " WHERE rowid=new.val; END;";
  }
  s += "CREATE TRIGGER group_search_title_DELETE AFTER DELETE ON item_titles"
       " WHEN EXISTS(SELECT 1 FROM vals WHERE id=old.val)"
       " BEGIN UPDATE group_search SET body=" + Body("old.val") + " WHERE rowid=old.val; END;";
  return s;
}

constexpr const char* kLiveTriggers[] = {"group_search_add",          "group_search_set",
                                         "group_search_del",          "group_search_title_INSERT",
                                         "group_search_title_UPDATE", "group_search_title_DELETE"};

// While a bulk change runs, group_search_pause holds one row: the highest
// value row at its start. Rows above it are new and are indexed at the end;
// rows at or below it that the change touches are noted in
// group_search_stale (a plain table, which costs a statement little) and
// indexed again at the end. Both are empty outside a change, so no other
// connection ever sees them filled.
std::string Touched(const std::string& row) {
  // NULL, so false, outside a change.
  return row + "<=(SELECT since FROM group_search_pause)";
}

std::string Note(const std::string& row) {
  // Not OR IGNORE: the conflict clause of the statement that fires the
  // trigger (an upsert's) would take its place.
  return " BEGIN INSERT INTO group_search_stale(row) SELECT " + row +
         " WHERE NOT EXISTS(SELECT 1 FROM group_search_stale WHERE row=" + row + "); END;";
}

std::string IndexSchema() {
  std::string s = "CREATE VIRTUAL TABLE group_search USING fts5(body, tokenize='trigram');";
  s += "CREATE TABLE group_search_pause(since INTEGER NOT NULL);";
  s += "CREATE TABLE group_search_stale(row INTEGER PRIMARY KEY);";
  // A new row needs no note: it stands above the mark, and a row that takes
  // the number of one deleted in the change is noted by the deletion.
  s += "CREATE TRIGGER group_search_note_set AFTER UPDATE OF data ON vals WHEN " +
       Touched("new.id") + Note("new.id");
  s += "CREATE TRIGGER group_search_note_del AFTER DELETE ON vals WHEN " + Touched("old.id") +
       Note("old.id");
  for (const char* event : {"INSERT", "UPDATE"}) {
    s += std::string("CREATE TRIGGER group_search_note_title_") + event + " AFTER " + event +
         " ON item_titles WHEN " + Touched("new.val") + Note("new.val");
  }
  s += "CREATE TRIGGER group_search_note_title_DELETE AFTER DELETE ON item_titles WHEN " +
       Touched("old.val") + Note("old.val");
  s += LiveTriggers();
  s += std::string("INSERT INTO group_search(rowid, body) SELECT v.id, ") + Body("v.id") +
       " FROM vals v JOIN keys k ON k.id=v.key WHERE v.name<>'' AND k.parent=" + kRootRow + ";";
  return s;
}

// The objects whose absence means the tables must be made again.
constexpr const char* kParts[] = {"item_titles",      "item_titles_gone", "item_titles_stale",
                                  "deleted_groups",   "deleted_items",
                                  "deleted_items_gone"};
// The index's tables, then the triggers that note rows in a bulk change
// (an index made before those were kept lacks them and is made again); the
// live triggers are checked apart, as a bulk change takes them away.
constexpr const char* kIndexTables[] = {"group_search", "group_search_pause", "group_search_stale"};
constexpr const char* kIndexParts[] = {"group_search",
                                       "group_search_pause",
                                       "group_search_stale",
                                       "group_search_note_set",
                                       "group_search_note_del",
                                       "group_search_note_title_INSERT",
                                       "group_search_note_title_UPDATE",
                                       "group_search_note_title_DELETE"};

template <size_t N>
bool AllThere(Registry& store, const char* const (&names)[N]) {
  std::string sql = "SELECT count(*) FROM sqlite_master WHERE name IN (";
  for (size_t i = 0; i < N; ++i) sql += i ? ",?" : "?";
  Query q(store, (sql + ")").c_str());
  for (size_t i = 0; i < N; ++i) q.Text(static_cast<int>(i + 1), names[i]);
  return q.Step() == SQLITE_ROW && q.ColInt(0) == static_cast<int64_t>(N);
}

// Whether a bulk change of this connection is under way: only its own
// transaction sees the pause row.
bool Paused(Registry& store) {
  Query q(store, "SELECT 1 FROM group_search_pause");
  return q.Step() == SQLITE_ROW;
}

}  // namespace

bool HasIndex(Registry& store) {
  return AllThere(store, kIndexParts) && (AllThere(store, kLiveTriggers) || Paused(store));
}

long Ensure(Registry& store) {
  bool tables = AllThere(store, kParts);
  bool index = HasIndex(store);
  if (tables && index) return reg::kSuccess;
  Registry::Transaction tx(store);
  if (!tx.ok()) return tx.status();
  if (!tables) {
    if (long e = store.Answer(sqlite3_exec(store.connection(), kTables, nullptr, nullptr, nullptr)))
      return e;
  }
  if (!index) {
    // What is left of an index goes first: a trigger on a missing table
    // would fail every change of a group.
    std::string drop;
    for (const char* table : kIndexTables)
      drop += std::string("DROP TABLE IF EXISTS ") + table + ";";
    auto drop_triggers = [&](const auto& names) {
      for (const char* name : names) {
        if (std::find(std::begin(kIndexTables), std::end(kIndexTables), std::string_view(name)) ==
            std::end(kIndexTables)) {
          drop += std::string("DROP TRIGGER IF EXISTS ") + name + ";";
        }
      }
    };
    drop_triggers(kIndexParts);
    drop_triggers(kLiveTriggers);
    if (long e = store.Answer(
            sqlite3_exec(store.connection(), drop.c_str(), nullptr, nullptr, nullptr)))
      return e;
    // Without the full-text module (or its trigram tokenizer) search falls
    // back to scanning; the rest works as before.
    Registry::Transaction index_tx(store);
    if (!index_tx.ok()) return index_tx.status();
    if (sqlite3_exec(store.connection(), IndexSchema().c_str(), nullptr, nullptr, nullptr) ==
        SQLITE_OK) {
      if (long e = index_tx.Commit()) return e;
    }
  }
  return tx.Commit();
}

BulkChange::BulkChange(Registry& store) : store_(store), tx_(store), status_(tx_.status()) {
  if (status_ == reg::kSuccess) status_ = Ensure(store);
}

long BulkChange::Hold(size_t rows) {
  // Without an index there is nothing to hold back; inside another change
  // that holds it, it is held already.
  if (status_ != reg::kSuccess || held_ || rows < kBulkRows || !HasIndex(store_) ||
      Paused(store_)) {
    return status_;
  }
  std::string sql = "INSERT INTO group_search_pause(since) SELECT coalesce(max(id), 0) FROM vals;";
  for (const char* trigger : kLiveTriggers) sql += std::string("DROP TRIGGER ") + trigger + ";";
  status_ =
      store_.Answer(sqlite3_exec(store_.connection(), sql.c_str(), nullptr, nullptr, nullptr));
  held_ = status_ == reg::kSuccess;
  return status_;
}

long BulkChange::Commit() {
  if (status_ != reg::kSuccess) return status_;
  if (held_) {
    // The rows above the mark are new; of those at or below it, the noted
    // ones were changed or went. Then the live triggers come back. CROSS
    // JOIN keeps the value rows first: walked from the groups, the query
    // would read every item of the store.
    const std::string body =
        "k.name || char(10) || coalesce(t.title, '') || char(10) || CAST(v.data AS TEXT)";
    const std::string group_value =
        " CROSS JOIN keys k ON k.id=v.key LEFT JOIN item_titles t ON t.val=v.id"
        " WHERE v.name<>'' AND k.parent=" +
        std::string(kRootRow);
    const std::string sql =
        "DELETE FROM group_search WHERE rowid IN (SELECT row FROM group_search_stale);"
        "INSERT INTO group_search(rowid, body)"
        " SELECT v.id, " +
        body + " FROM vals v" + group_value +
        " AND v.id>(SELECT since FROM group_search_pause)"
        " UNION ALL SELECT v.id, " +
        body + " FROM group_search_stale s CROSS JOIN vals v ON v.id=s.row" + group_value +
        ";"
        "DELETE FROM group_search_stale;"
        "DELETE FROM group_search_pause;" +
        LiveTriggers();
    if (long e = store_.Answer(
            sqlite3_exec(store_.connection(), sql.c_str(), nullptr, nullptr, nullptr))) {
      return e;
    }
    held_ = false;
  }
  return tx_.Commit();
}

// Looks the page up by its folded name. Row 0 stands for not found or a failed query, and SetTitle
// accepts it as nothing to do.
int64_t ValueRow(Registry& store, platform::Key key, std::string_view page) {
  Query q(store, "SELECT id FROM vals WHERE key=? AND fold=?");
  q.Int(1, key.id).Text(2, Registry::Fold(page));
  return q.Step() == SQLITE_ROW ? q.ColInt(0) : 0;
}

// An empty title removes the row instead of storing a blank, so readers get '' and a saved time of
// 0 from their coalesce.
long SetTitle(Registry& store, int64_t row, const std::string& title, int64_t saved) {
  if (row == 0) return reg::kSuccess;
  if (title.empty()) return Query(store, "DELETE FROM item_titles WHERE val=?").Int(1, row).Run();
  return Query(store,
               "INSERT INTO item_titles(val, title, saved) VALUES(?,?,?)"
               " ON CONFLICT(val) DO UPDATE SET title=excluded.title, saved=excluded.saved")
      .Int(1, row)
      .Text(2, title)
      .Int(3, saved)
      .Run();
}

// Appends to items without clearing it first. If a step fails midway, the rows read so far stay in
// it, so the result must be checked before they are used.
long ReadTitled(Registry& store, platform::Key key, std::vector<TitledItem>* items) {
  Query q(store,
          "SELECT v.name, v.data, coalesce(t.title, ''), coalesce(t.saved, 0) FROM vals v"
          " LEFT JOIN item_titles t ON t.val=v.id WHERE v.key=? AND v.name<>'' ORDER BY v.id");
  if (q.status()) return q.status();
  q.Int(1, key.id);
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    items->push_back({q.ColStr(0), q.ColStr(1), q.ColStr(2), q.ColInt(3)});
  }
  return rc == SQLITE_DONE ? reg::kSuccess : store.Answer(rc);
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Files a group as a new version, then prunes old ones. It opens no transaction of its own, so the
// caller needs one if a failure midway must not leave a partial version.
long Trash(Registry& store, const std::string& name, const std::vector<TitledItem>& items) {
  int64_t now = Now();
  if (long e = Query(store, "INSERT INTO deleted_groups(name, deleted) VALUES(?,?)")
                   .Text(1, name)
                   .Int(2, now)
                   .Run())
    return e;
  // Must be read before the items are put in, as each of those inserts changes the last row id.
  int64_t version = sqlite3_last_insert_rowid(store.connection());
  Query put(store,
            "INSERT INTO deleted_items(version, ord, name, address, title, saved)"
            " VALUES(?,?,?,?,?,?)");
  if (put.status()) return put.status();
  for (size_t i = 0; i < items.size(); ++i) {
    const TitledItem& item = items[i];
    // The index in the vector is stored as ord, which keeps the group's item order.
    put.Int(1, version).Int(2, static_cast<int64_t>(i)).Text(3, item.name).Text(4, item.address);
    put.Text(5, item.title).Int(6, item.saved);
    if (long e = put.Run()) return e;
    put.Reset();
  }
  // A version stays only if it is both recent enough and among the newest kDeletedKept. If that
  // were 3, versions 1 to 5 would shrink to 3, 4 and 5, and fewer if some of these are too old.
  // The trigger on deleted_groups removes their items.
  if (long e = Query(store, "DELETE FROM deleted_groups WHERE deleted<? OR id NOT IN"
                            " (SELECT id FROM deleted_groups ORDER BY id DESC LIMIT ?)")
                   .Int(1, now - kDeletedKeptSeconds)
                   .Int(2, static_cast<int64_t>(kDeletedKept))
                   .Run())
    return e;
  return reg::kSuccess;
}

}  // namespace groups::side
