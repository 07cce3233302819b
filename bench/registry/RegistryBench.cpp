// Throughput of the store against raw SQLite running the same statements.
//
// Both sides work on a file with the store's schema and pragmas (WAL,
// synchronous=FULL), each measurement in a fresh folder under /tmp. The raw
// side prepares each statement once and issues the SELECT/INSERT/UPDATE
// statements the store issues for the same operation, including its checks
// that the key still exists; the ratio store/raw is what the store's own layer
// costs.
//
// Usage: bench_registry [--repeats N] [--breakdown]
//   --breakdown  also runs the raw side with one of the store's extras
//                switched on at a time, to show what each of them costs.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "bench/common/BenchSupport.h"

using platform::Hive;
using platform::Key;
using platform::KeyPath;
using platform::Registry;
namespace reg = platform::reg;

namespace {

// Names hold five digits, so up to 100,000 keys sort the same as text and as numbers. One bulk run
// makes 10,000 keys and 100,000 values.
constexpr int kKeys = 10000;
constexpr int kValuesPerKey = 10;
constexpr int kSingleWrites = 500;
constexpr double kTargetRatio = 1.5;
// The raw side spells the same path as the components "Software" and kParentName. Change both
// constants together, or the two sides stop working on equal trees.
constexpr const char* kParent = "Software\\Vextramo Bench";
constexpr const char* kParentName = "Vextramo Bench";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_registry: %s\n", what.c_str());
  std::exit(1);
}

void Check(long code, const char* what) {
  if (code != reg::kSuccess) Fail(std::string(what) + " answered " + std::to_string(code));
}

// Zero padding makes the order by folded name equal to the order of creation: 42 becomes
// "Key00042". The buffer has room for the longest int.
std::string KeyName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Key%05d", i);
  return buf;
}
std::string ValueName(int j) { return "Value" + std::to_string(j); }
// The text differs for each pair of i and j, so the read-back comparison notices a value that came
// from another key or name.
std::string Data(int i, int j) {
  return "http://example.test/page/" + std::to_string(i) + "/" + std::to_string(j);
}

struct Bulk {
  double write = 0;
  double read = 0;
};

// ---------------------------------------------------------------------------
// The store.

Bulk StoreBulk(const std::string& file) {
  auto store = Registry::Open(file);
  if (!store) Fail("cannot open the store at " + file);
  KeyPath parent = kParent;
  Key parent_key;
  // Made before the clock starts, so the parent's creation is not timed. Its handle is what the
  // key enumeration below works on.
  Check(store->CreateKey(Hive::CurrentUser, parent, &parent_key), "CreateKey");

  auto t0 = Clock::now();
  {
    // The block closes before t1 is taken, so the write time holds the commit and the end of the
    // transaction object as well.
    Registry::Transaction tx(*store);
    if (!tx.ok()) Fail("cannot begin a transaction");
    for (int i = 0; i < kKeys; ++i) {
      Key key;
      // The full path is given for each key, so the walk through both parents is part of the cost.
      // The raw side walks the same three components.
      Check(store->CreateKey(Hive::CurrentUser, parent / KeyName(i), &key), "CreateKey");
      for (int j = 0; j < kValuesPerKey; ++j) {
        Check(store->SetValue(key, ValueName(j), Data(i, j)), "SetValue");
      }
    }
    Check(tx.Commit(), "Commit");
  }
  auto t1 = Clock::now();

  int keys = 0, values = 0;
  std::string name, value_name, value_data, back;
  // The loop has no count of its own. Only kNoMoreItems ends it; another failure code ends the
  // program through Check, so an error can't pass for the end of the list.
  for (uint32_t i = 0;; ++i) {
    long e = store->EnumKey(parent_key, i, &name);
    if (e == reg::kNoMoreItems) break;
    Check(e, "EnumKey");
    Key key;
    Check(store->OpenKey(Hive::CurrentUser, parent / name, &key), "OpenKey");
    for (uint32_t j = 0;; ++j) {
      e = store->EnumValue(key, j, &value_name, &value_data);
      if (e == reg::kNoMoreItems) break;
      Check(e, "EnumValue");
      // The value is read a second time by name, so the read figure covers the enumeration, the
      // opening of each key and one lookup per value.
      Check(store->QueryValue(key, value_name, &back), "QueryValue");
      if (back != value_data) Fail("the store read back other data");
      ++values;
    }
    ++keys;
  }
  auto t2 = Clock::now();
  // A store that skipped rows would look fast. The figures count only if exactly 10,000 keys and
  // 100,000 values came back.
  if (keys != kKeys || values != kKeys * kValuesPerKey) {
    Fail("the store enumerated " + std::to_string(keys) + " keys and " + std::to_string(values) +
         " values");
  }
  return {Seconds(t0, t1), Seconds(t1, t2)};
}

// Times writes made with no transaction around them, each a SetValue call on its own. Opening the
// file and making the key stay outside the clock.
double StoreSingle(const std::string& file) {
  auto store = Registry::Open(file);
  if (!store) Fail("cannot open the store at " + file);
  Key key;
  Check(store->CreateKey(Hive::CurrentUser, KeyPath(kParent) / "Single", &key), "CreateKey");
  auto t0 = Clock::now();
  for (int n = 0; n < kSingleWrites; ++n) {
    Check(store->SetValue(key, ValueName(n), Data(0, n)), "SetValue");
  }
  return Seconds(t0, Clock::now());
}

// ---------------------------------------------------------------------------
// Raw SQLite with the store's schema, pragmas and statements.

// The store's schema, as it creates it.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, fold));
CREATE INDEX vals_order ON vals(key, id);
INSERT INTO keys(id, parent, name, fold) VALUES
  (1, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
  (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user');
)sql";

// Each name is an index into both kSql and RawStore::cache_, so the order here must match the
// order of the strings. kSlots comes last and gives the arrays their size.
enum Slot {
  kFindChild,
  kInsertKey,
  kKeyAlive,
  kUpdateValue,
  kInsertValue,
  kQueryValue,
  kKeyAt,
  kKeyAfter,
  kValueAt,
  kValueAfter,
  kDataVersion,
  kBegin,
  kCommit,
  kSavepoint,
  kRelease,
  kSlots
};

// The two enumerations have a pair of statements each. The OFFSET form steps over all earlier
// rows, so its cost grows with the index; the form with ">" starts right after the last row seen.
// Parameter numbers differ between statements, and callers bind by position.
constexpr const char* kSql[kSlots] = {
    "SELECT id FROM keys WHERE parent=? AND fold=?",
    "INSERT INTO keys(parent, name, fold) VALUES(?,?,?)",
    "SELECT 1 FROM keys WHERE id=?",
    "UPDATE vals SET data=? WHERE key=? AND fold=?",
    "INSERT INTO vals(key, name, fold, data) VALUES(?,?,?,?)",
    "SELECT data FROM vals WHERE key=? AND fold=?",
    "SELECT name, fold FROM keys WHERE parent=? ORDER BY fold LIMIT 1 OFFSET ?",
    "SELECT name, fold FROM keys WHERE parent=? AND fold>? ORDER BY fold LIMIT 1",
    "SELECT id, name, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?",
    "SELECT id, name, data FROM vals WHERE key=? AND id>? ORDER BY id LIMIT 1",
    "PRAGMA data_version",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "SAVEPOINT sp1",
    "RELEASE sp1",
};

// Which of the store's extras the raw side also does. The defaults are the
// baseline; the others are switched on one at a time for --breakdown.
struct RawOptions {
  bool key_alive = true;    // SELECT 1 FROM keys WHERE id=? before using a key
  bool casefold = false;    // names folded with the store's Unicode folding (else ASCII)
  bool version = false;     // PRAGMA data_version at each enumeration step
  bool savepoints = false;  // SAVEPOINT/RELEASE around each change inside a transaction
  bool reprepare = false;   // every statement prepared and finalized at each use
};

// A connection with its prepared statements, doing by hand what the store does. Errors are not
// returned: a failed statement ends the program, so the methods need no rollback path. Keys are
// plain row ids, and paths start below the current-user hive.
class RawStore {
 public:
  RawStore(const std::string& file, RawOptions options) : options_(options) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      Fail("cannot open " + file);
    }
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 0);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("BEGIN IMMEDIATE");
    // The schema creates its tables unconditionally, so the file must be new. On a file that
    // already has them this fails and ends the program.
    Exec(kSchema);
    Exec("PRAGMA application_id=1448628807");
    Exec("PRAGMA user_version=1");
    Exec("COMMIT");
  }
  ~RawStore() {
    // Statements go before the connection, which would otherwise linger until the last one is
    // finalized. Slots that were never used hold null, which sqlite3_finalize accepts.
    for (sqlite3_stmt* s : cache_) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  using Path = std::vector<std::string>;

  // A whole transaction, as Registry::Transaction at the outermost level.
  void Begin() {
    // BEGIN IMMEDIATE takes the write lock at once. SQLite refuses a BEGIN inside a transaction,
    // so this may be called only at depth 0; nested changes go through BeginChange.
    Run(kBegin);
    ++depth_;
  }
  void Commit() {
    Run(kCommit);
    --depth_;
  }

  int64_t CreateKey(const Path& path) { return Walk(path, true); }
  int64_t OpenKey(const Path& path) { return Walk(path, false); }

  // Tries the UPDATE first and inserts only if no row matched. Overwriting therefore keeps the
  // row's id, its place in the enumeration and the spelling of its name. In this benchmark each
  // name is new to its key, so each call pays for both statements.
  void SetValue(int64_t key, std::string_view name, std::string_view data) {
    Guard guard = BeginChange();
    KeyAlive(key);
    bool updated;
    {
      Use up(*this, kUpdateValue);
      up.Blob(1, data);
      up.Int(2, key);
      up.Text(3, Fold(name));
      Done(up.Step());
      // Has to be read before another change runs on the connection. It counts matched rows, so
      // writing the same data again still gives 1 and no INSERT follows.
      updated = sqlite3_changes(db_) != 0;
    }
    if (!updated) {
      Use ins(*this, kInsertValue);
      ins.Int(1, key);
      ins.Text(2, name);
      ins.Text(3, Fold(name));
      ins.Blob(4, data);
      Done(ins.Step());
    }
    // Makes the saved positions of both enumerations stale, see Version().
    ++local_changes_;
    EndChange(guard);
  }

  // A hit costs one SELECT. The key is checked only after a miss, to tell a missing value (false)
  // from a missing key, which ends the program. On a miss *data is left as it was.
  bool QueryValue(int64_t key, std::string_view name, std::string* data) {
    {
      Use s(*this, kQueryValue);
      s.Int(1, key);
      s.Text(2, Fold(name));
      int rc = s.Step();
      if (rc == SQLITE_ROW) {
        *data = s.Col(0);
        return true;
      }
      Done(rc);
    }
    KeyAlive(key);
    return false;
  }

  bool EnumKey(int64_t key, uint32_t index, std::string* name) {
    KeyAlive(key);
    int64_t version = Version();
    // Continues from the saved row only if the same key is asked for the very next index and
    // nothing changed since. After index 4, a call for 5 uses the ">" form; a call for 0 or 7, or
    // one after a write, counts from the start with OFFSET.
    bool step_on = key_cursor_.key == key && key_cursor_.version == version &&
                   key_cursor_.index + 1 == index;
    Use s(*this, step_on ? kKeyAfter : kKeyAt);
    s.Int(1, key);
    if (step_on) {
      s.Text(2, key_cursor_.fold);
    } else {
      s.Int(2, index);
    }
    int rc = s.Step();
    if (rc != SQLITE_ROW) {
      Done(rc);
      return false;
    }
    // Saved only after a row was found, so running off the end leaves the position at the last
    // row. The row id stays 0 because keys are continued by folded name.
    key_cursor_ = {key, index, s.Col(1), 0, version};
    *name = s.Col(0);
    return true;
  }

  // Prepares and finalizes one statement, for timing the preparation alone.
  void PrepareOnce(Slot slot) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, kSql[slot], -1, &s, nullptr) != SQLITE_OK) Fail("cannot prepare");
    sqlite3_finalize(s);
  }

  // Works like EnumKey, but in order of row id, so values come in the order they were first
  // inserted, not by name.
  bool EnumValue(int64_t key, uint32_t index, std::string* name, std::string* data) {
    KeyAlive(key);
    int64_t version = Version();
    bool step_on = value_cursor_.key == key && value_cursor_.version == version &&
                   value_cursor_.index + 1 == index;
    Use s(*this, step_on ? kValueAfter : kValueAt);
    s.Int(1, key);
    // Parameter 2 means a row id in one statement and an offset in the other, so this choice must
    // follow the same flag as the slot above.
    s.Int(2, step_on ? value_cursor_.rowid : index);
    int rc = s.Step();
    if (rc != SQLITE_ROW) {
      Done(rc);
      return false;
    }
    value_cursor_ = {key, index, {}, sqlite3_column_int64(s.get(), 0), version};
    *name = s.Col(1);
    *data = s.Col(2);
    return true;
  }

 private:
  // A statement for one use: the cached one, or a fresh one with reprepare.
  class Use {
   public:
    // In the cached mode a statement is prepared at its first use and shared by later ones. Two
    // live objects for one slot would disturb each other's bindings and position, so keep such
    // uses from overlapping.
    Use(RawStore& store, Slot slot) : store_(store) {
      sqlite3_stmt** cached = &store.cache_[slot];
      if (store.options_.reprepare) {
        Prepare(store.db_, slot, &s_);
      } else {
        if (!*cached) Prepare(store.db_, slot, cached);
        s_ = *cached;
      }
    }
    ~Use() {
      if (store_.options_.reprepare) {
        sqlite3_finalize(s_);
      } else {
        // A statement must be reset before it can be bound again, and an unfinished SELECT would
        // keep its read open. Reset does not clear bindings, so each use has to set all its
        // parameters.
        sqlite3_reset(s_);
      }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return s_; }
    void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass the temporary result of Fold,
    // which is gone before Step runs.
    void Text(int i, std::string_view v) {
      sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Blob(int i, std::string_view v) {
      // A null pointer would bind SQL NULL, which the data column refuses. The empty literal gives
      // a blob of length zero instead.
      sqlite3_bind_blob(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                        SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(s_); }
    std::string Col(int i) const {
      // The blob is asked for before its length, the order SQLite advises. An empty blob comes
      // back as a null pointer and becomes an empty string. The bytes are copied because the
      // pointer dies with the next step or reset.
      const void* p = sqlite3_column_blob(s_, i);
      int n = sqlite3_column_bytes(s_, i);
      return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }

   private:
    static void Prepare(sqlite3* db, Slot slot, sqlite3_stmt** out) {
      if (sqlite3_prepare_v2(db, kSql[slot], -1, out, nullptr) != SQLITE_OK) {
        Fail(std::string("cannot prepare ") + kSql[slot] + ": " + sqlite3_errmsg(db));
      }
    }
    RawStore& store_;
    sqlite3_stmt* s_ = nullptr;
  };

  // The last row an enumeration returned. Keys continue from fold, values from rowid. The defaults
  // match no real position, since key ids start at 1 and versions at 0.
  struct Cursor {
    int64_t key = 0;
    uint32_t index = 0;
    std::string fold;
    int64_t rowid = 0;
    int64_t version = -1;
  };

  // What Registry::Transaction does for one change made inside its methods.
  enum class Guard { None, Transaction, Savepoint };

  // Outside a transaction a change gets one of its own, so each write in RawSingle commits
  // separately. Inside one, as in RawBulk, it adds nothing unless savepoints are on. The result
  // must be handed to EndChange, or depth_ and the open transaction go out of step.
  Guard BeginChange() {
    if (depth_ == 0) {
      Begin();
      return Guard::Transaction;
    }
    if (!options_.savepoints) return Guard::None;
    Run(kSavepoint);
    ++depth_;
    return Guard::Savepoint;
  }
  void EndChange(Guard guard) {
    if (guard == Guard::Transaction) {
      Commit();
    } else if (guard == Guard::Savepoint) {
      Run(kRelease);
      --depth_;
    }
  }

  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      Fail(std::string("cannot run ") + sql + ": " + sqlite3_errmsg(db_));
    }
  }
  // Accepts a row as well as the end. Lookups call it after a step that gave no row, to tell "not
  // found" from an error.
  void Done(int rc) {
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(std::string("step failed: ") + sqlite3_errmsg(db_));
  }
  void Run(Slot slot) {
    Use s(*this, slot);
    Done(s.Step());
  }

  // The default folds only A to Z: "Key00042" becomes "key00042", and bytes of other letters stay
  // as they are. Lookups and inserts must use the same folding, since the unique indexes are on
  // the folded name.
  std::string Fold(std::string_view name) const {
    if (options_.casefold) return Registry::Fold(name);
    std::string out(name);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }

  void KeyAlive(int64_t key) {
    if (!options_.key_alive) return;
    Use s(*this, kKeyAlive);
    s.Int(1, key);
    if (s.Step() != SQLITE_ROW) Fail("a key is gone");
  }

  // A number that changes when a saved position may no longer hold. By default it counts only
  // changes made through this object.
  int64_t Version() {
    if (!options_.version) return local_changes_;
    Use s(*this, kDataVersion);
    int64_t data_version = s.Step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
    // data_version moves when another connection commits but not for our own changes, so both are
    // combined. With data_version 2 and 5 local changes the result is 2 * 2^32 + 5 = 8589934597.
    // The halves stay apart while the local count is below 2^32.
    return (data_version << 32) ^ local_changes_;
  }

  // Returns 0 for "no such child", which can't be mistaken for a key because row ids in the table
  // start at 1.
  int64_t FindChild(int64_t parent, std::string_view name) {
    Use s(*this, kFindChild);
    s.Int(1, parent);
    s.Text(2, Fold(name));
    int rc = s.Step();
    if (rc == SQLITE_ROW) return sqlite3_column_int64(s.get(), 0);
    Done(rc);
    return 0;
  }

  // Looks a chain of keys up under the current-user hive, making the missing
  // ones. Like the store, it looks a missing key up once more after taking the
  // write lock, since another process may have made it meanwhile.
  int64_t Walk(const Path& path, bool create) {
    // The enum's value is used directly as the hive's row id in the keys table.
    int64_t id = static_cast<int64_t>(Hive::CurrentUser);
    bool began = false;
    Guard guard = Guard::None;
    for (const std::string& component : path) {
      int64_t child = FindChild(id, component);
      if (child == 0 && create) {
        if (!began) {
          // Started at the first missing component and kept for the rest, so a path is made as a
          // whole and an existing path never takes the write lock. For a new key in the bulk run
          // this means three lookups, the repeated one and one INSERT.
          guard = BeginChange();
          began = true;
          child = FindChild(id, component);
        }
        if (child == 0) {
          Use s(*this, kInsertKey);
          s.Int(1, id);
          s.Text(2, component);
          s.Text(3, Fold(component));
          Done(s.Step());
          // The id column is the INTEGER PRIMARY KEY, so the last rowid is the new key's id. It
          // becomes the parent of the next component.
          child = sqlite3_last_insert_rowid(db_);
          ++local_changes_;
        }
      }
      // Reached only when opening, since the creating branch leaves child set.
      if (child == 0) Fail("no key " + component);
      id = child;
    }
    if (began) EndChange(guard);
    return id;
  }

  RawOptions options_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* cache_[kSlots] = {};
  int depth_ = 0;
  int64_t local_changes_ = 0;
  Cursor key_cursor_;
  Cursor value_cursor_;
};

Bulk RawBulk(const std::string& file, RawOptions options) {
  RawStore raw(file, options);
  const RawStore::Path parent = {"Software", kParentName};
  // Makes both parents before the clock starts, as the store's side does.
  int64_t parent_key = raw.CreateKey(parent);

  auto t0 = Clock::now();
  raw.Begin();
  for (int i = 0; i < kKeys; ++i) {
    RawStore::Path path = parent;
    path.push_back(KeyName(i));
    int64_t key = raw.CreateKey(path);
    for (int j = 0; j < kValuesPerKey; ++j) raw.SetValue(key, ValueName(j), Data(i, j));
  }
  // The commit lies inside the timed span, so its sync to disk is part of the write figure.
  raw.Commit();
  auto t1 = Clock::now();

  int keys = 0, values = 0;
  std::string name, value_name, value_data, back;
  for (uint32_t i = 0; raw.EnumKey(parent_key, i, &name); ++i) {
    RawStore::Path path = parent;
    path.push_back(name);
    int64_t key = raw.OpenKey(path);
    for (uint32_t j = 0; raw.EnumValue(key, j, &value_name, &value_data); ++j) {
      // A missing value and a different one both count as failure. The same comparison is made on
      // the store's side, so its cost falls on both.
      if (!raw.QueryValue(key, value_name, &back) || back != value_data) {
        Fail("raw SQLite read back other data");
      }
      ++values;
    }
    ++keys;
  }
  auto t2 = Clock::now();
  if (keys != kKeys || values != kKeys * kValuesPerKey) {
    Fail("raw SQLite enumerated " + std::to_string(keys) + " keys and " + std::to_string(values) +
         " values");
  }
  return {Seconds(t0, t1), Seconds(t1, t2)};
}

double RawSingle(const std::string& file, RawOptions options) {
  RawStore raw(file, options);
  int64_t key = raw.CreateKey({"Software", kParentName, "Single"});
  auto t0 = Clock::now();
  // With no Begin around the loop, each call runs BEGIN IMMEDIATE, the key check, an UPDATE that
  // finds nothing, an INSERT and COMMIT.
  for (int n = 0; n < kSingleWrites; ++n) raw.SetValue(key, ValueName(n), Data(0, n));
  return Seconds(t0, Clock::now());
}

// ---------------------------------------------------------------------------
// Figures.

struct Series {
  std::vector<double> v;
  // Sorts a copy, so the samples keep the order of the runs. Five samples give the third; four
  // give the mean of the second and third. There must be at least one sample, for Min and Max too;
  // main keeps the repeats at 1 or more.
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(v.begin(), v.end()); }
  double Max() const { return *std::max_element(v.begin(), v.end()); }
};

struct Figures {
  Series write, read, total, single;
  void AddBulk(const Bulk& b) {
    write.v.push_back(b.write);
    read.v.push_back(b.read);
    // Summed per run, so the median of the totals can differ from the sum of the two medians.
    total.v.push_back(b.write + b.read);
  }
};

void PrintRow(const char* label, const Series& store, const Series& raw, double scale,
              const char* unit) {
  // Taken from the unscaled medians; scale affects only the printed times. Medians of 1.2 s and
  // 1.0 s give 1.20x, and exactly 1.5 still counts as within the target.
  double ratio = store.Median() / raw.Median();
  std::printf("  %-26s store %9.3f %s (%.3f..%.3f)   raw %9.3f %s (%.3f..%.3f)   %5.2fx  %s\n",
              label, store.Median() * scale, unit, store.Min() * scale, store.Max() * scale,
              raw.Median() * scale, unit, raw.Min() * scale, raw.Max() * scale, ratio,
              ratio <= kTargetRatio ? "within target" : "ABOVE TARGET");
}

void Breakdown(int repeats) {
  struct Variant {
    const char* label;
    RawOptions options;
  };
  RawOptions no_checks;
  no_checks.key_alive = false;
  RawOptions casefold;
  casefold.casefold = true;
  RawOptions version;
  version.version = true;
  RawOptions savepoints;
  savepoints.savepoints = true;
  RawOptions reprepare;
  reprepare.reprepare = true;
  // Filled by position, so it depends on the order of the fields in RawOptions. The first true is
  // the key check, which the baseline has too.
  const RawOptions all = {true, true, true, true, true};
  // The baseline must stay first, because the changes are computed against figures[0].
  const Variant variants[] = {
      {"raw (baseline)", {}},
      {"- key checks", no_checks},
      {"+ Unicode case folding", casefold},
      {"+ PRAGMA data_version", version},
      {"+ SAVEPOINT per change", savepoints},
      {"+ prepare at each use", reprepare},
      {"all of the + above", all},
  };
  constexpr size_t kCount = std::size(variants);
  // Interleaved like the main comparison, so drift of the machine spreads
  // over all variants alike.
  std::vector<Figures> figures(kCount);
  for (int r = 0; r < repeats; ++r) {
    for (size_t k = 0; k < kCount; ++k) {
      // Each round starts one variant later: with seven variants, round 2 runs 2, 3, 4, 5, 6, 0,
      // 1. Each variant still runs once per round.
      size_t v = (k + static_cast<size_t>(r)) % kCount;
      {
        bench::TempDir dir("registry");
        figures[v].AddBulk(RawBulk(dir.File(), variants[v].options));
      }
      bench::TempDir dir("registry");
      figures[v].single.v.push_back(RawSingle(dir.File(), variants[v].options));
    }
  }

  std::printf("\nWhat the store's extras cost: the raw baseline with one of them switched\n"
              "on (or the key checks off), medians of %d; change against the baseline\n",
              repeats);
  std::printf("  %-24s %22s %22s %22s\n", "", "write (ms)", "enumerate+read (ms)",
              "single (ms/write)");
  const Figures& base = figures[0];
  // Prints a value and its signed distance from the baseline, both scaled. 0.250 s against 0.200 s
  // at scale 1e3 gives 250.0 (+50.0); the baseline's own row shows a change of zero.
  auto cell = [](double v, double b, double scale, int digits = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.*f (%+7.*f)", digits, v * scale, digits, (v - b) * scale);
    return std::string(buf);
  };
  for (size_t v = 0; v < kCount; ++v) {
    const Figures& f = figures[v];
    std::printf("  %-24s %22s %22s %22s\n", variants[v].label,
                cell(f.write.Median(), base.write.Median(), 1e3).c_str(),
                cell(f.read.Median(), base.read.Median(), 1e3).c_str(),
                cell(f.single.Median(), base.single.Median(), 1e3 / kSingleWrites, 3).c_str());
  }

  // What preparing (and finalizing) each statement costs on its own.
  constexpr int kPrepares = 20000;
  bench::TempDir dir("registry");
  // Preparing needs a real connection, since SQLite resolves the table and column names against
  // the schema. The statements are never stepped here.
  RawStore raw(dir.File(), {});
  std::printf("\nPrepare and finalize once, median of %d batches of %d, microseconds\n", repeats,
              kPrepares);
  for (int slot = 0; slot < kSlots; ++slot) {
    Series s;
    for (int r = 0; r < repeats; ++r) {
      auto t0 = Clock::now();
      for (int n = 0; n < kPrepares; ++n) raw.PrepareOnce(static_cast<Slot>(slot));
      // Seconds per preparation: a batch of 0.1 s over 20,000 is 5 microseconds once multiplied by
      // 1e6 below.
      s.v.push_back(Seconds(t0, Clock::now()) / kPrepares);
    }
    std::printf("  %7.2f  %s\n", s.Median() * 1e6, kSql[slot]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 5;
  bool breakdown = false;
  for (int i = 1; i < argc; ++i) {
    // A last "--repeats" without a number fails this test and falls through to the usage message.
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      // atoi gives 0 for text that is no number, and the lower bound turns that into one run, so
      // no series stays empty.
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--breakdown") == 0) {
      breakdown = true;
    } else {
      std::fprintf(stderr, "usage: %s [--repeats N] [--breakdown]\n", argv[0]);
      return 2;
    }
  }

  std::printf("Store against raw SQLite %s, same schema, pragmas and statements\n",
              sqlite3_libversion());
  std::printf("medians of %d (min..max); target: store/raw at most %.1fx\n\n", repeats,
              kTargetRatio);

  Figures store, raw;
  // The two sides alternate which goes first, so that neither always meets
  // the warmer (or colder) disk and caches.
  for (int r = 0; r < repeats; ++r) {
    for (int side = 0; side < 2; ++side) {
      bench::TempDir dir("registry");
      // True for the store's turn. In round 0 side 0 is the store and side 1 raw; in round 1 it is
      // the other way round. Both run once per round.
      if ((side == 0) == (r % 2 == 0)) {
        store.AddBulk(StoreBulk(dir.File()));
      } else {
        raw.AddBulk(RawBulk(dir.File(), {}));
      }
    }
  }
  // The single writes get rounds of their own, with fresh folders, so they never run on a file the
  // bulk test has filled.
  for (int r = 0; r < repeats; ++r) {
    for (int side = 0; side < 2; ++side) {
      bench::TempDir dir("registry");
      if ((side == 0) == (r % 2 == 0)) {
        store.single.v.push_back(StoreSingle(dir.File()));
      } else {
        raw.single.v.push_back(RawSingle(dir.File(), {}));
      }
    }
  }

  std::printf("(a) %d keys x %d values\n", kKeys, kValuesPerKey);
  PrintRow("write, one transaction", store.write, raw.write, 1e3, "ms");
  PrintRow("enumerate and read back", store.read, raw.read, 1e3, "ms");
  PrintRow("total", store.total, raw.total, 1e3, "ms");
  std::printf("(b) %d single committed writes\n", kSingleWrites);
  // The samples hold the time of all 500 writes, so the scale divides by that number: 0.5 s prints
  // as 1.000 ms per write.
  PrintRow("per write", store.single, raw.single, 1e3 / kSingleWrites, "ms");
  std::printf("  %-26s store %9.0f writes/s                raw %9.0f writes/s\n", "rate",
              kSingleWrites / store.single.Median(), kSingleWrites / raw.single.Median());

  if (breakdown) Breakdown(repeats);
  // A missed target shows only in the printed rows; the exit status is 0 either way. Failures of a
  // measurement end with 1 through Fail.
  return 0;
}
