// Completion over a large history, against bare SQLite doing the same work.
//
// A history of 100,000 pages (8,000 hosts of very different popularity,
// titles in English and Chinese, one to dozens of visits each over a year)
// is built in a file. For each of several hundred queries of the kinds
// people type (the start of a host, a word of a title, Chinese, two words,
// one or two letters, nothing that matches), the Completer answers as the
// address box asks it to, with a typed-address list, favorites and group
// items beside the history. The floor is the same SQL statements, with the
// same values, stepped on a second connection to the same file: the
// statements are taken from the store's connection while it answers, and
// prepared before they are timed.
//
// Target: every answer within 16 ms (a frame), median and worst; the ratio
// of ours to the floor is printed beside them. The time the history
// window takes to list its lines is printed too.
//
// Usage: bench_history [--pages N] [--repeats R] [--db FILE]
//   --db keeps the history built in FILE, or uses the one already there.
#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "history/Completer.h"
#include "history/HistoryStore.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetMs = 16.0;
constexpr int64_t kNow = 1'750'000'000;
constexpr int64_t kDay = 86400;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
  double median, p99, worst;
};

Summary Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
  };
  return {at(0.5), at(0.99), v.back()};
}

// Made-up words of address and title text.
class Words {
 public:
  explicit Words(std::mt19937& random) : random_(random) {
    for (int i = 0; i < 4000; ++i) {
      std::string w;
      const int n = 3 + static_cast<int>(random() % 7);
      for (int k = 0; k < n; ++k) w += static_cast<char>('a' + random() % 26);
      latin_.push_back(w);
    }
    // Common characters of Chinese titles.
    const char* han =
        "新闻体育财经娱乐科技汽车房产教育游戏视频音乐图片地图天气购物旅游健康美食时尚军事历史文化读"
        "书论坛博客";
    for (const char* p = han; *p;) {
      const char* next = g_utf8_next_char(p);
      han_.emplace_back(p, next);
      p = next;
    }
  }
  // Draws from `random` from now on.
  void Use(std::mt19937& random) { random_ = std::ref(random); }
  const std::string& Latin() { return latin_[Zipf(latin_.size())]; }
  std::string Han(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += han_[random_.get()() % han_.size()];
    return out;
  }
  // An index from 0 to n - 1, small ones far more often.
  size_t Zipf(size_t n) {
    std::uniform_real_distribution<double> u(0, 1);
    return std::min(n - 1,
                    static_cast<size_t>(std::pow(static_cast<double>(n), u(random_.get()))) - 1);
  }

 private:
  std::reference_wrapper<std::mt19937> random_;
  std::vector<std::string> latin_;
  std::vector<std::string> han_;
};

struct Built {
  std::vector<std::string> hosts;
  std::vector<std::string> titles;
};

Built Build(history::HistoryStore& store, int pages, std::mt19937& random, Words& words) {
  Built built;
  for (int i = 0; i < 8000; ++i) {
    static const char* const kTlds[] = {".com", ".org", ".net", ".cn", ".com.cn", ".io"};
    static const char* const kSubs[] = {"www.", "", "", "news.", "m.", "docs."};
    built.hosts.push_back(kSubs[random() % 6] + words.Latin() + words.Latin() +
                          kTlds[random() % 6]);
  }
  history::HistoryDatabase::Transaction tx(store.database());
  int made = 0;
  while (made < pages) {
    const std::string& host = built.hosts[words.Zipf(built.hosts.size())];
    std::string address = (random() % 3 ? "https://" : "http://") + host + "/";
    for (int k = static_cast<int>(random() % 4); k > 0; --k) address += words.Latin() + "/";
    address += std::to_string(made);
    if (random() % 4 == 0) address += "?id=" + std::to_string(random() % 100000);
    std::string title;
    for (int k = 1 + static_cast<int>(random() % 5); k > 0; --k) title += words.Latin() + " ";
    if (random() % 3 == 0) title += words.Han(2 + static_cast<int>(random() % 6));
    const int visits = 1 + static_cast<int>(words.Zipf(40));
    for (int v = 0; v < visits; ++v) {
      store.AddVisit(address, title, kNow - static_cast<int64_t>(random() % (365 * kDay)));
    }
    built.titles.push_back(title);
    ++made;
  }
  tx.Commit();
  return built;
}

std::vector<std::string> Queries(const Built& built, std::mt19937& random, Words& words) {
  std::vector<std::string> q;
  for (int i = 0; i < 120; ++i) {  // the start of a host, a key at a time
    std::string host = built.hosts[words.Zipf(built.hosts.size())];
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    q.push_back(host.substr(0, 1 + random() % std::min<size_t>(host.size(), 10)));
  }
  for (int i = 0; i < 60; ++i) q.push_back(words.Latin().substr(0, 3 + random() % 4));  // a word
  for (int i = 0; i < 40; ++i) q.push_back(words.Han(1 + static_cast<int>(random() % 3)));
  for (int i = 0; i < 40; ++i) q.push_back(words.Latin() + " " + words.Latin().substr(0, 2));
  for (int i = 0; i < 30; ++i) q.push_back(std::string(1, static_cast<char>('a' + random() % 26)));
  for (int i = 0; i < 30; ++i) {  // two letters, and letters that match nothing
    q.push_back(std::string{static_cast<char>('a' + random() % 26),
                            static_cast<char>('a' + random() % 26)});
    q.push_back("zq" + std::to_string(random() % 1000) + "xv");
  }
  return q;
}

std::vector<history::Candidate> Others(Words& words) {
  std::vector<history::Candidate> others;
  for (int i = 0; i < 25; ++i) {
    history::Candidate c;
    c.address = "http://" + words.Latin() + ".com/";
    c.typed_rank = i;
    others.push_back(c);
  }
  for (int i = 0; i < 500; ++i) {
    history::Candidate c;
    c.address = "https://" + words.Latin() + ".org/" + words.Latin();
    c.title = words.Latin() + " " + words.Latin();
    (i % 2 ? c.favorite : c.group_item) = true;
    others.push_back(c);
  }
  return others;
}

// The statements a connection runs, with their values written in.
struct Recorder {
  std::vector<std::string> statements;
  static int Trace(unsigned, void* self, void* stmt, void*) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql) static_cast<Recorder*>(self)->statements.emplace_back(sql);
    sqlite3_free(sql);
    return 0;
  }
};

// Steps prepared statements to their end.
double StepAll(const std::vector<sqlite3_stmt*>& statements) {
  const auto start = Clock::now();
  for (sqlite3_stmt* s : statements) {
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
  }
  return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  int pages = 100000, repeats = 5;
  bench::TempDir dir("history");
  std::string file = dir.File("history.db");
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--pages")) pages = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--repeats")) repeats = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--db")) file = argv[i + 1];
  }
  const bool reuse = std::filesystem::exists(file);
  auto store = history::HistoryStore::Open(file);
  if (!store) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return 1;
  }
  std::mt19937 random(20240501);
  Words words(random);
  // The queries come from a generator of their own, so they are the same
  // whether the history was built now or before.
  std::mt19937 query_random(7);
  const auto build_start = Clock::now();
  // The same seed makes the same history and the same queries; a history
  // kept from before is only not built again.
  history::HistoryStore scratch(history::HistoryDatabase::Open(":memory:"));
  Built built = Build(reuse ? scratch : *store, reuse ? 0 : pages, random, words);
  std::printf(
      "history: %lld pages, %s\n", static_cast<long long>(store->PageCount()),
      reuse ? ("kept in " + file).c_str()
            : ("built in " + std::to_string(Ms(Clock::now() - build_start) / 1000) + " s").c_str());

  sqlite3* bare = nullptr;
  if (sqlite3_open_v2(file.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  words.Use(query_random);
  const std::vector<std::string> queries = Queries(built, query_random, words);
  history::Completer completer;
  completer.BeginSession(Others(words));
  Recorder recorder;
  sqlite3_trace_v2(store->database().handle(), SQLITE_TRACE_STMT, &Recorder::Trace, &recorder);

  std::vector<double> ours, floor, ratios;
  std::vector<std::pair<double, std::string>> slowest;
  size_t lines = 0;
  for (const std::string& query : queries) {
    // The statements of this answer, once, to replay on the bare connection.
    recorder.statements.clear();
    completer.Complete(query, kNow, store.get());
    std::vector<sqlite3_stmt*> prepared;
    for (const std::string& sql : recorder.statements) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(bare, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && s)
        prepared.push_back(s);
    }
    for (int r = 0; r < repeats; ++r) {
      const auto start = Clock::now();
      history::Completer::Answer answer = completer.Complete(query, kNow, store.get());
      const double mine = Ms(Clock::now() - start);
      const double bare_ms = StepAll(prepared);
      lines += answer.lines.size();
      ours.push_back(mine);
      floor.push_back(bare_ms);
      ratios.push_back(mine / std::max(bare_ms, 1e-3));
      slowest.emplace_back(mine, query);
    }
    for (sqlite3_stmt* s : prepared) sqlite3_finalize(s);
  }
  sqlite3_trace_v2(store->database().handle(), 0, nullptr, nullptr);
  sqlite3_close(bare);

  const Summary a = Summarize(ours), b = Summarize(floor), r = Summarize(ratios);
  std::printf("%zu queries x %d, %.1f lines per answer\n", queries.size(), repeats,
              static_cast<double>(lines) / static_cast<double>(ours.size()));
  std::printf("  %-22s %8s %8s %8s\n", "", "median", "p99", "worst");
  std::printf("  %-22s %7.2fms %7.2fms %7.2fms\n", "completion", a.median, a.p99, a.worst);
  std::printf("  %-22s %7.2fms %7.2fms %7.2fms\n", "bare SQLite, same SQL", b.median, b.p99,
              b.worst);
  std::printf("  %-22s %7.2fx  %7.2fx  %7.2fx   (per query: median %.2fx)\n", "ratio",
              a.median / b.median, a.p99 / b.p99, a.worst / b.worst, r.median);
  std::sort(slowest.rbegin(), slowest.rend());
  std::printf("  slowest queries:");
  for (size_t i = 0; i < 5 && i < slowest.size(); ++i) {
    std::printf(" \"%s\" %.2fms%s", slowest[i].second.c_str(), slowest[i].first,
                i < 4 ? "," : "\n");
  }
  // The history window's list, as it opens and as its search box is typed into.
  std::vector<double> listing;
  size_t listed = 0;
  for (size_t i = 0; i < queries.size(); i += 10) {
    const auto start = Clock::now();
    // As the window asks: 5000 lines, or 500 of a search.
    listed += store
                  ->ListByDay(i == 0 ? history::Query{} : history::ParseQuery(queries[i]),
                              i == 0 ? 5000 : 500)
                  .size();
    listing.push_back(Ms(Clock::now() - start));
  }
  const Summary w = Summarize(listing);
  std::printf("history window list (%zu lists, %zu lines): median %.1fms, worst %.1fms\n",
              listing.size(), listed, w.median, w.worst);
  const bool met = a.median <= kTargetMs && a.worst <= kTargetMs;
  std::printf("target: median and worst within %.0f ms: %s\n", kTargetMs, met ? "met" : "MISSED");
  return 0;
}
