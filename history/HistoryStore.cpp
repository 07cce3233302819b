/*
 * Turns visits into rows and answers lookups from them, all on one database connection. AddVisit
 * writes a visit in one transaction to urls (a row per page, with its count and frecency key),
 * visits (a row per visit) and hosts (a row per web host). The counts and keys in urls follow from
 * visits, and the keys in hosts from urls, so DeleteVisits works them out again in that order.
 * Match chooses between the full-text index and a walk over the most frecent pages. Observers are
 * called synchronously, after the change has been committed.
 */
#include "history/HistoryStore.h"

#include <glib.h>

#include <algorithm>

#include "history/Frecency.h"

namespace history {
namespace {

using Statement = HistoryDatabase::Statement;

// ReadPages takes these by position, so their order must stay that of the fields of Page. A query
// that uses them has to name the urls table "u".
constexpr const char* kPageColumns =
    "u.id, u.url, u.title, u.visit_count, u.last_visit, u.frecency";

// The host of a web address with its port, in lower case, and its scheme;
// empty for addresses that are not http or https.
struct HostOf {
  std::string host;
  std::string scheme;
};

// The result is the key of the hosts table, so different spellings of a host must fold into one:
// Example.org with port 8080 gives "example.org:8080". An address that does not parse, has no host
// or has another scheme leaves both fields empty, which UpdateHost takes as "no host to count".
HostOf ParseHost(std::string_view address) {
  HostOf out;
  GUri* uri = g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return out;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && host && *host &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
    gchar* lower = g_ascii_strdown(host, -1);
    out.host = lower;
    g_free(lower);
    // GLib returns an IPv6 host without its brackets. They are put back before a port is added,
    // since the port could not be told apart otherwise: "::1" with port 8080 becomes "[::1]:8080".
    if (out.host.find(':') != std::string::npos) out.host = "[" + out.host + "]";
    if (g_uri_get_port(uri) > 0) out.host += ":" + std::to_string(g_uri_get_port(uri));
    gchar* s = g_ascii_strdown(scheme, -1);
    out.scheme = s;
    g_free(s);
  }
  g_uri_unref(uri);
  return out;
}

std::string Bare(const std::string& host) {
  return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
}

// The first string that no string starting with `prefix` reaches, in the
// byte order the index keeps.
std::string PrefixEnd(const std::string& prefix) { return prefix + "\xF4\x90"; }

// A term as an FTS phrase.
std::string Phrase(const std::string& term) {
  // The quotes keep FTS from reading operators such as OR or * in what was typed. A quote inside
  // the term is doubled, so a"b becomes "a""b".
  std::string out = "\"";
  for (char c : term) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// " AND instr(column, ?N) > 0" for each term, numbered from `first`.
std::string InstrFilters(const char* column, size_t count, int first) {
  // Two terms from 3 on column search give " AND instr(search, ?3) > 0 AND instr(search, ?4) > 0".
  // The terms are bound and not pasted in, so the SQL depends on their number alone and a prepared
  // statement serves later queries of the same size. The leading AND needs a condition before it,
  // hence the "WHERE 1" in some callers.
  std::string sql;
  for (size_t i = 0; i < count; ++i) {
    sql += std::string(" AND instr(") + column + ", ?" + std::to_string(first + i) + ") > 0";
  }
  return sql;
}

}  // namespace

HistoryStore::HistoryStore(std::unique_ptr<HistoryDatabase> db) : db_(std::move(db)) {}

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& file,
                                                 HistoryDatabase::OpenReport* report) {
  auto db = HistoryDatabase::Open(file, report);
  return db ? std::make_unique<HistoryStore>(std::move(db)) : nullptr;
}

// A return before Commit lets the transaction's destructor undo the steps already taken, so a page
// is not counted without its row in visits, nor the other way round.
bool HistoryStore::AddVisit(std::string_view address, std::string_view title, int64_t when) {
  if (!IsRecordable(address)) return false;
  if (title == address) title = {};
  HistoryDatabase::Transaction tx(*db_);
  if (!tx.ok()) return false;
  // Stays 0 when the page has no row yet, which selects the insert below.
  int64_t id = 0;
  double key = 0;
  std::string old_title;
  {
    Statement s(*db_, "SELECT id, frecency, title FROM urls WHERE url = ?1");
    if (s.Bind(1, address).Row()) {
      id = s.Int(0);
      key = s.Real(1);
      old_title = s.Text(2);
    }
  }
  if (id == 0) {
    Statement s(*db_,
                "INSERT INTO urls(url, title, host, visit_count, last_visit, frecency, search) "
                "VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6)");
    s.Bind(1, address).Bind(2, title).Bind(3, ParseHost(address).host).Bind(4, when);
    s.Bind(5, VisitKey(when)).Bind(6, SearchText(address, title));
    if (!s.Done()) return false;
    // Must be read before the insert into visits, which would move the last rowid on to its own
    // row.
    id = sqlite3_last_insert_rowid(db_->handle());
  } else if (!title.empty() && title != old_title) {
    // The search text is built from address and title, so it has to change together with the
    // title. max() keeps last_visit right when visits arrive out of order: 500 after 900 leaves
    // 900.
    Statement s(*db_,
                "UPDATE urls SET visit_count = visit_count + 1, last_visit = max(last_visit, ?2), "
                "frecency = ?3, title = ?4, search = ?5 WHERE id = ?1");
    s.Bind(1, id).Bind(2, when).Bind(3, AddKeys(key, VisitKey(when))).Bind(4, title);
    s.Bind(5, SearchText(address, title));
    if (!s.Done()) return false;
  } else {
    // With no new title, the title and its search text are left untouched.
    Statement s(*db_,
                "UPDATE urls SET visit_count = visit_count + 1, last_visit = max(last_visit, ?2), "
                "frecency = ?3 WHERE id = ?1");
    s.Bind(1, id).Bind(2, when).Bind(3, AddKeys(key, VisitKey(when)));
    if (!s.Done()) return false;
  }
  {
    Statement s(*db_, "INSERT INTO visits(url_id, visit_time) VALUES (?1, ?2)");
    if (!s.Bind(1, id).Bind(2, when).Done()) return false;
  }
  // The host is counted inside the same transaction. Notify comes after the commit, so observers
  // that read the store again find the finished change.
  if (!UpdateHost(address, when) || !tx.Commit()) return false;
  Notify();
  return true;
}

// The condition "title <> ?2" leaves an equal title alone, so no row changes and observers are not
// called for nothing. An address without a row ends the same way, with false.
bool HistoryStore::SetTitle(std::string_view address, std::string_view title) {
  if (title.empty() || title == address) return false;
  Statement s(*db_, "UPDATE urls SET title = ?2, search = ?3 WHERE url = ?1 AND title <> ?2");
  if (!s.Bind(1, address).Bind(2, title).Bind(3, SearchText(address, title)).Done() ||
      sqlite3_changes(db_->handle()) == 0) {
    return false;
  }
  Notify();
  return true;
}

// Runs inside AddVisit's transaction. An address without a web host, such as a file, returns true
// because it must not make the visit fail.
bool HistoryStore::UpdateHost(std::string_view address, int64_t when) {
  const HostOf host = ParseHost(address);
  if (host.host.empty()) return true;
  double key = VisitKey(when);
  {
    // An existing host adds this visit to its key; a new one starts with the visit's own key. The
    // block resets the read before the write.
    Statement s(*db_, "SELECT frecency FROM hosts WHERE host = ?1");
    if (s.Bind(1, host.host).Row()) key = AddKeys(s.Real(0), key);
  }
  // On a conflict the scheme is replaced too, so completion opens the host the way it was last
  // recorded. "bare" needs no update, as it follows from the host.
  Statement s(
      *db_,
      "INSERT INTO hosts(host, bare, scheme, frecency) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(host) DO UPDATE SET scheme = excluded.scheme, frecency = excluded.frecency");
  return s.Bind(1, host.host).Bind(2, Bare(host.host)).Bind(3, host.scheme).Bind(4, key).Done();
}

// Parameters must be bound before the call. Row() is false on an error as well as at the end, so a
// failing query yields the rows read so far.
std::vector<HistoryStore::Page> HistoryStore::ReadPages(Statement& s) {
  std::vector<Page> pages;
  while (s.Row()) pages.push_back({s.Int(0), s.Text(1), s.Text(2), s.Int(3), s.Int(4), s.Real(5)});
  return pages;
}

std::optional<HistoryStore::Page> HistoryStore::Find(std::string_view address) {
  Statement s(*db_, std::string("SELECT ") + kPageColumns + " FROM urls AS u WHERE u.url = ?1");
  std::vector<Page> pages = ReadPages(s.Bind(1, address));
  if (pages.empty()) return std::nullopt;
  return pages.front();
}

std::string HistoryStore::TitleOf(std::string_view address) {
  std::optional<Page> page = Find(address);
  return page ? page->title : std::string();
}

int64_t HistoryStore::PageCount() {
  Statement s(*db_, "SELECT count(*) FROM urls");
  return s.Row() ? s.Int(0) : 0;
}

// Long terms go to the index, short ones are tested with instr. With few index hits all of them
// are sorted; with many, a walk from the most frecent page is tried first, as it can stop at
// `limit` matches.
std::vector<HistoryStore::Page> HistoryStore::Match(const Query& query, size_t limit) {
  if (query.empty() || limit == 0) return {};
  std::vector<std::string> indexed, shorter;
  for (const std::string& term : query.terms) {
    (CharCount(term) >= kIndexedTermLength ? indexed : shorter).push_back(term);
  }
  // No term is long enough for the index, so matches beyond the first kScanBudget pages are not
  // found.
  if (indexed.empty()) return MatchScanned(query.terms, limit);
  std::string match;
  // FTS takes phrases set side by side as AND, so a page must hold all of them.
  for (const std::string& term : indexed) match += (match.empty() ? "" : " ") + Phrase(term);
  // Few pages hold the indexed terms: they are all read and sorted. Many
  // do: the most frecent pages hold enough of them.
  int64_t hits = 0;
  {
    Statement s(*db_,
                "SELECT count(*) FROM (SELECT 1 FROM urls_fts WHERE urls_fts MATCH ?1 LIMIT ?2)");
    // Counting stops at kIndexCap + 1, that is 2001, which is enough to tell "too many" without
    // visiting each hit.
    if (s.Bind(1, match).Bind(2, kIndexCap + 1).Row()) hits = s.Int(0);
  }
  if (hits <= kIndexCap) return MatchIndexed(shorter, match, limit);
  // The walk tests all terms of the query, long ones included, since the index plays no part in
  // it.
  std::vector<Page> pages = MatchScanned(query.terms, limit);
  // The matches lie outside the most frecent pages: the index finds them.
  if (pages.size() < limit) return MatchIndexed(shorter, match, limit);
  return pages;
}

// ?1 is the FTS expression, ?2 the limit, and the short terms start at ?3, which must agree with
// the number given to InstrFilters. Every index hit that passes is sorted before the limit
// applies.
std::vector<HistoryStore::Page> HistoryStore::MatchIndexed(const std::vector<std::string>& shorter,
                                                           const std::string& match, size_t limit) {
  const std::string sql = std::string("SELECT ") + kPageColumns +
                          " FROM urls AS u WHERE u.id IN "
                          "(SELECT rowid FROM urls_fts WHERE urls_fts MATCH ?1)" +
                          InstrFilters("u.search", shorter.size(), 3) +
                          " ORDER BY u.frecency DESC LIMIT ?2";
  Statement s(*db_, sql);
  s.Bind(1, match).Bind(2, static_cast<int64_t>(limit));
  for (size_t i = 0; i < shorter.size(); ++i) s.Bind(static_cast<int>(3 + i), shorter[i]);
  return ReadPages(s);
}

std::vector<HistoryStore::Page> HistoryStore::MatchScanned(const std::vector<std::string>& terms,
                                                           size_t limit) {
  // The most frecent pages in order, from the index that holds their search
  // text, until enough match; only those are read from the table. The
  // subquery runs alongside the outer one, so the walk stops there.
  const std::string sql =
      std::string("SELECT ") + kPageColumns +
      " FROM urls AS u WHERE u.id IN (SELECT id FROM (SELECT id, search FROM urls "
      "INDEXED BY urls_by_frecency ORDER BY frecency DESC LIMIT ?1) WHERE 1" +
      InstrFilters("search", terms.size(), 3) + " LIMIT ?2) ORDER BY u.frecency DESC";
  // ?1 bounds the pages examined and ?2 the pages returned, so a short result does not prove that
  // no other page matches. The outer ORDER BY is needed because IN keeps no order.
  Statement s(*db_, sql);
  s.Bind(1, kScanBudget).Bind(2, static_cast<int64_t>(limit));
  for (size_t i = 0; i < terms.size(); ++i) s.Bind(static_cast<int>(3 + i), terms[i]);
  return ReadPages(s);
}

std::optional<HistoryStore::HostCompletion> HistoryStore::CompleteHost(std::string_view typed) {
  if (!CanCompleteHost(typed)) return std::nullopt;
  std::string prefix(typed);
  // ParseHost stores hosts in lower case, and the comparison below is by bytes.
  for (char& c : prefix) c = g_ascii_tolower(c);
  const bool www = prefix.rfind("www.", 0) == 0;
  Statement s(*db_, www ? "SELECT host, scheme FROM hosts WHERE host >= ?1 AND host < ?2 "
                          "ORDER BY frecency DESC LIMIT 1"
                        : "SELECT host, scheme, bare FROM hosts WHERE bare >= ?1 AND bare < ?2 "
                          "ORDER BY frecency DESC LIMIT 1");
  // The half-open range from the prefix to PrefixEnd covers the strings starting with the prefix,
  // and characters such as % or _ have no special meaning in it, as they would with LIKE.
  if (!s.Bind(1, prefix).Bind(2, PrefixEnd(prefix)).Row()) return std::nullopt;
  const std::string host = s.Text(0);
  const std::string shown = www ? host : s.Text(2);
  return HostCompletion{std::string(typed) + shown.substr(prefix.size()) + "/",
                        s.Text(1) + "://" + host + "/"};
}

std::vector<HistoryStore::DayVisits> HistoryStore::ListByDay(const Query& search, size_t limit) {
  // Visits newest first, each with its local day; a page's line of a day
  // is made at its newest visit that day. Once there are `limit` lines the
  // walk finishes the day it is in, so every line counts all its visits.
  constexpr const char* kVisitColumns =
      "SELECT v.url_id, date(v.visit_time, 'unixepoch', 'localtime') AS day, "
      "CAST(strftime('%s', date(v.visit_time, 'unixepoch', 'localtime'), 'utc') AS INTEGER), "
      "CAST(strftime('%s', date(v.visit_time, 'unixepoch', 'localtime'), '+1 day', 'utc') "
      "AS INTEGER), v.visit_time, u.url, u.title ";
  // The three queries differ in how they reach the visits but return the same columns in the same
  // order, which the loop below relies on.
  std::string sql;
  if (search.empty()) {
    sql = std::string(kVisitColumns) +
          "FROM visits AS v INDEXED BY visits_by_time JOIN urls AS u ON u.id = v.url_id "
          "ORDER BY v.visit_time DESC, v.url_id DESC";
  } else if (MarkMatchingPages(search)) {
    // Few pages match: their visits, through the pages.
    sql = std::string(kVisitColumns) +
          "FROM temp.matching AS m CROSS JOIN visits AS v INDEXED BY visits_by_url ON v.url_id = "
          "m.id "
          "JOIN urls AS u ON u.id = m.id ORDER BY v.visit_time DESC, v.url_id DESC";
  } else {
    // Many do: the newest visits hold enough of them.
    sql = std::string(kVisitColumns) +
          "FROM visits AS v INDEXED BY visits_by_time JOIN urls AS u ON u.id = v.url_id WHERE 1" +
          InstrFilters("u.search", search.terms.size(), 1) +
          " ORDER BY v.visit_time DESC, v.url_id DESC";
  }
  Statement s(*db_, sql);
  if (!search.empty()) {
    for (size_t i = 0; i < search.terms.size(); ++i)
      s.Bind(static_cast<int>(1 + i), search.terms[i]);
  }
  std::vector<DayVisits> out;
  // Maps a day and page to the position of its line in `out`. Positions stay valid while the
  // vector grows, where pointers would not.
  std::map<std::pair<std::string, int64_t>, size_t> lines;
  std::string last_day;
  while (s.Row()) {
    std::string day = s.Text(1);
    // With a limit of 2 and one day's visits to A, B, C, A, the result is A with 2 visits and B
    // with 1. C gets no line, the second A is still counted, and the first visit of an earlier day
    // ends the walk.
    if (out.size() >= limit && day != last_day) break;
    const int64_t page = s.Int(0);
    auto found = lines.find({day, page});
    if (found != lines.end()) {
      ++out[found->second].visits;
      continue;
    }
    if (out.size() >= limit) continue;
    lines.emplace(std::make_pair(day, page), out.size());
    out.push_back({day, s.Int(2), s.Int(3), page, s.Text(5), s.Text(6), s.Int(4), 1});
    last_day = std::move(day);
  }
  return out;
}

// The table belongs to the connection and outlives the call, so it is emptied each time. An SQL
// error also gives false, and ListByDay then filters the visits by time instead.
bool HistoryStore::MarkMatchingPages(const Query& search) {
  if (!db_->Exec("CREATE TEMP TABLE IF NOT EXISTS matching(id INTEGER PRIMARY KEY)") ||
      !db_->Exec("DELETE FROM temp.matching")) {
    return false;
  }
  Statement s(*db_, "INSERT INTO temp.matching SELECT id FROM urls WHERE 1" +
                        InstrFilters("search", search.terms.size(), 2) + " LIMIT ?1");
  // One row more than the cap is allowed in: 2001 inserted rows mean too many matches, and the
  // partly filled table is then not used.
  s.Bind(1, kIndexCap + 1);
  for (size_t i = 0; i < search.terms.size(); ++i) s.Bind(static_cast<int>(2 + i), search.terms[i]);
  return s.Done() && sqlite3_changes(db_->handle()) <= kIndexCap;
}

// The order of steps matters: touched pages are noted while their visits still exist, hosts while
// their pages do, and the new counts are taken once the visits are gone.
bool HistoryStore::DeleteVisits(int64_t page_id, int64_t from, int64_t to) {
  HistoryDatabase::Transaction tx(*db_);
  if (!tx.ok()) return false;
  const char* const kSteps[] = {
      "CREATE TEMP TABLE IF NOT EXISTS touched_pages(id INTEGER PRIMARY KEY)",
      "CREATE TEMP TABLE IF NOT EXISTS touched_hosts(host TEXT PRIMARY KEY)",
      "CREATE TEMP TABLE IF NOT EXISTS page_counts(id INTEGER PRIMARY KEY, visits, last, frecency)",
      "DELETE FROM temp.touched_pages",
      "DELETE FROM temp.touched_hosts",
      "DELETE FROM temp.page_counts",
  };
  // Temporary tables last as long as the connection, so rows from an earlier call must go first.
  for (const char* step : kSteps) {
    if (!db_->Exec(step)) return false;
  }
  {
    Statement s(*db_,
                "INSERT INTO temp.touched_pages SELECT DISTINCT url_id FROM visits "
                "WHERE visit_time >= ?1 AND visit_time < ?2 AND (?3 = 0 OR url_id = ?3)");
    if (!s.Bind(1, from).Bind(2, to).Bind(3, page_id).Done()) return false;
  }
  {
    Statement s(*db_,
                "DELETE FROM visits WHERE visit_time >= ?1 AND visit_time < ?2 "
                "AND (?3 = 0 OR url_id = ?3)");
    if (!s.Bind(1, from).Bind(2, to).Bind(3, page_id).Done()) return false;
  }
  {
    Statement s(*db_,
                "INSERT OR IGNORE INTO temp.touched_hosts SELECT host FROM urls "
                "WHERE id IN temp.touched_pages AND host <> ''");
    if (!s.Done()) return false;
  }
  {
    // Each page counts again from the visits it has left, read once.
    Statement s(*db_,
                "INSERT INTO temp.page_counts SELECT v.url_id, count(*), max(v.visit_time), "
                "logsum(v.visit_time / ?1) FROM temp.touched_pages AS t "
                "JOIN visits AS v INDEXED BY visits_by_url ON v.url_id = t.id GROUP BY v.url_id");
    // A page with no visits left gets no row in page_counts, which is how the steps below
    // recognise it.
    if (!s.Bind(1, kHalfLife).Done()) return false;
  }
  // Pages come before hosts, whose keys are summed from the corrected pages. Hosts without pages
  // are deleted before the last step, so it does not sum over nothing.
  const char* const kTidy[] = {
      "UPDATE urls SET visit_count = p.visits, last_visit = p.last, frecency = p.frecency "
      "FROM temp.page_counts AS p WHERE urls.id = p.id",
      "DELETE FROM urls WHERE id IN temp.touched_pages AND id NOT IN (SELECT id FROM "
      "temp.page_counts)",
      "DELETE FROM hosts WHERE host IN temp.touched_hosts "
      "AND NOT EXISTS (SELECT 1 FROM urls WHERE urls.host = hosts.host)",
      "UPDATE hosts SET frecency = (SELECT logsum(frecency) FROM urls WHERE urls.host = "
      "hosts.host) "
      "WHERE host IN temp.touched_hosts",
  };
  for (const char* step : kTidy) {
    if (!db_->Exec(step)) return false;
  }
  if (!tx.Commit()) return false;
  Notify();
  return true;
}

bool HistoryStore::Clear() {
  {
    // This scope must close before VACUUM, which SQLite refuses inside a transaction.
    HistoryDatabase::Transaction tx(*db_);
    if (!tx.ok()) return false;
    // The index is emptied at once; the pages then go without the trigger
    // that would take each out of it, which is put back as it was.
    std::string trigger;
    {
      // The trigger's own SQL is read before the drop removes it from sqlite_master. Without it
      // nothing is deleted, since it could not be put back.
      Statement s(
          *db_,
          "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = 'urls_fts_delete'");
      if (!s.Row()) return false;
      trigger = s.Text(0);
    }
    for (const char* step : {"DELETE FROM visits", "DELETE FROM hosts",
                             "INSERT INTO urls_fts(urls_fts) VALUES ('delete-all')",
                             "DROP TRIGGER urls_fts_delete", "DELETE FROM urls"}) {
      if (!db_->Exec(step)) return false;
    }
    if (!db_->Exec(trigger.c_str()) || !tx.Commit()) return false;
  }
  // The file is rebuilt without the freed pages, and the log that still
  // holds them is written back and emptied.
  db_->Exec("VACUUM");
  // Neither this result nor that of VACUUM changes the return value, as the rows are already
  // deleted and committed.
  db_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  Notify();
  return true;
}

// Ids start at 1 and are not reused, so an old id cannot remove a newer observer.
int HistoryStore::Subscribe(std::function<void()> observer) {
  observers_.emplace(next_observer_, std::move(observer));
  return next_observer_++;
}

void HistoryStore::Unsubscribe(int id) { observers_.erase(id); }

void HistoryStore::Notify() {
  // An observer may unsubscribe while it is called.
  std::vector<std::function<void()>> calls;
  // The copies fix the round to the observers present at its start, called in the order they
  // subscribed.
  for (auto& [id, observer] : observers_) calls.push_back(observer);
  for (auto& call : calls) call();
}

}  // namespace history
