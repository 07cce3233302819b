// The store that keeps settings, tab groups and the hand-off address.
//
// It is a tree of keys under two hives, each key holding named string
// values, kept in one SQLite file. Key and value names compare without regard
// to letter case (Unicode case folding) and keep the spelling they were first
// created with. Subkeys enumerate in case-insensitive name order, values in
// the order they were first created; replacing a value keeps its place.
// Operations answer with the numeric codes the rest of the system expects
// (0 for success, 259 at the end of an enumeration, and so on), so that
// ShowEnumError can show a text for any failure.
//
// Two processes may use the file at once: the file is in WAL mode with a busy
// timeout, and every commit is durable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/KeyPath.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Answers of store operations.
namespace reg {
constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;   // no such key or value
constexpr long kAccessDenied = 5;   // the file cannot be written
constexpr long kInvalidHandle = 6;  // a key that was never opened
constexpr long kOutOfMemory = 14;
constexpr long kInvalidParameter = 87;  // a bad key name (empty, or with a backslash)
constexpr long kMoreData = 234;         // a name or data longer than the caller accepts
constexpr long kNoMoreItems = 259;      // the end of an enumeration
constexpr long kDiskFull = 112;         // no room left for the change
constexpr long kBadDb = 1009;           // the file is damaged
constexpr long kKeyDeleted = 1018;      // the key was deleted while open
constexpr long kCancelled = 1223;       // the user cancelled the change
constexpr long kBusy = 170;             // another process held the file too long
constexpr long kAlreadyExists = 183;    // the name is taken by another key or value
}  // namespace reg

enum class Hive { LocalMachine = 1, CurrentUser = 2 };

// An open key: a reference to a key row. Cheap to copy; closing is implicit.
struct Key {
  int64_t id = 0;
  bool valid() const { return id != 0; }
};

class Registry {
 public:
  // What opening the file found.
  struct OpenReport {
    bool created = false;     // the file held no store and one was made
    std::string moved_aside;  // a damaged file was renamed to this path
  };
  // Called inside the transaction that creates a fresh store, so a fresh
  // store is never seen without what this writes.
  using Seeder = std::function<void(Registry&)>;

  // How the file is opened. A store the process may not write (a read-only
  // file) opens for reading either way; then every change answers
  // kAccessDenied.
  enum class Access { kReadWrite, kReadOnly };

  // Opens the store in `file`, creating the file and its folder when missing.
  // A file that is not a valid store is moved aside and a fresh store is made.
  // Returns null only when no store can be had at that path at all.
  static std::unique_ptr<Registry> Open(const std::string& file, OpenReport* report = nullptr,
                                        const Seeder& seed = {},
                                        Access access = Access::kReadWrite);
  // A second connection to this store's file, with the same access, for
  // work on another thread (a connection belongs to one thread).
  // Null when the file cannot be opened again.
  std::unique_ptr<Registry> Reopen() const;
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  const std::string& file() const { return file_; }
  bool read_only() const;

  // Opens a key, creating it and every missing key above it.
  long CreateKey(Hive hive, const KeyPath& path, Key* out);
  // Opens an existing key; kFileNotFound when it or a key above it is missing.
  long OpenKey(Hive hive, const KeyPath& path, Key* out);
  // Deletes a key with every key and value below it.
  long DeleteKey(Hive hive, const KeyPath& path);

  long SetValue(Key key, std::string_view name, std::string_view data);
  long QueryValue(Key key, std::string_view name, std::string* data);
  long DeleteValue(Key key, std::string_view name);

  // The value at `index` in creation order. A name longer than `max_name` or
  // data longer than `max_data` bytes answers kMoreData (the caller's buffer
  // would be too small), with nothing stored in the outputs.
  long EnumValue(Key key, uint32_t index, std::string* name, std::string* data,
                 size_t max_name = SIZE_MAX, size_t max_data = SIZE_MAX);
  // The subkey at `index` in case-insensitive name order.
  long EnumKey(Key key, uint32_t index, std::string* name);

  // Whether a change waits for another process that holds the file, up to
  // the busy timeout, or answers kBusy at once (a change made again later
  // anyway, which should not hold up the window).
  enum class Wait { kUpToTimeout, kNo };

  // All-or-nothing group of changes. Nested guards become savepoints. A guard
  // that is destroyed without Commit() rolls its changes back.
  class Transaction {
   public:
    explicit Transaction(Registry& registry, Wait wait = Wait::kUpToTimeout);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Returns kSuccess, or the error that made the commit fail (then the
    // changes are rolled back).
    long Commit();
    // True when the transaction could be started; status() says why not.
    bool ok() const { return status_ == reg::kSuccess; }
    long status() const { return status_; }

   private:
    Registry& registry_;
    long status_;
    int depth_ = 0;
    bool done_ = false;
  };

  // One consistent view of the store for a run of reads, such as a walk by
  // index: the reads inside see one state of the file and take its read
  // lock once, instead of once per read. Inside a Transaction it adds
  // nothing. It is meant for reads only: a change made inside it would be
  // committed when it ends, and could fail as busy if another process
  // changed the file after the view began.
  class ReadTransaction {
   public:
    explicit ReadTransaction(Registry& registry);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

   private:
    Registry& registry_;
    bool began_ = false;
  };

  // The connection itself, for the tables that the layers above keep beside
  // the keys in the same file (titles of group items, the search index).
  // Their changes belong to the Transaction that is open at the time.
  sqlite3* connection() const { return db_; }
  // Turns an SQLite result into the store's answer.
  long Answer(int rc) const { return Translate(rc); }

  // Case folding used for names; exposed for the code that sorts names the
  // way the store enumerates them.
  static std::string Fold(std::string_view name);

 private:
  explicit Registry(std::string file);
  // Opens the connection with the access asked for, its busy timeout and
  // durable commits.
  bool Connect();
  long Prepare(const char* sql, sqlite3_stmt** stmt);
  long Exec(const char* sql);
  long KeyAlive(Key key);
  long FindChild(int64_t parent, std::string_view name, int64_t* id);
  long Walk(Hive hive, const KeyPath& path, bool create, Key* out);
  long DeleteTree(int64_t id);
  long Translate(int rc) const;
  void ForgetCursors() {
    key_cursor_ = {};
    value_cursor_ = {};
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::string file_;
  int tx_depth_ = 0;
  // Enumerations walk by index; remembering the last row makes the walk of
  // index i + 1 after index i cost one index step instead of i + 1.
  struct Cursor {
    int64_t key = 0;
    uint32_t index = 0;
    std::string fold;   // subkeys: fold of the row at index
    int64_t rowid = 0;  // values: rowid of the row at index
    int64_t version = -1;
  };
  Cursor key_cursor_;
  Cursor value_cursor_;
  int64_t local_changes_ = 0;
  Access access_ = Access::kReadWrite;
  int64_t Version();
};

// The store the program runs on. The application installs it at start-up;
// tests install their own.
Registry& Store();
bool HasStore();
std::unique_ptr<Registry> InstallStore(std::unique_ptr<Registry> store);

}  // namespace platform
