// The browsing history: every top-level page visited, with its title, visit
// count, last visit and the time of each visit, kept in the history
// database. It answers the address boxes' completion (pages matching what
// was typed, most frecent first, and the host to complete inline), the
// history window (visits by day, deleting them, clearing a time range) and
// anyone who needs a page's title by its address.
//
// Times are seconds since the epoch. Every change is one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/Completion.h"
#include "history/HistoryDatabase.h"

namespace history {

class HistoryStore {
 public:
  explicit HistoryStore(std::unique_ptr<HistoryDatabase> db);
  // The store in `file` (see HistoryDatabase::Open); null when none can be had.
  static std::unique_ptr<HistoryStore> Open(const std::string& file,
                                            HistoryDatabase::OpenReport* report = nullptr);

  HistoryDatabase& database() { return *db_; }

  // A visit of `address` at `when`, titled `title` (a title equal to the
  // address, or empty, keeps the title the page had). Addresses that are no
  // web page or file (IsRecordable) are not kept. Returns whether it was kept.
  bool AddVisit(std::string_view address, std::string_view title, int64_t when);

  // A new title for a page visited before; an empty title, or the address
  // itself, changes nothing. Returns whether the title changed.
  bool SetTitle(std::string_view address, std::string_view title);

  struct Page {
    int64_t id = 0;
    std::string address;
    std::string title;
    int64_t visit_count = 0;
    int64_t last_visit = 0;
    double frecency = 0;  // the key of Frecency.h
  };
  std::optional<Page> Find(std::string_view address);
  // The title last seen for an address; "" when it was never visited or
  // had none.
  std::string TitleOf(std::string_view address);
  int64_t PageCount();

  // Pages whose address or title hold every term of the query, most frecent
  // first, at most `limit`. Terms of kIndexedTermLength characters or more
  // are found through the index; when a query has only shorter ones, or its
  // indexed terms match very many pages, the most frecent kScanBudget pages
  // are searched.
  static constexpr int64_t kScanBudget = 20000;
  static constexpr int64_t kIndexCap = 2000;
  std::vector<Page> Match(const Query& query, size_t limit);

  // The inline completion of what the user typed (CanCompleteHost): the
  // most frecent host visited that starts with it ("www." counts only when
  // typed), as the text to show (what was typed, the rest of the host and
  // "/") and the address to open (the host with the scheme of its last
  // visit).
  struct HostCompletion {
    std::string text;
    std::string address;
  };
  std::optional<HostCompletion> CompleteHost(std::string_view typed);

  // One line of the history window: a page on one day (local time), with
  // its last visit and the number of visits that day.
  struct DayVisits {
    std::string day;    // "YYYY-MM-DD"
    int64_t day_start;  // the day's first second
    int64_t day_end;    // the next day's first second
    int64_t page_id;
    std::string address;
    std::string title;
    int64_t last_visit;
    int64_t visits;
  };
  // The newest lines first, at most `limit`; only pages matching `search`
  // when it has terms.
  std::vector<DayVisits> ListByDay(const Query& search, size_t limit);

  // Removes the visits in [from, to): of one page, or of all (page_id 0).
  // Pages left without visits go, the others count again.
  bool DeleteVisits(int64_t page_id, int64_t from, int64_t to);
  bool DeleteRange(int64_t from, int64_t to) { return DeleteVisits(0, from, to); }
  // Removes every page and visit, and rebuilds the file without them.
  bool Clear();

  // Called after every change.
  int Subscribe(std::function<void()> observer);
  void Unsubscribe(int id);

 private:
  bool UpdateHost(std::string_view address, int64_t when);
  std::vector<Page> ReadPages(HistoryDatabase::Statement& s);
  std::vector<Page> MatchIndexed(const std::vector<std::string>& shorter, const std::string& match,
                                 size_t limit);
  std::vector<Page> MatchScanned(const std::vector<std::string>& terms, size_t limit);
  // Puts the pages matching `search` in a table of the connection; false
  // when more than kIndexCap match.
  bool MarkMatchingPages(const Query& search);
  void Notify();

  std::unique_ptr<HistoryDatabase> db_;
  std::map<int, std::function<void()>> observers_;
  int next_observer_ = 1;
};

}  // namespace history
