// The bodies of the search index held in memory for words of one or two
// characters, which trigrams cannot serve. Scanning every index row through
// SQLite costs tens of milliseconds over a large store; here the bodies lie
// one after another in one buffer, folded the way LIKE folds (ASCII letters
// only), and one pass of a fast substring search finds the rows.
//
// The table is made on first use and again after any committed change of
// the index, by this connection or another one (the index's record of its
// segments); changes to the rest of the store (the session, the options)
// keep it. Inside a transaction any change to the store makes it stale, and
// it is not made there, since those changes may yet be rolled back.
// Internal to the group store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Registry.h"

namespace groups::bodies {

// Calls `take` with the row of every index body that holds each of `words`
// (as `body LIKE '%word%'` would, letter case aside in ASCII), in row
// order, until `take` answers false. Answers false, having called nothing,
// when the table cannot answer for these words: the store changed inside an
// open transaction, a body is not text LIKE reads byte for byte (not UTF-8,
// or with a NUL), or a word holds what LIKE reads otherwise. The caller
// then asks SQLite.
bool Scan(platform::Registry& store, const std::vector<std::string>& words,
          const std::function<bool(int64_t row)>& take);

// As Scan, over the rows `next` gives (ascending, then 0) only: for the
// rows the index found for the longer words.
bool Filter(platform::Registry& store, const std::vector<std::string>& words,
            const std::function<int64_t()>& next, const std::function<bool(int64_t row)>& take);

// Makes the table now if it is missing or stale, so that the first keystroke
// of a search does not wait for it.
void Prepare(platform::Registry& store);

// Whether the table is there for `store` and up to date.
bool Prepared(platform::Registry& store);

struct Table;

// Makes the table on a thread of its own, through a connection of its own,
// and gives it to the store's connection once made, unless the index has
// changed meanwhile or a search has made the table first (a search of short
// words then makes it as before). Made and used on the window's thread,
// whose main loop hears of the end.
class Preparer {
 public:
  Preparer() = default;
  // Waits for a making that still runs.
  ~Preparer();
  Preparer(const Preparer&) = delete;
  Preparer& operator=(const Preparer&) = delete;

  // Starts a making, whose end, whether its table was taken or not, `done`
  // hears on the main loop. False, with nothing started, while one runs or
  // when the table is up to date.
  bool Start(platform::Registry& store, std::function<void()> done = {});
  bool running() const { return thread_.joinable(); }

 private:
  // What the thread hands over, through the main loop.
  struct Handover {
    Preparer* owner = nullptr;  // null once the preparer is gone
    std::unique_ptr<Table> made;
  };
  void Finish(std::unique_ptr<Table> made);

  platform::Registry* store_ = nullptr;
  std::shared_ptr<Handover> handover_;
  std::thread thread_;
  std::function<void()> done_;
};

}  // namespace groups::bodies
