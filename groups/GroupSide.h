// The tables the group store keeps beside the group keys in the store's
// file: the titles of items (by the value's row), the recently deleted
// groups, and the search index over group names, titles and addresses.
// Triggers on the value rows keep titles and index in step with every
// change of a group key, by whatever path, inside the change's own
// transaction; a change of many rows brings the index up to date once, at
// its end, instead. Internal to the group store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "groups/GroupStore.h"
#include "platform/Registry.h"

namespace groups::side {

// One statement, finalized when it goes.
class Query {
 public:
  Query(platform::Registry& store, const char* sql);
  ~Query() { sqlite3_finalize(s_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  // The answer of preparing: kSuccess or the store's error.
  long status() const { return status_; }
  Query& Text(int i, std::string_view v);
  Query& Int(int i, int64_t v);
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // Ready for another run with new bindings.
  void Reset();
  // Runs a statement that answers no rows.
  long Run();
  int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }
  std::string ColStr(int i) const;

 private:
  platform::Registry& store_;
  sqlite3_stmt* s_ = nullptr;
  long status_;
};

// Makes the tables, triggers and index when any is missing (the index is
// filled from the group keys then). Returns the store's error, kSuccess
// when they are there. Runs in a transaction of its own, or as a part of the
// caller's.
long Ensure(platform::Registry& store);
// Whether the search index is there (without making it).
bool HasIndex(platform::Registry& store);

// A change of the group store that may write many rows, as one transaction
// with the tables beside the keys made first. Once it says it writes many
// rows (Hold), the search index is not kept row by row but brought up to
// date once, for the rows the change touched, just before the commit; a
// change that is rolled back leaves the index as it was, like the keys.
// Inside another change that holds the index back it is only a part of it.
class BulkChange {
 public:
  explicit BulkChange(platform::Registry& store);
  BulkChange(const BulkChange&) = delete;
  BulkChange& operator=(const BulkChange&) = delete;
  // True when the change could start; status() says why not.
  bool ok() const { return status_ == platform::reg::kSuccess; }
  long status() const { return status_; }
  // The change is about to write or remove `rows` values one statement at a
  // time: from kBulkRows on, the index is held back until the commit.
  // Answers the store's error.
  [[nodiscard]] long Hold(size_t rows);
  // The index brought up to date, then the commit: kSuccess or the first
  // failure, after which the whole change is rolled back.
  long Commit();

 private:
  platform::Registry& store_;
  platform::Registry::Transaction tx_;
  long status_;
  bool held_ = false;
};

// From how many rows holding the index back pays: it takes the index's
// triggers away and makes them again, a millisecond or two that some dozens
// of rows kept one by one already cost.
constexpr size_t kBulkRows = 64;

// The row id of a group's value, 0 when there is none.
int64_t ValueRow(platform::Registry& store, platform::Key key, std::string_view page);
// Keeps a title beside a value row; an empty title removes it.
long SetTitle(platform::Registry& store, int64_t row, const std::string& title, int64_t saved);
// Every item of a group key with its title, in item order.
long ReadTitled(platform::Registry& store, platform::Key key, std::vector<TitledItem>* items);

// Puts a version of a group on the recently deleted list, and lets the
// oldest go (over the count, or older than the time kept).
long Trash(platform::Registry& store, const std::string& name,
           const std::vector<TitledItem>& items);

int64_t Now();

}  // namespace groups::side
