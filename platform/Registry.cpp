/*
 * Keeps a tree of keys and named values in two SQLite tables and answers its operations with
 * numeric codes. Open checks the file, renames an unusable one aside, creates the schema when the
 * file is empty, and hands back a connection. Path operations go through Walk, which looks up one
 * component at a time and yields a Key holding a row id for the value and enumeration methods. The
 * methods share cached statements, a transaction depth and a local change count; that count, mixed
 * into Version, decides whether an enumeration may resume from its cursor.
 */
#include "platform/Registry.h"

#include <glib.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Paths.h"

namespace platform {
namespace {

// Written into the file header so that a file of another program is not
// taken for a store ("VXRG").
constexpr int kApplicationId = 0x56585247;
// Stored as user_version. Check calls a store with any other number invalid, so changing this
// makes a writable Open rename existing stores aside and start fresh ones.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// The ids 1 and 2 of the hive rows must equal the values of enum Hive, because Walk starts from
// the hive number as a row id. UNIQUE(parent, fold) keeps names that differ only in case from
// coexisting and also gives EnumKey its order; vals_order does the latter for EnumValue.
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

// A use of one of the connection's cached statements: it is reset and its
// bindings cleared on every path, ready for the next use.
class Stmt {
 public:
  Stmt() = default;
  ~Stmt() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt** out() { return &s_; }
  sqlite3_stmt* get() const { return s_; }
  void Text(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers may pass a temporary such
    // as the result of Fold.
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Blob(int i, std::string_view v) {
    // A zero-length blob must still be bound as a blob, not as NULL.
    sqlite3_bind_blob(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                      SQLITE_TRANSIENT);
  }
  void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  int Step() { return sqlite3_step(s_); }
  int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }
  std::string ColStr(int i) const {
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    // SQLite returns a null pointer for a zero-length blob, which becomes an empty string here.
    // Passing the length keeps zero bytes inside the data.
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Answers whether the open connection holds a usable store, or the file is
// still empty (a store can be created in it).
enum class Health { Empty, Valid, Invalid };

// Reads the two header numbers and the table count first, and runs the slower page check only on a
// file that carries this program's marks. A failing query, as on a file that is not a database,
// counts as Invalid.
Health Check(sqlite3* db) {
  int app_id = 0, version = 0, tables = 0;
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return Health::Invalid;
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) app_id = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return Health::Invalid;
  }
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT count(*) FROM sqlite_master), user_version "
                           "FROM pragma_user_version",
                           -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return Health::Invalid;
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      tables = sqlite3_column_int(s, 0);
      version = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return Health::Invalid;
  }
  // All three must be zero: a database of another program may have no application id, but its
  // tables keep it from being taken for an empty file.
  if (app_id == 0 && tables == 0 && version == 0) return Health::Empty;
  if (app_id != kApplicationId || version != kSchemaVersion) return Health::Invalid;
  sqlite3_stmt* s = nullptr;
  bool ok = false;
  // quick_check reports a sound file as a single row "ok"; otherwise the first row describes a
  // problem.
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(s, 0);
    ok = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
  }
  sqlite3_finalize(s);
  return ok ? Health::Valid : Health::Invalid;
}

std::unique_ptr<Registry> g_store;

}  // namespace

// Lookups compare this folded form, never the spelling, so "Tabs" and "TABS" both become "tabs"
// and meet the same row. The result is stored in the fold columns, so a change to the folding
// would leave existing rows unreachable under names that now fold differently.
std::string Registry::Fold(std::string_view name) {
  if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    gchar* folded = g_utf8_casefold(name.data(), static_cast<gssize>(name.size()));
    std::string out(folded);
    g_free(folded);
    return out;
  }
  // Not UTF-8: fold what can be folded safely, byte by byte.
  std::string out(name);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

Registry::Registry(std::string file) : file_(std::move(file)) {}

Registry::~Registry() {
  // Statements must be finalized before the close, since sqlite3_close_v2 keeps the connection
  // alive until its last statement is gone.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

std::unique_ptr<Registry> Registry::Open(const std::string& file, OpenReport* report,
                                         const Seeder& seed, Access access) {
  OpenReport local;
  OpenReport& rep = report ? *report : local;
  rep = {};
  std::error_code ec;
  auto folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }

  // The first pass may find an invalid file and rename it; the second then works on the fresh file
  // that Connect creates. If that one is invalid too, the loop ends and the caller gets null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<Registry> reg(new Registry(file));
    reg->access_ = access;
    if (!reg->Connect()) return nullptr;
    Health health = Check(reg->db_);
    if (health != Health::Valid && reg->read_only()) return nullptr;  // nothing to read
    if (health == Health::Invalid) {
      // The connection has to be closed before its file is renamed and the shared-memory file
      // removed.
      reg.reset();
      std::string moved = MoveDamagedDatabaseAside(file);
      // An empty name with the file gone means there is nothing left in the way, so the second
      // pass can still go ahead.
      if (moved.empty() && std::filesystem::exists(file)) return nullptr;
      if (!moved.empty()) rep.moved_aside = moved;
      continue;  // start again on a fresh file
    }
    if (!reg->read_only() && reg->Exec("PRAGMA journal_mode=WAL") != reg::kSuccess) {
      // Another process may be switching the mode at this moment; WAL is
      // persistent, so a failure here is not fatal once the file is in WAL.
    }
    if (health == Health::Empty) {
      // The early returns below leave this guard uncommitted, so a failed creation rolls back and
      // the file stays empty for a later try.
      Transaction tx(*reg);
      if (!tx.ok()) return nullptr;
      // Another process may have created the store while this one waited.
      if (Check(reg->db_) == Health::Empty) {
        if (reg->Exec(kSchema) != reg::kSuccess) return nullptr;
        // Both numbers live in the database header and are part of the transaction, so other
        // processes see the tables, the marks and the seeded content together or not at all.
        reg->Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
        reg->Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        if (seed) seed(*reg);
        if (tx.Commit() != reg::kSuccess) return nullptr;
        rep.created = true;
      }
    }
    return reg;
  }
  return nullptr;
}

bool Registry::Connect() {
  int flags = access_ == Access::kReadOnly ? SQLITE_OPEN_READONLY
                                           : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // A failed open usually still leaves a handle in db_, which the destructor closes when the
  // caller drops the object.
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 0);
  Exec("PRAGMA synchronous=FULL");
  return true;
}

std::unique_ptr<Registry> Registry::Reopen() const {
  std::unique_ptr<Registry> reg(new Registry(file_));
  reg->access_ = access_;
  if (!reg->Connect()) return nullptr;
  return reg;
}

// Asks the connection rather than access_, because SQLite may fall back to reading only when a
// file opened for read and write cannot be written.
bool Registry::read_only() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

long Registry::Translate(int rc) const {
  // The low byte is the primary result code, so extended codes map as well: SQLITE_BUSY_SNAPSHOT
  // is 517, and 517 & 0xff is 5, SQLITE_BUSY.
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return reg::kSuccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return reg::kBusy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return reg::kAccessDenied;
    case SQLITE_NOMEM:
      return reg::kOutOfMemory;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return reg::kBadDb;
    case SQLITE_FULL:
      return reg::kDiskFull;
    default:
      return 1016;  // the store's input or output failed
  }
}

// The statement stays owned by the cache and is shared by everyone who asks for the same SQL text.
// Two uses of one text must therefore not overlap: the first Stmt has to go out of scope before
// the next binds or steps it.
long Registry::Prepare(const char* sql, sqlite3_stmt** stmt) {
  // Statements are prepared once per connection; preparing costs more than
  // running most of them.
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    *stmt = it->second;
    return reg::kSuccess;
  }
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    return Translate(rc);
  }
  statements_.emplace(sql, *stmt);
  return reg::kSuccess;
}

long Registry::Exec(const char* sql) {
  return Translate(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

// data_version changes when another connection commits, but not for this connection's own changes,
// which local_changes_ covers. With data_version 3 and 5 local changes the result is 3 *
// 4294967296 + 5 = 12884901893. Code here that changes rows must raise the count, or cursors would
// outlive the change.
int64_t Registry::Version() {
  Stmt s;
  int64_t data_version = 0;
  if (Prepare("PRAGMA data_version", s.out()) == reg::kSuccess && s.Step() == SQLITE_ROW) {
    data_version = s.ColInt(0);
  }
  return (data_version << 32) ^ local_changes_;
}

long Registry::KeyAlive(Key key) {
  if (!key.valid()) return reg::kInvalidHandle;
  Stmt s;
  if (long e = Prepare("SELECT 1 FROM keys WHERE id=?", s.out())) return e;
  s.Int(1, key.id);
  int rc = s.Step();
  if (rc == SQLITE_ROW) return reg::kSuccess;
  if (rc == SQLITE_DONE) return reg::kKeyDeleted;
  return Translate(rc);
}

long Registry::FindChild(int64_t parent, std::string_view name, int64_t* id) {
  Stmt s;
  if (long e = Prepare("SELECT id FROM keys WHERE parent=? AND fold=?", s.out())) return e;
  s.Int(1, parent);
  s.Text(2, Fold(name));
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    *id = s.ColInt(0);
    return reg::kSuccess;
  }
  if (rc == SQLITE_DONE) return reg::kFileNotFound;
  return Translate(rc);
}

// Looks up each component below the id found so far; an empty path yields the hive itself. The
// write lock is taken only at the first missing component, so opening or re-creating an existing
// key does not wait for writers. A return on error after that point rolls back the keys already
// inserted.
long Registry::Walk(Hive hive, const KeyPath& path, bool create, Key* out) {
  *out = {};
  if (!path.valid()) return reg::kInvalidParameter;
  int64_t id = static_cast<int64_t>(hive);
  // Creating a chain of keys is one change: all of it or none.
  std::optional<Transaction> tx;
  for (const auto& component : path.components()) {
    int64_t child = 0;
    long e = FindChild(id, component, &child);
    if (e == reg::kFileNotFound && create) {
      if (!tx) {
        tx.emplace(*this);
        if (!tx->ok()) return tx->status();
        // The chain may have been made by another process meanwhile.
        e = FindChild(id, component, &child);
      }
      if (e == reg::kFileNotFound) {
        Stmt s;
        if (long pe = Prepare("INSERT INTO keys(parent, name, fold) VALUES(?,?,?)", s.out())) {
          return pe;
        }
        s.Int(1, id);
        s.Text(2, component);
        s.Text(3, Fold(component));
        int rc = s.Step();
        if (rc != SQLITE_DONE) return Translate(rc);
        child = sqlite3_last_insert_rowid(db_);
        ++local_changes_;
        e = reg::kSuccess;
      }
    }
    if (e != reg::kSuccess) return e;
    id = child;
  }
  if (tx) {
    if (long e = tx->Commit()) return e;
  }
  out->id = id;
  return reg::kSuccess;
}

long Registry::CreateKey(Hive hive, const KeyPath& path, Key* out) {
  return Walk(hive, path, true, out);
}

long Registry::OpenKey(Hive hive, const KeyPath& path, Key* out) {
  return Walk(hive, path, false, out);
}

// Removes the deepest keys first: for A holding B holding C, the rows go in the order C, B, A. It
// is not atomic by itself and relies on the transaction DeleteKey has open.
long Registry::DeleteTree(int64_t id) {
  std::vector<int64_t> children;
  {
    // The ids are collected and the statement released before the recursion, because the nested
    // call uses the same cached statement and would reset this loop.
    Stmt s;
    if (long e = Prepare("SELECT id FROM keys WHERE parent=?", s.out())) return e;
    s.Int(1, id);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) children.push_back(s.ColInt(0));
    if (rc != SQLITE_DONE) return Translate(rc);
  }
  for (int64_t child : children) {
    if (long e = DeleteTree(child)) return e;
  }
  for (const char* sql : {"DELETE FROM vals WHERE key=?", "DELETE FROM keys WHERE id=?"}) {
    Stmt s;
    if (long e = Prepare(sql, s.out())) return e;
    s.Int(1, id);
    int rc = s.Step();
    if (rc != SQLITE_DONE) return Translate(rc);
  }
  return reg::kSuccess;
}

long Registry::DeleteKey(Hive hive, const KeyPath& path) {
  if (path.empty()) return reg::kAccessDenied;  // a hive itself cannot go
  // Taken before the lookup, so no other process can delete the key or add subkeys between finding
  // it and removing the tree.
  Transaction tx(*this);
  if (!tx.ok()) return tx.status();
  Key key;
  if (long e = OpenKey(hive, path, &key)) return e;
  if (long e = DeleteTree(key.id)) return e;
  ++local_changes_;
  return tx.Commit();
}

long Registry::SetValue(Key key, std::string_view name, std::string_view data) {
  // One statement changes the store, the update or the insert, so this needs
  // no transaction of its own.
  if (long e = KeyAlive(key)) return e;
  // An existing value keeps its row, and so its place in the enumeration,
  // and the spelling of its name.
  Stmt up;
  if (long e = Prepare("UPDATE vals SET data=? WHERE key=? AND fold=?", up.out())) return e;
  up.Blob(1, data);
  up.Int(2, key.id);
  up.Text(3, Fold(name));
  int rc = up.Step();
  if (rc != SQLITE_DONE) return Translate(rc);
  // The count covers matched rows even when the new data equals the old, so zero means that the
  // value does not exist yet.
  if (sqlite3_changes(db_) == 0) {
    Stmt ins;
    if (long e = Prepare("INSERT INTO vals(key, name, fold, data) VALUES(?,?,?,?)", ins.out())) {
      return e;
    }
    ins.Int(1, key.id);
    ins.Text(2, name);
    ins.Text(3, Fold(name));
    ins.Blob(4, data);
    rc = ins.Step();
    if (rc != SQLITE_DONE) return Translate(rc);
  }
  ++local_changes_;
  return reg::kSuccess;
}

long Registry::QueryValue(Key key, std::string_view name, std::string* data) {
  Stmt s;
  if (long e = Prepare("SELECT data FROM vals WHERE key=? AND fold=?", s.out())) return e;
  s.Int(1, key.id);
  s.Text(2, Fold(name));
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    if (data) *data = s.ColStr(0);
    return reg::kSuccess;
  }
  if (rc != SQLITE_DONE) return Translate(rc);
  // The extra query runs only on a miss. It tells a missing value (2) from a deleted key (1018) or
  // a key never opened (6).
  if (long e = KeyAlive(key)) return e;
  return reg::kFileNotFound;
}

long Registry::DeleteValue(Key key, std::string_view name) {
  if (long e = KeyAlive(key)) return e;
  Stmt s;
  if (long e = Prepare("DELETE FROM vals WHERE key=? AND fold=?", s.out())) return e;
  s.Int(1, key.id);
  s.Text(2, Fold(name));
  int rc = s.Step();
  if (rc != SQLITE_DONE) return Translate(rc);
  if (sqlite3_changes(db_) == 0) return reg::kFileNotFound;
  ++local_changes_;
  return reg::kSuccess;
}

long Registry::EnumValue(Key key, uint32_t index, std::string* name, std::string* data,
                         size_t max_name, size_t max_data) {
  if (long e = KeyAlive(key)) return e;
  int64_t version = Version();
  Stmt s;
  // The cursor is usable only for the same key, an unchanged store and the next index. After index
  // 4, a call for 5 seeks past the remembered row; a repeat of 4 or a jump to 9 counts rows with
  // OFFSET instead.
  bool step_on = value_cursor_.key == key.id && value_cursor_.version == version &&
                 value_cursor_.index + 1 == index;
  if (step_on) {
    if (long e = Prepare("SELECT id, name, data FROM vals WHERE key=? AND id>? ORDER BY id LIMIT 1",
                         s.out())) {
      return e;
    }
    s.Int(1, key.id);
    s.Int(2, value_cursor_.rowid);
  } else {
    if (long e = Prepare("SELECT id, name, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?",
                         s.out())) {
      return e;
    }
    s.Int(1, key.id);
    s.Int(2, index);
  }
  int rc = s.Step();
  if (rc == SQLITE_DONE) return reg::kNoMoreItems;
  if (rc != SQLITE_ROW) return Translate(rc);
  // Stored before the size check, so a caller that gets kMoreData and moves on to the next index
  // still continues from this row.
  value_cursor_ = {key.id, index, {}, s.ColInt(0), version};
  std::string n = s.ColStr(1);
  std::string d = s.ColStr(2);
  if (n.size() > max_name || d.size() > max_data) return reg::kMoreData;
  if (name) *name = std::move(n);
  if (data) *data = std::move(d);
  return reg::kSuccess;
}

long Registry::EnumKey(Key key, uint32_t index, std::string* name) {
  if (long e = KeyAlive(key)) return e;
  int64_t version = Version();
  Stmt s;
  bool step_on =
      key_cursor_.key == key.id && key_cursor_.version == version && key_cursor_.index + 1 == index;
  if (step_on) {
    // Resuming by fold works because it is both the sort column and unique under one parent, so no
    // subkey is skipped or repeated.
    if (long e =
            Prepare("SELECT name, fold FROM keys WHERE parent=? AND fold>? ORDER BY fold LIMIT 1",
                    s.out())) {
      return e;
    }
    s.Int(1, key.id);
    s.Text(2, key_cursor_.fold);
  } else {
    if (long e = Prepare(
            "SELECT name, fold FROM keys WHERE parent=? ORDER BY fold LIMIT 1 OFFSET ?", s.out())) {
      return e;
    }
    s.Int(1, key.id);
    s.Int(2, index);
  }
  int rc = s.Step();
  if (rc == SQLITE_DONE) return reg::kNoMoreItems;
  if (rc != SQLITE_ROW) return Translate(rc);
  key_cursor_ = {key.id, index, s.ColStr(1), 0, version};
  if (name) *name = s.ColStr(0);
  return reg::kSuccess;
}

// The depth at construction picks the command: 0 begins a real transaction, while a third nested
// guard sees 2 and opens savepoint sp2. The depth rises only on success, so a guard that failed to
// start leaves nothing to undo.
Registry::Transaction::Transaction(Registry& registry, Wait wait) : registry_(registry) {
  depth_ = registry_.tx_depth_;
  if (depth_ == 0) {
    // IMMEDIATE takes the write lock now, so the changes inside cannot meet
    // a busy file halfway through, nor wait there.
    if (wait == Wait::kNo) sqlite3_busy_timeout(registry_.db_, 0);
    status_ = registry_.Exec("BEGIN IMMEDIATE");
    // Restored whether or not BEGIN succeeded, so later operations on the connection wait as
    // usual.
    if (wait == Wait::kNo) sqlite3_busy_timeout(registry_.db_, kBusyTimeoutMs);
  } else {
    status_ = registry_.Exec(("SAVEPOINT sp" + std::to_string(depth_)).c_str());
  }
  if (status_ == reg::kSuccess) ++registry_.tx_depth_;
}

long Registry::Transaction::Commit() {
  // A second call after a successful commit does nothing and answers kSuccess; a guard that never
  // started answers with its start error.
  if (status_ != reg::kSuccess || done_) return status_;
  long e = depth_ == 0 ? registry_.Exec("COMMIT")
                       : registry_.Exec(("RELEASE sp" + std::to_string(depth_)).c_str());
  if (e != reg::kSuccess) return e;  // the destructor rolls back
  done_ = true;
  --registry_.tx_depth_;
  return reg::kSuccess;
}

Registry::Transaction::~Transaction() {
  if (status_ != reg::kSuccess || done_) return;
  if (depth_ == 0) {
    registry_.Exec("ROLLBACK");
  } else {
    std::string sp = "sp" + std::to_string(depth_);
    registry_.Exec(("ROLLBACK TO " + sp).c_str());
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must also be released.
    registry_.Exec(("RELEASE " + sp).c_str());
  }
  --registry_.tx_depth_;
  // A cursor set inside the group may point at a row the rollback removed, so its version is
  // outdated and both cursors are dropped.
  ++registry_.local_changes_;
  registry_.ForgetCursors();
}

Registry::ReadTransaction::ReadTransaction(Registry& registry) : registry_(registry) {
  if (registry_.tx_depth_ != 0) return;
  // A deferred BEGIN takes no lock until the first read, and then the read
  // lock only: writers of other processes are not held up.
  began_ = registry_.Exec("BEGIN") == reg::kSuccess;
  // Counting this as a level makes a Transaction opened inside use a savepoint, since SQLite
  // refuses a BEGIN within a transaction.
  if (began_) ++registry_.tx_depth_;
}

Registry::ReadTransaction::~ReadTransaction() {
  if (!began_) return;
  if (registry_.Exec("COMMIT") != reg::kSuccess) {
    registry_.Exec("ROLLBACK");
    ++registry_.local_changes_;
    registry_.ForgetCursors();
  }
  --registry_.tx_depth_;
}

// Dereferences the pointer unchecked, so a store must have been installed; HasStore tells whether
// one is.
Registry& Store() { return *g_store; }
bool HasStore() { return g_store != nullptr; }
// Hands the previous store back to the caller, who then owns it and can install it again;
// discarding the result closes it. Passing null leaves no store installed.
std::unique_ptr<Registry> InstallStore(std::unique_ptr<Registry> store) {
  std::swap(g_store, store);
  return store;
}

}  // namespace platform
