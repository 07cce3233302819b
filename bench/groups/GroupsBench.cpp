// The tab group store and the group files against floors measured in the
// same run.
//
//   (a) SaveTabsToGroup of 470 tabs, and (b) ListGroups over 10,000 groups,
//       against raw SQLite running the statements the store runs for them
//       (the same schema, pragmas, look-ups and key checks) in one
//       transaction. Target: at most 2x.
//   (c) Group files of 10,000 items: export (EncodeGroupFile, then writing
//       the file) against writing the same bytes; import (reading the file,
//       then DecodeGroupFile) against reading the same bytes. Target: at
//       most 3x. The whole commands, with the store's part, are printed
//       beside them.
//   (d) Opening a group of 470 items into the tab strip (OpenGroup with
//       "GENERAL\CLOSE" = "0") against the same 470 AddTab calls, with the
//       scripted web control, up to the window drawn. Target: at most 1.1x.
//       Needs a display; left out without one.
//   (f) Search across 10,000 groups of 20 titled items (SearchGroups, the
//       pane's query per keystroke): several searches typed a character at
//       a time, the latency of every keystroke (median and worst), against
//       the bare full-text query of the same words on the same index
//       (raw SQLite, rowids only, no joins). Target: under 16 ms a
//       keystroke (one frame). PrepareSearch, which the search box runs when
//       it takes the focus, is timed apart before the typing.
//   (g) A group of 1,000,000 items written in one change (WriteGroupItems)
//       on a store with its search index, against the same write on a store
//       without the index (its ratio printed), and against that write plus
//       the bare fill of a trigram index with the same rows (raw SQLite, one
//       INSERT ... SELECT), which no way of keeping the index goes below.
//       Target: at most 1.2x the latter.
//   (e) The import command on a file of 1,000,000 lines, through the group
//       tree with its file dialog answered: the wall time from the dialog's
//       Open to the group in the tree, and the longest the window's main
//       loop went without running (a 1 ms heartbeat's longest gap).
//       Target: no gap over 50 ms. Beside it, what the same reading,
//       decoding and store write take on the window's thread, which is how
//       long the window stood still when the import ran there. Needs a
//       display.
//
// Usage: bench_groups [--repeats N] [--only store|files|open|import|search|bulk]
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/tabs/TabBench.h"
#include "groups/GroupFile.h"
#include "groups/GroupSearch.h"
#include "groups/GroupStore.h"
#include "groups/OneView.h"
#include "platform/Modal.h"
#include "platform/Registry.h"
#include "platform/webcontrol/WebControl.h"
#include "settings/SettingsStore.h"
#include "tabs/BrowserTabCtrl.h"
#include "tests/fakes/FakeWebControl.h"

using groups::GroupItem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTabs = 470;
constexpr int kSavesPerRun = 20;
constexpr int kGroups = 10000;
constexpr int kListsPerRun = 5;
constexpr int kFileItems = 10000;
constexpr int kFileOpsPerRun = 20;
constexpr double kStoreTarget = 2.0;
constexpr double kFileTarget = 3.0;
constexpr double kOpenTarget = 1.1;
constexpr double kBulkTarget = 1.2;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_groups: %s\n", what.c_str());
  std::exit(1);
}

// A store change that must have happened for the figures to mean anything.
void Check(long error, const char* what) {
  if (error != 0) Fail(std::string(what) + " failed with store error " + std::to_string(error));
}

struct Series {
  std::vector<double> v;
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    return n == 0 ? 0 : n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

void PrintRow(const char* label, const char* side, const Series& ours, const char* floor_name,
              const Series& floor, double target) {
  const double ratio = ours.Median() / floor.Median();
  // No target (0): the ratio alone.
  std::printf("  %-30s %s %9.3f ms (%.3f..%.3f)   %s %9.3f ms (%.3f..%.3f)   %5.2fx  %s\n", label,
              side, ours.Median() * 1e3, ours.Min() * 1e3, ours.Max() * 1e3, floor_name,
              floor.Median() * 1e3, floor.Min() * 1e3, floor.Max() * 1e3, ratio,
              target <= 0       ? ""
              : ratio <= target ? "within target"
                                : "ABOVE TARGET");
}

void PrintPlain(const char* label, const Series& s) {
  std::printf("  %-30s %9.3f ms (%.3f..%.3f)\n", label, s.Median() * 1e3, s.Min() * 1e3,
              s.Max() * 1e3);
}

std::vector<std::string> TabAddresses(int salt) {
  std::vector<std::string> out;
  for (int i = 0; i < kTabs; ++i) {
    out.push_back("https://www.example" + std::to_string(i % 37) + ".test/news/" +
                  std::to_string(salt) + "/article?id=" + std::to_string(i) + "&lang=zh-CN");
  }
  return out;
}

// ---------------------------------------------------------------------------
// Raw SQLite on a file the store made, with the statements the store issues.

class RawStore {
 public:
  explicit RawStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      Fail("cannot open " + file);
    }
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
  }
  ~RawStore() {
    for (sqlite3_stmt* s : cache_) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
  }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  void Begin() { Run(kBegin); }
  void BeginRead() { Run(kBeginRead); }
  void Commit() { Run(kCommit); }

  // The key at the end of a path below HKEY_LOCAL_MACHINE, made where
  // missing; like the store, a missing key is looked up once more before it
  // is made.
  int64_t CreateKey(const std::vector<std::string>& path) {
    int64_t id = 1;  // HKEY_LOCAL_MACHINE
    for (const std::string& component : path) {
      int64_t child = FindChild(id, component);
      if (child == 0) child = FindChild(id, component);
      if (child == 0) {
        Use s(*this, kInsertKey);
        s.Int(1, id);
        s.Text(2, component);
        s.Text(3, Fold(component));
        Done(s.Step());
        child = sqlite3_last_insert_rowid(db_);
      }
      id = child;
    }
    return id;
  }

  void SetValue(int64_t key, std::string_view name, std::string_view data) {
    KeyAlive(key);
    {
      Use up(*this, kUpdateValue);
      up.Blob(1, data);
      up.Int(2, key);
      up.Text(3, Fold(name));
      Done(up.Step());
    }
    if (sqlite3_changes(db_) == 0) {
      Use ins(*this, kInsertValue);
      ins.Int(1, key);
      ins.Text(2, name);
      ins.Text(3, Fold(name));
      ins.Blob(4, data);
      Done(ins.Step());
    }
  }

  // The subkey names of a key by index, as the store's enumeration walks.
  std::vector<std::string> SubkeyNames(int64_t key) {
    std::vector<std::string> names;
    std::string fold;
    for (uint32_t index = 0;; ++index) {
      KeyAlive(key);
      Use s(*this, index == 0 ? kKeyAt : kKeyAfter);
      s.Int(1, key);
      if (index == 0) {
        s.Int(2, 0);
      } else {
        s.Text(2, fold);
      }
      int rc = s.Step();
      if (rc == SQLITE_DONE) return names;
      if (rc != SQLITE_ROW) Fail("enumeration failed");
      names.push_back(s.Col(0));
      fold = s.Col(1);
    }
  }

  // Every value of a key by index.
  std::vector<GroupItem> Values(int64_t key) {
    std::vector<GroupItem> values;
    int64_t rowid = 0;
    for (uint32_t index = 0;; ++index) {
      KeyAlive(key);
      Use s(*this, index == 0 ? kValueAt : kValueAfter);
      s.Int(1, key);
      s.Int(2, index == 0 ? 0 : rowid);
      int rc = s.Step();
      if (rc == SQLITE_DONE) return values;
      if (rc != SQLITE_ROW) Fail("enumeration failed");
      rowid = sqlite3_column_int64(s.get(), 0);
      values.push_back({s.Col(1), s.Col(2)});
    }
  }

 private:
  enum Slot {
    kFindChild,
    kInsertKey,
    kKeyAlive,
    kUpdateValue,
    kInsertValue,
    kKeyAt,
    kKeyAfter,
    kValueAt,
    kValueAfter,
    kBegin,
    kBeginRead,
    kCommit,
    kSlots
  };
  static constexpr const char* kSql[kSlots] = {
      "SELECT id FROM keys WHERE parent=? AND fold=?",
      "INSERT INTO keys(parent, name, fold) VALUES(?,?,?)",
      "SELECT 1 FROM keys WHERE id=?",
      "UPDATE vals SET data=? WHERE key=? AND fold=?",
      "INSERT INTO vals(key, name, fold, data) VALUES(?,?,?,?)",
      "SELECT name, fold FROM keys WHERE parent=? ORDER BY fold LIMIT 1 OFFSET ?",
      "SELECT name, fold FROM keys WHERE parent=? AND fold>? ORDER BY fold LIMIT 1",
      "SELECT id, name, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?",
      "SELECT id, name, data FROM vals WHERE key=? AND id>? ORDER BY id LIMIT 1",
      "BEGIN IMMEDIATE",
      "BEGIN",
      "COMMIT",
  };

  class Use {
   public:
    Use(RawStore& store, Slot slot) {
      sqlite3_stmt*& cached = store.cache_[slot];
      if (!cached && sqlite3_prepare_v2(store.db_, kSql[slot], -1, &cached, nullptr) != SQLITE_OK) {
        Fail(std::string("cannot prepare ") + kSql[slot]);
      }
      s_ = cached;
    }
    ~Use() { sqlite3_reset(s_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return s_; }
    void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void Text(int i, std::string_view v) {
      sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Blob(int i, std::string_view v) {
      sqlite3_bind_blob(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                        SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(s_); }
    std::string Col(int i) const {
      const void* p = sqlite3_column_blob(s_, i);
      return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(s_, i))
               : std::string();
    }

   private:
    sqlite3_stmt* s_ = nullptr;
  };

  // The benchmark's names are ASCII: folding is lowering.
  static std::string Fold(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(std::string("cannot run ") + sql);
  }
  void Done(int rc) {
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
      Fail(std::string("step failed: ") + sqlite3_errmsg(db_));
  }
  void Run(Slot slot) {
    Use s(*this, slot);
    Done(s.Step());
  }
  int64_t FindChild(int64_t parent, std::string_view name) {
    Use s(*this, kFindChild);
    s.Int(1, parent);
    s.Text(2, Fold(name));
    int rc = s.Step();
    if (rc == SQLITE_ROW) return sqlite3_column_int64(s.get(), 0);
    Done(rc);
    return 0;
  }
  void KeyAlive(int64_t key) {
    Use s(*this, kKeyAlive);
    s.Int(1, key);
    if (s.Step() != SQLITE_ROW) Fail("a key is gone");
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* cache_[kSlots] = {};
};

const std::vector<std::string> kRootPath = {"SOFTWARE", "VEXTRAMO", "TAB GROUPS"};

// A fresh store file with the program's defaults, made by the store.
void MakeStore(const std::string& file) {
  if (!platform::Registry::Open(file, nullptr, settings::SeedDefaults)) Fail("cannot make a store");
}

void Install(const std::string& file) {
  auto store = platform::Registry::Open(file);
  if (!store) Fail("cannot open the store at " + file);
  platform::InstallStore(std::move(store));
}

// ---------------------------------------------------------------------------
// (a) Saving tabs, (b) listing groups.

double StoreSave(const std::vector<std::string>& tabs) {
  bench::TempDir dir("groups");
  MakeStore(dir.File());
  Install(dir.File());
  auto t0 = Clock::now();
  for (int k = 0; k < kSavesPerRun; ++k)
    Check(groups::SaveTabsToGroup("Group " + std::to_string(k), tabs), "SaveTabsToGroup");
  auto t1 = Clock::now();
  if (groups::ReadGroupItems("Group 7").size() != tabs.size()) Fail("the store saved other items");
  platform::InstallStore(nullptr);
  return Seconds(t0, t1) / kSavesPerRun;
}

double RawSave(const std::vector<std::string>& tabs) {
  bench::TempDir dir("groups");
  MakeStore(dir.File());
  RawStore raw(dir.File());
  auto t0 = Clock::now();
  for (int k = 0; k < kSavesPerRun; ++k) {
    raw.Begin();
    std::vector<std::string> path = kRootPath;
    path.push_back("Group " + std::to_string(k));
    int64_t key = raw.CreateKey(path);
    for (size_t i = 0; i < tabs.size(); ++i) raw.SetValue(key, std::to_string(i), tabs[i]);
    raw.Commit();
  }
  return Seconds(t0, Clock::now()) / kSavesPerRun;
}

// A store holding kGroups groups of one item each.
void MakeManyGroups(const std::string& file) {
  MakeStore(file);
  Install(file);
  {
    platform::Registry::Transaction tx(platform::Store());
    for (int g = 0; g < kGroups; ++g) {
      char name[32];
      std::snprintf(name, sizeof name, "Group %05d", g);
      Check(groups::WriteGroupItem(name, "0", "https://www.example.test/"), "WriteGroupItem");
    }
    if (tx.Commit()) Fail("cannot commit the groups");
  }
  platform::InstallStore(nullptr);
}

// ---------------------------------------------------------------------------
// (f) Search.

constexpr int kSearchGroups = 10000;
constexpr int kSearchItems = 20;
constexpr double kKeystrokeTarget = 0.016;
const char* const kSearchSites[] = {"news", "wiki", "shop", "video", "mail", "maps", "blog"};
const char* const kSearchTitles[] = {"北京天安门", "今日新闻", "Hello World", "天气预报",
                                     "Release notes", "购物车", "地图导航"};

void MakeSearchStore(const std::string& file) {
  MakeStore(file);
  Install(file);
  {
    platform::Registry::Transaction tx(platform::Store());
    for (int g = 0; g < kSearchGroups; ++g) {
      char name[32];
      std::snprintf(name, sizeof name, "分组 %05d", g);
      std::vector<groups::TitledItem> items;
      for (int i = 0; i < kSearchItems; ++i) {
        int k = (g * kSearchItems + i) % 7;
        items.push_back({std::to_string(i),
                         std::string("https://") + kSearchSites[k] + std::to_string(g % 97) +
                             ".example.test/page/" + std::to_string(g) + "-" + std::to_string(i),
                         std::string(kSearchTitles[(k + g) % 7]) + " " + std::to_string(i), 0});
      }
      Check(groups::WriteTitledItems(name, items), "WriteTitledItems");
    }
    if (tx.Commit()) Fail("cannot commit the groups");
  }
  platform::InstallStore(nullptr);
}

// The bare query: the index alone, the same MATCH and LIKE terms, rowids.
double RawSearch(sqlite3* db, const std::string& text) {
  std::vector<std::string> words = groups::SearchWords(text);
  std::string match, sql = "SELECT rowid FROM group_search WHERE 1";
  std::vector<std::string> likes;
  for (const std::string& w : words) {
    if (g_utf8_strlen(w.c_str(), -1) >= 3) {
      match += (match.empty() ? "\"" : " \"") + w + "\"";
    } else {
      likes.push_back("%" + w + "%");
    }
  }
  if (!match.empty()) sql += " AND group_search MATCH ?";
  for (size_t i = 0; i < likes.size(); ++i) sql += " AND body LIKE ?";
  sql += " LIMIT 501";
  auto t0 = Clock::now();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  int bind = 1;
  if (!match.empty()) sqlite3_bind_text(s, bind++, match.c_str(), -1, SQLITE_TRANSIENT);
  for (const std::string& l : likes) sqlite3_bind_text(s, bind++, l.c_str(), -1, SQLITE_TRANSIENT);
  size_t rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) ++rows;
  sqlite3_finalize(s);
  auto t1 = Clock::now();
  (void)rows;
  return Seconds(t0, t1);
}

// The search box's focus as the program has it: the table is made on a
// thread of its own. The window's thread spends the start and the taking;
// the rest of the time until the table is there it is free.
void PrepareAside(const std::string& file, Series* window_thread, Series* until_ready) {
  Install(file);
  auto t0 = Clock::now();
  groups::SearchPreparer preparer;
  bool done = false;
  if (!preparer.Start([&] { done = true; })) Fail("nothing to prepare");
  double spent = Seconds(t0, Clock::now());
  while (!done) {
    while (!g_main_context_pending(nullptr)) g_usleep(200);
    auto h0 = Clock::now();
    g_main_context_iteration(nullptr, FALSE);
    spent += Seconds(h0, Clock::now());
  }
  until_ready->v.push_back(Seconds(t0, Clock::now()));
  window_thread->v.push_back(spent);
}

void SearchRun(const std::string& file, Series* ours, Series* raw, Series* prepare,
               size_t* matched, std::string* worst) {
  // What a person types, one keystroke at a time.
  const char* const typed[] = {"天安门", "hello wor", "news42 page", "购物 shop", "release 19",
                               "video3 地图", "zzz"};
  Install(file);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Fail("cannot open " + file);
  }
  // What the search box does when it takes the focus.
  auto p0 = Clock::now();
  groups::PrepareSearch();
  prepare->v.push_back(Seconds(p0, Clock::now()));
  for (const char* text : typed) {
    Glib::ustring whole(text);
    for (size_t n = 1; n <= whole.size(); ++n) {
      std::string prefix = whole.substr(0, n);
      if (groups::SearchWords(prefix).empty()) continue;
      auto t0 = Clock::now();
      groups::SearchResult r = groups::SearchGroups(prefix);
      auto t1 = Clock::now();
      if (ours->v.empty() || Seconds(t0, t1) > ours->Max()) *worst = prefix;
      ours->v.push_back(Seconds(t0, t1));
      for (const groups::GroupMatch& g : r.groups) *matched += g.items.size();
      raw->v.push_back(RawSearch(db, prefix));
    }
  }
  sqlite3_close(db);
  platform::InstallStore(nullptr);
}

double StoreList(const std::string& file) {
  Install(file);
  auto t0 = Clock::now();
  size_t listed = 0;
  for (int k = 0; k < kListsPerRun; ++k) listed += groups::ListGroups().size();
  auto t1 = Clock::now();
  platform::InstallStore(nullptr);
  if (listed != static_cast<size_t>(kGroups) * kListsPerRun) Fail("the store listed other groups");
  return Seconds(t0, t1) / kListsPerRun;
}

double RawList(const std::string& file) {
  RawStore raw(file);
  auto t0 = Clock::now();
  size_t listed = 0;
  for (int k = 0; k < kListsPerRun; ++k) {
    raw.BeginRead();
    listed += raw.SubkeyNames(raw.CreateKey(kRootPath)).size();
    raw.Commit();
  }
  auto t1 = Clock::now();
  if (listed != static_cast<size_t>(kGroups) * kListsPerRun) Fail("raw SQLite listed other groups");
  return Seconds(t0, t1) / kListsPerRun;
}

// ---------------------------------------------------------------------------
// (c) Group files.

void WriteFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write " + path);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

std::string ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path);
  struct stat st {};
  fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot read " + path);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return bytes;
}

// What a group of 10,000 items holds: items saved from tabs (decimal
// names, addresses), or items with Chinese page names.
std::vector<GroupItem> FileItems(bool chinese) {
  std::vector<GroupItem> items;
  for (int i = 0; i < kFileItems; ++i) {
    std::string name =
        chinese ? "新闻网页 第" + std::to_string(i) + "条 国际版" : std::to_string(i);
    items.push_back({name, "https://news.example" + std::to_string(i % 53) + ".test/2024/world/" +
                               std::to_string(i) + ".html?from=group"});
  }
  return items;
}

struct FileFigures {
  Series encode_write, write, read_decode, read;
  Series export_command, import_command;
  size_t bytes = 0;
};

void FileRun(const std::vector<GroupItem>& items, FileFigures* f, bool codec_first) {
  bench::TempDir dir("groups");
  const std::string path = dir.File("News.tbg");
  const std::string bytes = groups::EncodeGroupFile("News.tbg", items);
  f->bytes = bytes.size();
  WriteFile(path, bytes);

  auto codec = [&] {
    auto t0 = Clock::now();
    for (int k = 0; k < kFileOpsPerRun; ++k)
      WriteFile(path, groups::EncodeGroupFile("News.tbg", items));
    auto t1 = Clock::now();
    size_t read = 0;
    for (int k = 0; k < kFileOpsPerRun; ++k)
      read += groups::DecodeGroupFile(ReadFile(path)).items.size();
    auto t2 = Clock::now();
    if (read != items.size() * kFileOpsPerRun) Fail("the reader gave other items");
    f->encode_write.v.push_back(Seconds(t0, t1) / kFileOpsPerRun);
    f->read_decode.v.push_back(Seconds(t1, t2) / kFileOpsPerRun);
  };
  auto floor = [&] {
    auto t0 = Clock::now();
    for (int k = 0; k < kFileOpsPerRun; ++k) WriteFile(path, bytes);
    auto t1 = Clock::now();
    size_t read = 0;
    for (int k = 0; k < kFileOpsPerRun; ++k) read += ReadFile(path).size();
    auto t2 = Clock::now();
    if (read != bytes.size() * kFileOpsPerRun) Fail("read other bytes");
    f->write.v.push_back(Seconds(t0, t1) / kFileOpsPerRun);
    f->read.v.push_back(Seconds(t1, t2) / kFileOpsPerRun);
  };
  if (codec_first) {
    codec();
    floor();
  } else {
    floor();
    codec();
  }

  // The whole commands: the group read from the store and written to the
  // file; the file read and its items written into a new group.
  MakeStore(dir.File());
  Install(dir.File());
  Check(groups::WriteGroupItems("News", items), "WriteGroupItems");
  auto t0 = Clock::now();
  WriteFile(path, groups::EncodeGroupFile("News.tbg", groups::ReadGroupItems("News")));
  auto t1 = Clock::now();
  Check(groups::WriteGroupItems("Imported", groups::DecodeGroupFile(ReadFile(path)).items),
        "WriteGroupItems");
  auto t2 = Clock::now();
  if (groups::ReadGroupItems("Imported").size() != items.size()) Fail("the import lost items");
  platform::InstallStore(nullptr);
  f->export_command.v.push_back(Seconds(t0, t1));
  f->import_command.v.push_back(Seconds(t1, t2));
}

// ---------------------------------------------------------------------------
// (d) Opening a group into the tab strip.

class StripTarget : public groups::GroupTabTarget {
 public:
  explicit StripTarget(CBrowserTabCtrl& strip) : strip_(strip) {}
  void CloseAllTabs() override { strip_.CloseAllTabs(); }
  void OpenTab(const std::string& caption, const std::string& address) override {
    strip_.AddTab(caption, address, true);
  }
  void CloseFirstTab() override { strip_.CloseFirstTab(); }

 private:
  CBrowserTabCtrl& strip_;
};

struct OpenFigures {
  Series group_calls, group_drawn, tabs_calls, tabs_drawn;
  Series store_part;  // reading the setting and the items alone
};

void OpenRunInWindow(const std::function<void(CBrowserTabCtrl&)>& open, Series* calls,
                     Series* drawn);

// One window with a strip; `open` opens the tabs. Times the calls, and up
// to the window drawn with the loop idle.
void OpenRun(const std::function<void(CBrowserTabCtrl&)>& open, Series* calls, Series* drawn) {
  OpenRunInWindow(open, calls, drawn);
  // What taking the window down leaves for the loop is no part of the next
  // run.
  tabbench::PumpFor(300);
}

void OpenRunInWindow(const std::function<void(CBrowserTabCtrl&)>& open, Series* calls,
                     Series* drawn) {
  Gtk::Window window;
  window.set_default_size(1024, 768);
  CBrowserTabCtrl strip;
  window.add(strip);
  window.show_all();
  tabbench::PaintWatch paints(GTK_WIDGET(window.gobj()));
  tabbench::PumpUntil([&] { return window.get_mapped() && paints.paints() > 0; }, 10000);
  tabbench::PumpFor(100);
  const int before = strip.tab_count();
  auto t0 = Clock::now();
  open(strip);
  auto t1 = Clock::now();
  if (!paints.WaitDrawnAndIdle(nullptr, 20000)) Fail("the window was not drawn");
  auto t2 = Clock::now();
  if (strip.tab_count() != before + kTabs) Fail("other tabs were opened");
  calls->v.push_back(Seconds(t0, t1));
  drawn->v.push_back(Seconds(t0, t2));
}

void OpenBench(int repeats, OpenFigures* f) {
  bench::TempDir dir("groups");
  MakeStore(dir.File());
  Install(dir.File());
  settings::WriteOption(settings::key::kClose, settings::OldNames(settings::key::kClose), "0", "0");
  const std::vector<std::string> tabs = TabAddresses(0);
  Check(groups::ReplaceGroupWithTabs("Big", tabs), "ReplaceGroupWithTabs");
  platform::SetWebControlFactory(test::FakeWebControl::Make);

  auto group = [&] {
    OpenRun(
        [&](CBrowserTabCtrl& strip) {
          StripTarget target(strip);
          if (groups::OpenGroup("Big", "Tess", target) != kTabs)
            Fail("OpenGroup opened other tabs");
        },
        &f->group_calls, &f->group_drawn);
  };
  auto direct = [&] {
    OpenRun(
        [&](CBrowserTabCtrl& strip) {
          for (const std::string& address : tabs) strip.AddTab("Tess", address, true);
        },
        &f->tabs_calls, &f->tabs_drawn);
  };
  // One of each unmeasured first, to warm the toolkit up.
  Series warm_a, warm_b;
  OpenRun(
      [&](CBrowserTabCtrl& s) {
        for (const auto& a : tabs) s.AddTab("Tess", a, true);
      },
      &warm_a, &warm_b);
  for (int r = 0; r < repeats; ++r) {
    if (r % 2 == 0) {
      group();
      direct();
    } else {
      direct();
      group();
    }
  }
  // What OpenGroup adds to the AddTab calls: the setting and the items read.
  for (int r = 0; r < 20; ++r) {
    auto t0 = Clock::now();
    const std::string close = settings::ReadOption(settings::key::kClose);
    const size_t items = groups::ReadGroupItems("Big").size();
    f->store_part.v.push_back(Seconds(t0, Clock::now()));
    if (close != "0" || items != tabs.size()) Fail("the group or the setting read back wrong");
  }
  platform::InstallStore(nullptr);
}

// ---------------------------------------------------------------------------
// (e) Importing a file of a million lines.

constexpr int kImportLines = 1000000;
constexpr double kStallTarget = 0.050;

struct ImportFigures {
  Series wall, stall, on_window_thread;
  size_t bytes = 0;
};

std::vector<GroupItem> MillionItems() {
  std::vector<GroupItem> items;
  items.reserve(kImportLines);
  for (int i = 0; i < kImportLines; ++i) {
    items.push_back({"网页 " + std::to_string(i), "https://news.example" + std::to_string(i % 53) +
                                                      ".test/2024/world/" + std::to_string(i) +
                                                      ".html"});
  }
  return items;
}

void MakeMillionLineFile(const std::string& path, size_t* bytes) {
  const std::string file = groups::EncodeGroupFile("Million.tbg", MillionItems());
  *bytes = file.size();
  WriteFile(path, file);
}

// Longest time between two runs of a 1 ms timeout of the main loop, while
// `measuring` is set.
class Heartbeat {
 public:
  Heartbeat() {
    beat_ = Glib::signal_timeout().connect(
        [this] {
          auto now = Clock::now();
          if (measuring) longest_ = std::max(longest_, Seconds(last_, now));
          last_ = now;
          return true;
        },
        1);
  }
  ~Heartbeat() { beat_.disconnect(); }
  void Start() {
    last_ = Clock::now();
    longest_ = 0;
    measuring = true;
  }
  double Stop() {
    measuring = false;
    return std::max(longest_, Seconds(last_, Clock::now()));
  }
  bool measuring = false;

 private:
  sigc::connection beat_;
  Clock::time_point last_;
  double longest_ = 0;
};

void ImportRun(const std::string& file, ImportFigures* f) {
  bench::TempDir dir("groups-import");
  MakeStore(dir.File());
  Install(dir.File());
  // The tables beside the keys, the search index among them, are there, as
  // in every store whose groups the pane has shown: on a store without them
  // the import would leave the whole index to be made on the window's
  // thread at the first search.
  groups::ListDeletedGroups();
  Gtk::Window window;
  COneView pane;
  window.add(pane);
  window.show_all();
  pane.OnInitialUpdate();
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);

  Heartbeat heartbeat;
  Clock::time_point t0;
  platform::ModalResponder previous = platform::SetModalResponder([&](Gtk::Dialog& d) {
    if (auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d)) {
      chooser->set_filename(file);
      while (chooser->get_filename() != file) Gtk::Main::iteration(false);
      Gtk::Button* open = platform::FindButton(*chooser, "打开");
      if (!open) Fail("the open dialog has no 打开 button");
      t0 = Clock::now();
      heartbeat.Start();
      open->clicked();
    } else if (auto* box = dynamic_cast<Gtk::MessageDialog*>(&d)) {
      Fail("the import said: " + box->property_text().get_value());
    } else if (Gtk::Button* add = platform::FindButton(d, "全部添加")) {
      // The import's preview: every item joins the group.
      add->clicked();
    }
    // The progress dialog runs until the import has ended.
  });
  pane.ImportGroupFile();
  const auto t1 = Clock::now();
  f->stall.v.push_back(heartbeat.Stop());
  f->wall.v.push_back(Seconds(t0, t1));
  platform::SetModalResponder(previous);
  if (pane.GroupNames() != std::vector<std::string>{"Million"}) Fail("the import made no group");
  if (groups::ReadGroupItems("Million").size() != kImportLines) Fail("the import lost items");

  // The same work on the window's thread, into a group of another name.
  const auto t2 = Clock::now();
  Check(groups::WriteGroupItems("Again", groups::DecodeGroupFile(ReadFile(file)).items),
        "WriteGroupItems");
  f->on_window_thread.v.push_back(Seconds(t2, Clock::now()));
  platform::InstallStore(nullptr);
}

void ImportBench(int repeats, ImportFigures* f) {
  bench::TempDir dir("groups-file");
  const std::string file = dir.File("Million.tbg");
  MakeMillionLineFile(file, &f->bytes);
  for (int r = 0; r < repeats; ++r) ImportRun(file, f);
}

// ---------------------------------------------------------------------------
// (g) A group of a million items written in one change.

// Refuses virtual tables on the store's connection: the store then runs
// without its search index, as on an SQLite without full-text search.
int NoVirtualTables(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_CREATE_VTABLE ? SQLITE_DENY : SQLITE_OK;
}

bool HasSearchIndex() {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(platform::Store().connection(),
                     "SELECT 1 FROM sqlite_master WHERE name='group_search'", -1, &s, nullptr);
  const bool there = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  return there;
}

// The bare full-text fill: the written group's rows put into a trigram
// index of their own in one transaction, raw SQLite on the store's file,
// the same text per row as the store's index holds.
double BareIndexFill(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Fail("cannot open " + file);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  const auto t0 = Clock::now();
  const int rc = sqlite3_exec(
      db,
      "BEGIN IMMEDIATE;"
      "CREATE VIRTUAL TABLE bare_fill USING fts5(body, tokenize='trigram');"
      "INSERT INTO bare_fill(rowid, body) SELECT v.id, k.name || char(10) || '' || char(10) ||"
      " CAST(v.data AS TEXT) FROM vals v JOIN keys k ON k.id=v.key WHERE k.name='Million';"
      "COMMIT;",
      nullptr, nullptr, nullptr);
  const double s = Seconds(t0, Clock::now());
  if (rc != SQLITE_OK) Fail(std::string("the bare fill failed: ") + sqlite3_errmsg(db));
  sqlite3_close(db);
  return s;
}

// WriteGroupItems of `items` into a new group of a fresh store, with or
// without the search index; without it, the bare fill of an index follows.
double BulkWrite(const std::vector<GroupItem>& items, bool indexed, Series* fill = nullptr) {
  bench::TempDir dir("groups-bulk");
  MakeStore(dir.File());
  Install(dir.File());
  if (!indexed) sqlite3_set_authorizer(platform::Store().connection(), NoVirtualTables, nullptr);
  // The tables beside the keys are made before the clock starts.
  groups::SearchGroups("warm");
  if (HasSearchIndex() != indexed) Fail("the search index is not as the run asks");
  const auto t0 = Clock::now();
  Check(groups::WriteGroupItems("Million", items), "WriteGroupItems");
  const double s = Seconds(t0, Clock::now());
  // The last item is found, by the index or by the scan without it.
  const groups::SearchResult found = groups::SearchGroups("world/999999.html");
  if (found.groups.size() != 1 || found.groups[0].items.size() != 1) {
    Fail("the written group is not found");
  }
  platform::InstallStore(nullptr);
  if (fill) fill->v.push_back(BareIndexFill(dir.File()));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 5;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--repeats N] [--only store|files|open|import|search|bulk]\n",
                   argv[0]);
      return 2;
    }
  }
  auto part = [&](const char* name) { return only.empty() || only == name; };
  std::printf(
      "Tab groups against floors measured in this run, SQLite %s; medians of %d (min..max)\n\n",
      sqlite3_libversion(), repeats);

  // (a) and (b), the two sides alternating which goes first.
  if (part("store")) {
    const std::vector<std::string> tabs = TabAddresses(1);
    Series store_save, raw_save, store_list, raw_list;
    for (int r = 0; r < repeats; ++r) {
      if (r % 2 == 0) {
        store_save.v.push_back(StoreSave(tabs));
        raw_save.v.push_back(RawSave(tabs));
      } else {
        raw_save.v.push_back(RawSave(tabs));
        store_save.v.push_back(StoreSave(tabs));
      }
    }
    {
      bench::TempDir dir("groups");
      MakeManyGroups(dir.File());
      for (int r = 0; r < repeats; ++r) {
        if (r % 2 == 0) {
          store_list.v.push_back(StoreList(dir.File()));
          raw_list.v.push_back(RawList(dir.File()));
        } else {
          raw_list.v.push_back(RawList(dir.File()));
          store_list.v.push_back(StoreList(dir.File()));
        }
      }
    }
    std::printf("(a) SaveTabsToGroup, %d tabs into a new group (per save, synchronous=FULL)\n",
                kTabs);
    PrintRow("save", "store", store_save, "raw", raw_save, kStoreTarget);
    std::printf("(b) ListGroups over %d groups\n", kGroups);
    PrintRow("list", "store", store_list, "raw", raw_list, kStoreTarget);
  }

  // (c)
  for (bool chinese : {false, true}) {
    if (!part("files")) break;
    const std::vector<GroupItem> items = FileItems(chinese);
    FileFigures f;
    for (int r = 0; r < repeats; ++r) FileRun(items, &f, r % 2 == 0);
    std::printf("(c) a file of %d items, %s, %zu bytes\n", kFileItems,
                chinese ? "Chinese page names" : "decimal page names (saved tabs)", f.bytes);
    PrintRow("export: encode + write", "codec", f.encode_write, "write", f.write, kFileTarget);
    PrintRow("import: read + decode", "codec", f.read_decode, "read", f.read, kFileTarget);
    PrintPlain("export with ReadGroupItems", f.export_command);
    PrintPlain("import with WriteGroupItems", f.import_command);
  }

  // (f)
  if (part("search")) {
    bench::TempDir dir("search");
    auto t0 = Clock::now();
    MakeSearchStore(dir.File());
    double fill = Seconds(t0, Clock::now());
    Series ours, raw, prepare;
    size_t matched = 0;
    std::string worst;
    Series aside_window, aside_ready;
    for (int r = 0; r < repeats; ++r) {
      PrepareAside(dir.File(), &aside_window, &aside_ready);
      SearchRun(dir.File(), &ours, &raw, &prepare, &matched, &worst);
    }
    std::printf("(f) search over %d groups x %d items (store made in %.1f s), %zu keystrokes\n",
                kSearchGroups, kSearchItems, fill, ours.v.size());
    PrintRow("per keystroke", "store", ours, "fts5", raw, 1e9);
    PrintPlain("focus (PrepareSearch)", prepare);
    PrintPlain("focus, made aside: window", aside_window);
    PrintPlain("focus, made aside: ready", aside_ready);
    std::printf("  worst keystroke %.3f ms (\"%s\"), target %.0f ms: %s\n", ours.Max() * 1e3,
                worst.c_str(),
                kKeystrokeTarget * 1e3, ours.Max() <= kKeystrokeTarget ? "within target" : "ABOVE TARGET");
  }

  // (g)
  if (part("bulk")) {
    const std::vector<GroupItem> items = MillionItems();
    Series indexed, bare, fill;
    const int bulk_repeats = std::min(repeats, 3);
    for (int r = 0; r < bulk_repeats; ++r) {
      if (r % 2 == 0) {
        indexed.v.push_back(BulkWrite(items, true));
        bare.v.push_back(BulkWrite(items, false, &fill));
      } else {
        bare.v.push_back(BulkWrite(items, false, &fill));
        indexed.v.push_back(BulkWrite(items, true));
      }
    }
    Series floor;
    for (size_t i = 0; i < bare.v.size(); ++i) floor.v.push_back(bare.v[i] + fill.v[i]);
    std::printf("(g) WriteGroupItems of %d items into a new group, one change, %d runs\n",
                kImportLines, bulk_repeats);
    PrintRow("write", "indexed", indexed, "no index", bare, 0);
    PrintPlain("bare fill of a trigram index", fill);
    PrintRow("against no index + bare fill", "indexed", indexed, "sum", floor, kBulkTarget);
  }

  if (!part("open") && !part("import")) return 0;
  if (!gtk_init_check(&argc, &argv)) {
    std::printf("(d) and (e) left out: no display (run under xvfb-run)\n");
    return 0;
  }
  Gtk::Main::init_gtkmm_internals();

  // (e)
  if (part("import")) {
    ImportFigures fi;
    const int import_repeats = std::min(repeats, 3);
    ImportBench(import_repeats, &fi);
    std::printf("(e) importing %d lines (%zu bytes) through the group tree, %d runs\n",
                kImportLines, fi.bytes, import_repeats);
    PrintPlain("wall time, Open to the tree", fi.wall);
    std::printf("  %-30s %9.3f ms (%.3f..%.3f)   %s\n", "longest main-loop stall",
                fi.stall.Median() * 1e3, fi.stall.Min() * 1e3, fi.stall.Max() * 1e3,
                fi.stall.Max() <= kStallTarget ? "within target (50 ms)" : "ABOVE TARGET (50 ms)");
    PrintPlain("the same on the window's thread", fi.on_window_thread);
  }

  // (d)
  if (!part("open")) return 0;
  OpenFigures f;
  // The strip's own time varies much from run to run: more of them.
  const int open_repeats = std::max(repeats, 9);
  OpenBench(open_repeats, &f);
  std::printf(
      "(d) opening a group of %d items into the tab strip (scripted web control), %d runs\n", kTabs,
      open_repeats);
  PrintRow("the calls", "OpenGroup", f.group_calls, "AddTab", f.tabs_calls, kOpenTarget);
  PrintRow("up to the window drawn", "OpenGroup", f.group_drawn, "AddTab", f.tabs_drawn,
           kOpenTarget);
  PrintPlain("of which the store's reads", f.store_part);
  // The strip's time moves by tens of percent between runs, far more than
  // the store adds; this is what OpenGroup adds to the same AddTab calls.
  std::printf("  %-30s %5.3fx  %s\n", "AddTab + the store's reads",
              (f.tabs_calls.Median() + f.store_part.Median()) / f.tabs_calls.Median(),
              (f.tabs_calls.Median() + f.store_part.Median()) / f.tabs_calls.Median() <= kOpenTarget
                  ? "within target"
                  : "ABOVE TARGET");
  return 0;
}
