/*
 * Finds the items and groups that hold every word of a search text. SearchGroups splits the text
 * and picks a route: the trigram index when all words are long enough, the bodies held in memory
 * when some are short, or a LIKE scan when there is no index; the SQL query also steps in when the
 * held bodies do not serve. The routes gather items in one map keyed by folded group name, and a
 * last query adds groups that match by name. PrepareSearch and SearchPreparer ready the held
 * bodies beforehand.
 */
#include "groups/GroupSearch.h"

#include <glib.h>

#include <algorithm>
#include <map>

#include "groups/GroupSide.h"
#include "groups/SearchBodies.h"

namespace groups {

using platform::Registry;

namespace {

// Trigrams need three characters.
constexpr long kTrigram = 3;

// Quotes a word as an FTS5 string, so that OR, * or a hyphen in it is text and not query syntax. A
// quote inside is doubled: a"b becomes "a""b".
std::string Phrase(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Escapes the wildcards and the escape character itself, so that they match literally: 50% becomes
// %50\%%.
std::string LikePattern(const std::string& word) {
  std::string out = "%";
  for (char c : word) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out + "%";
}

// Counts characters, as the trigrams do: two Chinese characters are 6 bytes but length 2, so too
// short for the index. Bytes are counted only when the text is not valid UTF-8.
long Length(const std::string& word) {
  return g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr)
             ? g_utf8_strlen(word.data(), static_cast<gssize>(word.size()))
             : static_cast<long>(word.size());
}

}  // namespace

std::vector<std::string> SearchWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  const char* p = text.c_str();
  const char* end = p + text.size();
  bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  while (p < end) {
    const char* next = utf8 ? g_utf8_next_char(p) : p + 1;
    bool space = utf8 ? g_unichar_isspace(g_utf8_get_char(p)) : g_ascii_isspace(*p);
    if (space) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is emptied before the next word. A run
      // of blanks finds it empty and adds no word.
      word.clear();
    } else {
      word.append(p, next);
    }
    p = next;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

namespace {

// The program's store when it has a search index to prepare for, else null.
Registry* IndexedStore() {
  if (!platform::HasStore()) return nullptr;
  Registry& store = platform::Store();
  // Ensure can succeed without an index, as it carries on when the full-text table cannot be made,
  // so HasIndex is asked as well.
  return side::Ensure(store) == platform::reg::kSuccess && side::HasIndex(store) ? &store : nullptr;
}

}  // namespace

void PrepareSearch() {
  if (Registry* store = IndexedStore()) bodies::Prepare(*store);
}

// Constructor and destructor are defined here because the header only declares bodies::Preparer,
// and unique_ptr needs the whole type to delete it.
SearchPreparer::SearchPreparer() : preparer_(std::make_unique<bodies::Preparer>()) {}
SearchPreparer::~SearchPreparer() = default;

bool SearchPreparer::Start(std::function<void()> done) {
  Registry* store = IndexedStore();
  return store && preparer_->Start(*store, std::move(done));
}

SearchResult SearchGroups(const std::string& text, size_t max_items) {
  SearchResult result;
  std::vector<std::string> words = SearchWords(text);
  if (words.empty()) return result;
  Registry& store = platform::Store();
  side::Ensure(store);
  bool indexed = side::HasIndex(store);

  std::vector<std::string> long_words, short_words;
  for (const std::string& w : words) (Length(w) >= kTrigram ? long_words : short_words).push_back(w);

  std::string sql;
  if (indexed) {
    sql =
        "SELECT k.fold, k.name, v.name, CAST(v.data AS TEXT), coalesce(t.title, ''),"
        " coalesce(t.saved, 0) FROM group_search s JOIN vals v ON v.id=s.rowid"
        " JOIN keys k ON k.id=v.key LEFT JOIN item_titles t ON t.val=v.id WHERE 1";
    if (!long_words.empty()) sql += " AND group_search MATCH ?";
    for (size_t i = 0; i < short_words.size(); ++i) sql += " AND s.body LIKE ? ESCAPE '\\'";
    sql += " ORDER BY s.rowid LIMIT ?";
  } else {
    // No index (a store that cannot be written to make one): every item is
    // scanned, every word by LIKE.
    short_words = words;
    // With no long words left, the binding code below binds no MATCH text and gives every word a
    // LIKE pattern.
    long_words.clear();
    sql =
        "SELECT k.fold, k.name, v.name, CAST(v.data AS TEXT), coalesce(t.title, ''),"
        " coalesce(t.saved, 0) FROM vals v JOIN keys k ON k.id=v.key"
        " LEFT JOIN item_titles t ON t.val=v.id WHERE v.name<>'' AND k.parent=(SELECT id FROM"
        " keys WHERE fold='tab groups' AND parent=(SELECT id FROM keys WHERE fold='vextramo' AND"
        " parent=(SELECT id FROM keys WHERE fold='software' AND parent=1)))";
    for (size_t i = 0; i < short_words.size(); ++i) {
      // The same text as an index body: group name, title and address on lines of their own. Words
      // hold no white space, so no match can run from one line into the next.
      sql += " AND (k.name || char(10) || coalesce(t.title, '') || char(10) || CAST(v.data AS TEXT))"
             " LIKE ? ESCAPE '\\'";
    }
    sql += " ORDER BY v.id LIMIT ?";
  }

  // Groups by their folded name, which is the store's order of groups.
  std::map<std::string, GroupMatch> found;
  size_t count = 0;
  // Words too short for the index are sought in the bodies held in memory,
  // through all of them or through the rows the index found for the longer
  // words; each row found is then read as the query below would read it.
  bool scanned = false;
  if (indexed && !short_words.empty()) {
    side::Query item(store,
                     "SELECT k.fold, k.name, v.name, CAST(v.data AS TEXT), coalesce(t.title, ''),"
                     " coalesce(t.saved, 0) FROM vals v JOIN keys k ON k.id=v.key"
                     " LEFT JOIN item_titles t ON t.val=v.id WHERE v.id=?");
    // Adds one found row to the result; false asks for no more rows. A row no longer in the store
    // is skipped and not counted. The first row over the limit sets `more` and is not added.
    auto take = [&](int64_t row) {
      item.Reset();
      item.Int(1, row);
      if (item.Step() != SQLITE_ROW) return true;
      if (++count > max_items) {
        result.more = true;
        return false;
      }
      GroupMatch& group = found[item.ColStr(0)];
      group.group = item.ColStr(1);
      group.items.push_back({item.ColStr(2), item.ColStr(3), item.ColStr(4), item.ColInt(5)});
      return true;
    };
    if (item.status() == platform::reg::kSuccess && long_words.empty()) {
      scanned = bodies::Scan(store, short_words, take);
    } else if (item.status() == platform::reg::kSuccess) {
      side::Query rows(store,
                       "SELECT rowid FROM group_search WHERE group_search MATCH ? ORDER BY rowid");
      std::string match;
      for (const std::string& w : long_words) match += (match.empty() ? "" : " ") + Phrase(w);
      rows.Text(1, match);
      int rc = SQLITE_ROW;
      if (rows.status() == platform::reg::kSuccess) {
        // A 0 from the row source means the end, whether the rows ran out or a step failed; rc
        // keeps which it was. It stays SQLITE_ROW when the limit stopped the pass early, which is
        // no failure.
        scanned = bodies::Filter(
            store, short_words,
            [&]() -> int64_t { return (rc = rows.Step()) == SQLITE_ROW ? rows.ColInt(0) : 0; },
            take);
      }
      // The index failed part way (a damaged file): the query below says so
      // its own way.
      if (scanned && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The rows taken so far are dropped with their count, or the query below would list them
        // twice and reach the limit too soon.
        scanned = false;
        found.clear();
        count = 0;
        result.more = false;
      }
    }
  }
  if (!scanned) {
    side::Query q(store, sql.c_str());
    // Parameters are numbered in the order the SQL was put together: the one MATCH text if there
    // are long words, a pattern for each short word, then the limit.
    int bind = 1;
    if (!long_words.empty()) {
      std::string match;
      for (const std::string& w : long_words) match += (match.empty() ? "" : " ") + Phrase(w);
      q.Text(bind++, match);
    }
    for (const std::string& w : short_words) q.Text(bind++, LikePattern(w));
    // One row more than wanted is asked for, so that its arrival shows there are more: for 500
    // items the limit is 501.
    q.Int(bind, static_cast<int64_t>(max_items) + 1);
    while (q.Step() == SQLITE_ROW) {
      if (++count > max_items) {
        result.more = true;
        break;
      }
      GroupMatch& group = found[q.ColStr(0)];
      group.group = q.ColStr(1);
      group.items.push_back({q.ColStr(2), q.ColStr(3), q.ColStr(4), q.ColInt(5)});
    }
  }
  // Groups whose name alone holds every word, with or without items.
  {
    std::string names =
        "SELECT fold, name FROM keys WHERE parent=(SELECT id FROM keys WHERE fold='tab groups' AND"
        " parent=(SELECT id FROM keys WHERE fold='vextramo' AND parent=(SELECT id FROM keys WHERE"
        " fold='software' AND parent=1)))";
    // The fold column holds folded names, so the words are folded too; instr knows no wildcards
    // and needs no escaping. A group found above keeps its items, a new one gets none. The limit
    // here counts groups and leaves `more` alone.
    for (size_t i = 0; i < words.size(); ++i) names += " AND instr(fold, ?)>0";
    names += " LIMIT ?";
    side::Query q(store, names.c_str());
    int bind = 1;
    for (const std::string& w : words) q.Text(bind++, Registry::Fold(w));
    q.Int(bind, static_cast<int64_t>(max_items));
    while (q.Step() == SQLITE_ROW) found[q.ColStr(0)].group = q.ColStr(1);
  }
  for (auto& [fold, group] : found) result.groups.push_back(std::move(group));
  return result;
}

}  // namespace groups
