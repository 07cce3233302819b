#include "groups/SearchBodies.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "groups/GroupSide.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace groups::bodies {

using platform::Registry;

struct Table {
  sqlite3* db = nullptr;
  int64_t changes = -1;
  int64_t data_version = -1;
  // What the index looked like when the table was made (see Fingerprint).
  std::string fingerprint;
  // False when some body cannot be compared byte for byte.
  bool usable = false;
  // The bodies, each ended by a NUL, then kPadding NULs.
  std::string text;
  // Where each body starts, and one more for the end of the last.
  std::vector<size_t> starts;
  std::vector<int64_t> rows;
};

namespace {

// Loads of 16 bytes may start at any byte of the text.
constexpr size_t kPadding = 32;
constexpr size_t kNone = static_cast<size_t>(-1);

// A connection belongs to one thread, and so does its table. A plain
// pointer, which thread exit leaves alone: a connection may close after
// that, and then Forget still reads it.
thread_local Table* table = nullptr;

void Keep(std::unique_ptr<Table> t) {
  delete table;
  table = t.release();
}

// Runs when the connection closes, so that a later connection at the same
// address never finds this one's table.
void Forget(void* db) {
  if (table && table->db == db) Keep(nullptr);
}

void Nothing(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); }

int64_t DataVersion(Registry& store) {
  side::Query q(store, "PRAGMA data_version");
  return q.Step() == SQLITE_ROW ? q.ColInt(0) : -1;
}

// The index's record of its own segments, which every committed change of
// the index rewrites (a counter in it goes up each time), and its last row.
// Writes to the rest of the store (the session, the options) leave both
// alone, so they do not make the table stale. Empty when the index's own
// tables cannot be read.
std::string Fingerprint(Registry& store) {
  side::Query structure(store, "SELECT block FROM group_search_data WHERE id=10");
  side::Query last(store, "SELECT max(id) FROM group_search_content");
  if (structure.status() != platform::reg::kSuccess || last.status() != platform::reg::kSuccess ||
      structure.Step() != SQLITE_ROW || last.Step() != SQLITE_ROW)
    return {};
  return structure.ColStr(0) + '/' + std::to_string(last.ColInt(0));
}

bool Fresh(Registry& store) {
  sqlite3* db = store.connection();
  if (!table || table->db != db) return false;
  // Inside a transaction the index may hold changes not yet written to its
  // segments: only a store unchanged since the table was made will do.
  if (!sqlite3_get_autocommit(db) || table->fingerprint.empty())
    return table->changes == sqlite3_total_changes64(db) &&
           table->data_version == DataVersion(store);
  if (table->changes == sqlite3_total_changes64(db) && table->data_version == DataVersion(store))
    return true;
  return table->fingerprint == Fingerprint(store);
}

void FoldAscii(char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] + ('a' - 'A'));
  }
}

// The bodies as `store`'s connection sees them now, with the record of the
// index they go with; the table is not yet anyone's.
std::unique_ptr<Table> Read(Registry& store) {
  auto t = std::make_unique<Table>();
  Registry::ReadTransaction view(store);
  t->data_version = DataVersion(store);
  t->fingerprint = Fingerprint(store);
  // The index's own table of contents is the quickest read; the index
  // itself gives the same bodies where that table is not there.
  side::Query content(store, "SELECT id, c0 FROM group_search_content ORDER BY id");
  side::Query index(store, "SELECT rowid, body FROM group_search ORDER BY rowid");
  side::Query& q = content.status() == platform::reg::kSuccess ? content : index;
  t->usable = q.status() == platform::reg::kSuccess;
  int rc = SQLITE_ROW;
  while (t->usable && (rc = q.Step()) == SQLITE_ROW) {
    t->rows.push_back(q.ColInt(0));
    t->starts.push_back(t->text.size());
    std::string body = q.ColStr(1);
    // LIKE stops at a NUL and reads bytes that are not UTF-8 its own way.
    if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
      t->usable = false;
      break;
    }
    size_t at = t->text.size();
    t->text += body;
    FoldAscii(t->text.data() + at, body.size());
    t->text += '\0';
  }
  if (rc != SQLITE_DONE) t->usable = false;
  if (!t->usable) {
    t->text.clear();
    t->starts.clear();
    t->rows.clear();
  } else {
    t->starts.push_back(t->text.size());
    t->text.append(kPadding, '\0');
  }
  return t;
}

// Makes `t` the table of `store`'s connection.
void Take(Registry& store, std::unique_ptr<Table> t) {
  sqlite3* db = store.connection();
  if (!table || table->db != db) {
    // A function of no use but its destructor, which tells when the
    // connection goes. Registered before the table is kept: registering
    // again replaces an earlier one, whose destructor then runs.
    sqlite3_create_function_v2(db, "vextramo_search_bodies", 0, SQLITE_UTF8, db, Nothing,
                               nullptr, nullptr, Forget);
  }
  t->db = db;
  Keep(std::move(t));
}

void Build(Registry& store) {
  int64_t changes = sqlite3_total_changes64(store.connection());
  std::unique_ptr<Table> t = Read(store);
  t->changes = changes;
  Take(store, std::move(t));
}

// A word compared byte for byte gives what LIKE gives: UTF-8 without a NUL
// and without the characters LIKE reads every bad sequence as (U+FFFD) or
// also turns into it (U+FFFE, U+FFFF), which all begin EF BF BD..BF.
bool Plain(const std::string& word) {
  if (word.empty() || !g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr))
    return false;
  for (size_t i = 0; i + 2 < word.size(); ++i) {
    if (static_cast<unsigned char>(word[i]) == 0xEF &&
        static_cast<unsigned char>(word[i + 1]) == 0xBF &&
        static_cast<unsigned char>(word[i + 2]) >= 0xBD)
      return false;
  }
  return true;
}

// The first place in s[from, end) where `w` starts, kNone when there is
// none. s must be readable kPadding bytes past `end`.
size_t Find(const char* s, size_t from, size_t end, std::string_view w) {
  const size_t n = w.size();
  if (end < from || end - from < n) return kNone;
  if (n == 1) {
    const void* p = std::memchr(s + from, w[0], end - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - s) : kNone;
  }
  const size_t limit = end - n + 1;  // the places a match can start
#ifdef __SSE2__
  // Sixteen places at a time: those whose first and last bytes both match
  // are compared in full.
  const __m128i first = _mm_set1_epi8(w[0]);
  const __m128i last = _mm_set1_epi8(w[n - 1]);
  for (size_t i = from; i < limit; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (at >= limit) return kNone;
      if (std::memcmp(s + at + 1, w.data() + 1, n - 2) == 0) return at;
      mask &= mask - 1;
    }
  }
  return kNone;
#else
  const void* p = memmem(s + from, end - from, w.data(), n);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - s) : kNone;
#endif
}

// The table, ready to answer for `words` (folded into `folded`), or null.
const Table* Ready(Registry& store, const std::vector<std::string>& words,
                   std::vector<std::string>* folded) {
  if (words.empty()) return nullptr;
  for (const std::string& w : words) {
    if (!Plain(w)) return nullptr;
  }
  if (!Fresh(store)) {
    if (!sqlite3_get_autocommit(store.connection())) return nullptr;
    Build(store);
  }
  if (!table->usable) return nullptr;
  *folded = words;
  for (std::string& w : *folded) FoldAscii(w.data(), w.size());
  return table;
}

// Whether body `index` holds every word from `first` on.
bool Holds(const Table& t, size_t index, const std::vector<std::string>& words, size_t first) {
  size_t body = t.starts[index], body_end = t.starts[index + 1] - 1;
  for (size_t k = first; k < words.size(); ++k) {
    if (Find(t.text.data(), body, body_end, words[k]) == kNone) return false;
  }
  return true;
}

}  // namespace

void Prepare(Registry& store) {
  if (!sqlite3_get_autocommit(store.connection())) return;
  if (!Fresh(store)) Build(store);
}

bool Prepared(Registry& store) { return Fresh(store); }

Preparer::~Preparer() {
  if (handover_) handover_->owner = nullptr;
  if (thread_.joinable()) thread_.join();
}

bool Preparer::Start(Registry& store, std::function<void()> done) {
  if (running() || !sqlite3_get_autocommit(store.connection()) || Fresh(store)) return false;
  std::shared_ptr<Registry> reader = store.Reopen();
  if (!reader) return false;
  store_ = &store;
  done_ = std::move(done);
  handover_ = std::make_shared<Handover>();
  handover_->owner = this;
  thread_ = std::thread([reader = std::move(reader), handover = handover_]() mutable {
    std::unique_ptr<Table> made = Read(*reader);
    reader.reset();  // the connection closes on the thread that used it
    auto* held = new std::shared_ptr<Handover>(handover);
    (*held)->made = std::move(made);
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          auto& h = *static_cast<std::shared_ptr<Handover>*>(data);
          if (h->owner) h->owner->Finish(std::move(h->made));
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::shared_ptr<Handover>*>(data); });
  });
  return true;
}

void Preparer::Finish(std::unique_ptr<Table> made) {
  if (thread_.joinable()) thread_.join();  // it has handed over: it ends now
  handover_.reset();
  // Taken only for the store it was made for, as that store's connection
  // sees the index now, and outside a transaction.
  Registry* store = store_;
  if (made && platform::HasStore() && &platform::Store() == store &&
      sqlite3_get_autocommit(store->connection()) && !Fresh(*store) && !made->fingerprint.empty() &&
      made->fingerprint == Fingerprint(*store)) {
    made->changes = sqlite3_total_changes64(store->connection());
    made->data_version = DataVersion(*store);
    Take(*store, std::move(made));
  }
  if (auto done = std::exchange(done_, {})) done();
}

namespace {

// The first body from `index` on that holds every word (the first of them
// the longest), t.rows.size() when there is none.
size_t NextHolding(const Table& t, size_t index, const std::vector<std::string>& words) {
  const size_t end = t.starts.back();
  while (index < t.rows.size()) {
    size_t at = Find(t.text.data(), t.starts[index], end, words.front());
    if (at == kNone) return t.rows.size();
    index = static_cast<size_t>(
        std::upper_bound(t.starts.begin() + static_cast<std::ptrdiff_t>(index), t.starts.end(),
                         at) -
        t.starts.begin() - 1);
    if (Holds(t, index, words, 1)) return index;
    ++index;
  }
  return index;
}

void LongestFirst(std::vector<std::string>* words) {
  auto lead = std::max_element(words->begin(), words->end(),
                               [](const std::string& a, const std::string& b) {
                                 return a.size() < b.size();
                               });
  std::swap(*lead, words->front());
}

}  // namespace

bool Scan(Registry& store, const std::vector<std::string>& words,
          const std::function<bool(int64_t row)>& take) {
  std::vector<std::string> folded;
  const Table* ready = Ready(store, words, &folded);
  if (!ready) return false;
  // The longest word is sought through the whole text (the fewest places
  // match it); the others only within the bodies it is found in.
  LongestFirst(&folded);
  for (size_t index = NextHolding(*ready, 0, folded); index < ready->rows.size();
       index = NextHolding(*ready, index + 1, folded)) {
    if (!take(ready->rows[index])) break;
  }
  return true;
}

bool Filter(Registry& store, const std::vector<std::string>& words,
            const std::function<int64_t()>& next, const std::function<bool(int64_t row)>& take) {
  std::vector<std::string> folded;
  const Table* ready = Ready(store, words, &folded);
  if (!ready) return false;
  const Table& t = *ready;
  LongestFirst(&folded);
  // Both sides in row order: the rows given are matched against the next
  // body that holds the words, and none are asked for once no body is left.
  size_t holding = NextHolding(t, 0, folded);
  for (int64_t row; holding < t.rows.size() && (row = next()) != 0;) {
    if (row < t.rows[holding]) continue;
    if (row > t.rows[holding]) {
      auto at = std::lower_bound(t.rows.begin() + static_cast<std::ptrdiff_t>(holding),
                                 t.rows.end(), row);
      holding = NextHolding(t, static_cast<size_t>(at - t.rows.begin()), folded);
      if (holding == t.rows.size() || t.rows[holding] != row) continue;
    }
    if (!take(row)) break;
    holding = NextHolding(t, holding + 1, folded);
  }
  return true;
}

}  // namespace groups::bodies
