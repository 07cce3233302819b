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
#include <string>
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

}  // namespace groups::bodies
