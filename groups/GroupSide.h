// The tables the group store keeps beside the group keys in the store's
// file: the titles of items (by the value's row), the recently deleted
// groups, and the search index over group names, titles and addresses.
// Triggers on the value rows keep titles and index in step with every
// change of a group key, by whatever path, inside the change's own
// transaction. Internal to the group store.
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
