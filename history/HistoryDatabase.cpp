#include "history/HistoryDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "history/Frecency.h"
#include "platform/Paths.h"

namespace history {
namespace {

// "VxHi": tells a history file from any other SQLite file.
constexpr int kApplicationId = 0x56784869;
constexpr int kBusyTimeoutMs = 5000;

// The schema, one step per version. Pages are the addresses visited, with
// their title, visit count, last visit and frecency key (Frecency.h);
// visits the time of each visit (of the page url_id; the store removes a
// page only once it has no visits, and no foreign key says so, as one would
// make emptying the tables cost a row at a time); hosts the web hosts visited, which the
// address boxes complete inline; urls_fts indexes the pages' search text by
// trigrams, so any part of three characters or more is found without a scan.
const char* const kSteps[] = {
    R"sql(
CREATE TABLE urls(
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  host TEXT NOT NULL DEFAULT '',
  visit_count INTEGER NOT NULL DEFAULT 0,
  last_visit INTEGER NOT NULL DEFAULT 0,
  frecency REAL NOT NULL DEFAULT 0,
  search TEXT NOT NULL DEFAULT ''
);
CREATE INDEX urls_by_frecency ON urls(frecency DESC, search);
CREATE INDEX urls_by_host ON urls(host);
CREATE TABLE visits(
  id INTEGER PRIMARY KEY,
  url_id INTEGER NOT NULL,
  visit_time INTEGER NOT NULL
);
CREATE INDEX visits_by_time ON visits(visit_time);
CREATE INDEX visits_by_url ON visits(url_id, visit_time);
CREATE TABLE hosts(
  host TEXT PRIMARY KEY,
  bare TEXT NOT NULL,
  scheme TEXT NOT NULL,
  frecency REAL NOT NULL
) WITHOUT ROWID;
CREATE INDEX hosts_by_bare ON hosts(bare);
CREATE VIRTUAL TABLE urls_fts USING fts5(search, content='urls', content_rowid='id',
                                         tokenize='trigram case_sensitive 0');
CREATE TRIGGER urls_fts_insert AFTER INSERT ON urls BEGIN
  INSERT INTO urls_fts(rowid, search) VALUES (new.id, new.search);
END;
CREATE TRIGGER urls_fts_delete AFTER DELETE ON urls BEGIN
  INSERT INTO urls_fts(urls_fts, rowid, search) VALUES ('delete', old.id, old.search);
END;
CREATE TRIGGER urls_fts_update AFTER UPDATE OF search ON urls BEGIN
  INSERT INTO urls_fts(urls_fts, rowid, search) VALUES ('delete', old.id, old.search);
  INSERT INTO urls_fts(rowid, search) VALUES (new.id, new.search);
END;
)sql",
    // Step 2: the zoom level of each site (host) the user zoomed, kept
    // apart from the history: clearing the history leaves it.
    R"sql(
CREATE TABLE site_zoom(
  host TEXT PRIMARY KEY,
  level REAL NOT NULL
) WITHOUT ROWID;
)sql",
};

int PragmaInt(sqlite3* db, const char* pragma, bool* ok) {
  sqlite3_stmt* s = nullptr;
  int value = 0;
  *ok =
      sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
  if (*ok) value = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return value;
}

// logsum(key): the key of the scores of a group of rows added (Frecency.h).
void LogSumStep(sqlite3_context* context, int, sqlite3_value** values) {
  auto* sum = static_cast<double*>(sqlite3_aggregate_context(context, sizeof(double) * 2));
  if (!sum) return;
  const double key = sqlite3_value_double(values[0]);
  // sum[1] flags that sum[0] holds a key.
  sum[0] = sum[1] != 0 ? AddKeys(sum[0], key) : key;
  sum[1] = 1;
}

void LogSumFinal(sqlite3_context* context) {
  auto* sum = static_cast<double*>(sqlite3_aggregate_context(context, 0));
  if (sum && sum[1] != 0) {
    sqlite3_result_double(context, sum[0]);
  } else {
    sqlite3_result_null(context);
  }
}

}  // namespace

const int HistoryDatabase::kSchemaVersion = static_cast<int>(std::size(kSteps));

std::unique_ptr<HistoryDatabase> HistoryDatabase::Open(const std::string& file,
                                                       OpenReport* report) {
  OpenReport local;
  OpenReport& rep = report ? *report : local;
  rep = {};
  const bool memory = file == ":memory:";
  if (!memory) {
    std::error_code ec;
    auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      ::chmod(folder.c_str(), 0700);
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<HistoryDatabase> db(new HistoryDatabase(file));
    if (sqlite3_open_v2(file.c_str(), &db->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      return nullptr;
    }
    if (!memory) ::chmod(file.c_str(), 0600);
    sqlite3_busy_timeout(db->db_, kBusyTimeoutMs);
    bool ok = false;
    const int app_id = PragmaInt(db->db_, "PRAGMA application_id", &ok);
    const int version = ok ? PragmaInt(db->db_, "PRAGMA user_version", &ok) : 0;
    const int tables = ok ? PragmaInt(db->db_, "SELECT count(*) FROM sqlite_master", &ok) : 0;
    const bool fresh = ok && app_id == 0 && version == 0 && tables == 0;
    if (!ok || (!fresh && app_id != kApplicationId)) {
      db.reset();
      if (memory) return nullptr;
      std::string moved = platform::MoveDamagedDatabaseAside(file);
      if (moved.empty()) return nullptr;
      rep.moved_aside = moved;
      continue;
    }
    sqlite3_create_function_v2(db->db_, "logsum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, LogSumStep, LogSumFinal, nullptr);
    // History is worth less than settings: a crash may lose the last visits,
    // never the file.
    db->Exec("PRAGMA journal_mode=WAL");
    db->Exec("PRAGMA synchronous=NORMAL");
    // What is deleted (a cleared history) is overwritten, not left in free pages.
    db->Exec("PRAGMA secure_delete=ON");
    if (!db->Migrate()) return nullptr;
    rep.created = fresh;
    return db;
  }
  return nullptr;
}

HistoryDatabase::~HistoryDatabase() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

bool HistoryDatabase::Migrate() {
  Transaction tx(*this);
  if (!tx.ok()) return false;
  bool ok = false;
  int version = PragmaInt(db_, "PRAGMA user_version", &ok);
  if (!ok) return false;
  // A file a later program has built further is used as it stands: its
  // further steps only add what this program does not read.
  for (; version < kSchemaVersion; ++version) {
    if (!Exec(kSteps[version])) return false;
  }
  Exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
  if (!Exec(("PRAGMA user_version=" + std::to_string(std::max(version, kSchemaVersion))).c_str())) {
    return false;
  }
  return tx.Commit();
}

int HistoryDatabase::schema_version() const {
  bool ok = false;
  return PragmaInt(db_, "PRAGMA user_version", &ok);
}

bool HistoryDatabase::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3_stmt* HistoryDatabase::Prepare(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

HistoryDatabase::Statement::Statement(HistoryDatabase& db, const std::string& sql)
    : s_(db.Prepare(sql)) {}

HistoryDatabase::Statement::~Statement() {
  if (!s_) return;
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

HistoryDatabase::Statement& HistoryDatabase::Statement::Bind(int i, int64_t v) {
  if (s_) sqlite3_bind_int64(s_, i, v);
  return *this;
}

HistoryDatabase::Statement& HistoryDatabase::Statement::Bind(int i, double v) {
  if (s_) sqlite3_bind_double(s_, i, v);
  return *this;
}

HistoryDatabase::Statement& HistoryDatabase::Statement::Bind(int i, std::string_view v) {
  // An empty text is bound as text, never as NULL.
  if (s_)
    sqlite3_bind_text(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                      SQLITE_TRANSIENT);
  return *this;
}

bool HistoryDatabase::Statement::Row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }

bool HistoryDatabase::Statement::Done() {
  if (!s_) return false;
  int rc;
  while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

std::string HistoryDatabase::Statement::Text(int i) const {
  const unsigned char* p = sqlite3_column_text(s_, i);
  return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s_, i))
           : std::string();
}

HistoryDatabase::Transaction::Transaction(HistoryDatabase& db) : db_(db) {
  // Inside another transaction this one is a savepoint of it.
  nested_ = sqlite3_get_autocommit(db_.db_) == 0;
  began_ = db_.Exec(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

HistoryDatabase::Transaction::~Transaction() {
  if (began_ && !done_) Rollback();
}

void HistoryDatabase::Transaction::Rollback() {
  if (nested_) {
    db_.Exec("ROLLBACK TO nested");
    db_.Exec("RELEASE nested");
  } else {
    db_.Exec("ROLLBACK");
  }
}

bool HistoryDatabase::Transaction::Commit() {
  if (!began_ || done_) return false;
  done_ = true;
  if (db_.Exec(nested_ ? "RELEASE nested" : "COMMIT")) return true;
  Rollback();
  return false;
}

}  // namespace history
