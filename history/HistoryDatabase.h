// The history's own SQLite file, $XDG_DATA_HOME/vextramo/history.db: the
// connection, its schema and the statements run on it. It is kept apart
// from the settings store, since it grows large and can be cleared or lost
// without losing a setting.
//
// The schema is built by numbered steps, each run once and recorded in the
// file's user_version, so a later feature adds a table of its own (a zoom
// level per site, say) as one more step, beside the page and visit tables,
// which are the only ones clearing the history empties.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace history {

class HistoryDatabase {
 public:
  // The schema version this program builds.
  static const int kSchemaVersion;

  struct OpenReport {
    bool created = false;     // the file held no history and one was made
    std::string moved_aside;  // a file that was no history database was renamed to this
  };
  // Opens (and creates, with its folder) the database in `file`; ":memory:"
  // gives one that lasts as long as the object. A file that is not a
  // history database is moved aside and a new one made. Null when no
  // database can be had at that path.
  static std::unique_ptr<HistoryDatabase> Open(const std::string& file,
                                               OpenReport* report = nullptr);
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  const std::string& file() const { return file_; }
  sqlite3* handle() const { return db_; }
  int schema_version() const;

  // A statement prepared once per connection, reset and unbound when the
  // guard goes.
  class Statement {
   public:
    Statement(HistoryDatabase& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return s_ != nullptr; }
    Statement& Bind(int i, int64_t v);
    Statement& Bind(int i, double v);
    Statement& Bind(int i, std::string_view v);
    // True for each row; false at the end or on an error.
    bool Row();
    // True when the statement ran to its end.
    bool Done();
    int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
    double Real(int i) const { return sqlite3_column_double(s_, i); }
    std::string Text(int i) const;

   private:
    sqlite3_stmt* s_ = nullptr;
  };

  // All-or-nothing group of changes; rolled back unless committed. Inside
  // another one it is part of it.
  class Transaction {
   public:
    explicit Transaction(HistoryDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return began_; }
    bool Commit();

   private:
    void Rollback();
    HistoryDatabase& db_;
    bool nested_ = false;
    bool began_ = false;
    bool done_ = false;
  };

  bool Exec(const char* sql);

 private:
  explicit HistoryDatabase(std::string file) : file_(std::move(file)) {}
  sqlite3_stmt* Prepare(const std::string& sql);
  bool Migrate();

  std::string file_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace history
