// Small profiles of other browsers, written by the tests: files under a
// temporary home, a GVariant database as GNOME Web writes it, and a Firefox
// places database with the tables and columns the reader uses.
#pragma once

#include <glib.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A gvdb file as GNOME Web's builder lays it out: one root table whose items
// are tables, each holding named values (GVariants, consumed here; a null
// value gives an item without one, as GNOME Web writes its tags). One hash
// bucket per table, no bloom filter words.
struct GvdbEntry {
  std::string key;
  GVariant* value;
};
struct GvdbSubTable {
  std::string name;
  std::vector<GvdbEntry> entries;
};

class GvdbWriter {
 public:
  static std::string Write(const std::vector<GvdbSubTable>& tables) {
    GvdbWriter writer;
    writer.out_.assign(24, '\0');
    writer.Put32(0, 1918981703);
    writer.Put32(4, 1953390953);
    auto [start, end] = writer.Table(tables.size(), [&](size_t i, size_t item) {
      const GvdbSubTable& table = tables[i];
      writer.Key(item, table.name, 'H');
      auto [s, e] = writer.Values(table.entries);
      writer.Put32(item + 16, s);
      writer.Put32(item + 20, e);
    });
    writer.Put32(16, start);
    writer.Put32(20, end);
    return writer.out_;
  }

 private:
  static uint32_t Hash(const std::string& key) {
    uint32_t h = 5381;
    for (char c : key) h = h * 33 + static_cast<uint32_t>(static_cast<signed char>(c));
    return h;
  }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
  }
  void Align(size_t n) {
    while (out_.size() % n) out_ += '\0';
  }
  // Lays out a table of `n` items, the fill function writing each item.
  template <typename Fill>
  std::pair<uint32_t, uint32_t> Table(size_t n, Fill fill) {
    Align(4);
    const size_t start = out_.size();
    out_.append(12 + 24 * n, '\0');
    Put32(start, 5u << 27);  // bloom shift 5, no bloom words
    Put32(start + 4, 1);     // one bucket, its first item 0
    const size_t end = out_.size();
    for (size_t i = 0; i < n; ++i) fill(i, start + 12 + 24 * i);
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
  }
  void Key(size_t item, const std::string& key, char type) {
    Put32(item, Hash(key));
    Put32(item + 4, 0xffffffffu);
    Put32(item + 8, static_cast<uint32_t>(out_.size()));
    out_[item + 12] = static_cast<char>(key.size() & 0xff);
    out_[item + 13] = static_cast<char>(key.size() >> 8);
    out_[item + 14] = type;
    out_ += key;
  }
  std::pair<uint32_t, uint32_t> Values(const std::vector<GvdbEntry>& entries) {
    return Table(entries.size(), [&](size_t i, size_t item) {
      Key(item, entries[i].key, entries[i].value ? 'v' : '\0');
      if (!entries[i].value) return;
      GVariant* boxed = g_variant_ref_sink(g_variant_new_variant(entries[i].value));
      Align(8);
      Put32(item + 16, static_cast<uint32_t>(out_.size()));
      out_.append(static_cast<const char*>(g_variant_get_data(boxed)), g_variant_get_size(boxed));
      Put32(item + 20, static_cast<uint32_t>(out_.size()));
      g_variant_unref(boxed);
    });
  }

  std::string out_;
};

// One GNOME Web bookmark's details: "(xssxbas)".
inline GVariant* WebBookmark(std::int64_t added, const char* title,
                             const std::vector<const char*>& tags) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const char* tag : tags) g_variant_builder_add(&builder, "s", tag);
  return g_variant_new("(xssxbas)", added, title, "id", std::int64_t{0}, FALSE, &builder);
}

// A places database as Firefox keeps it while it runs: in WAL mode with an
// exclusive lock, the newest rows still in the write-ahead log.
class PlacesDb {
 public:
  explicit PlacesDb(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3_open(path.c_str(), &db_);
    Exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
        " guid TEXT);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
        " parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type "
        "TEXT,"
        " dateAdded INTEGER, lastModified INTEGER, guid TEXT);"
        "INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES"
        " (1, 2, 0, 0, '', 'root________'), (2, 2, 1, 0, 'menu', 'menu________'),"
        " (3, 2, 1, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 2, 'tags', 'tags________'),"
        " (5, 2, 1, 3, 'unfiled', 'unfiled_____'), (6, 2, 1, 4, 'mobile', 'mobile______');");
  }
  ~PlacesDb() { sqlite3_close(db_); }
  PlacesDb(const PlacesDb&) = delete;
  PlacesDb& operator=(const PlacesDb&) = delete;

  // Takes the lock Firefox holds, so no other connection can read the file.
  void LockLikeFirefox() { Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"); }

  int Folder(int parent, int position, const std::string& title) {
    return Insert(2, 0, parent, position, title, 0);
  }
  int Bookmark(int parent, int position, const std::string& title, const std::string& url,
               std::int64_t added_us = 0) {
    Exec("INSERT INTO moz_places (url, title) VALUES (" + Quote(url) + ", " + Quote(title) + ")");
    return Insert(1, static_cast<int>(sqlite3_last_insert_rowid(db_)), parent, position, title,
                  added_us);
  }
  void Separator(int parent, int position) { Insert(3, 0, parent, position, "", 0); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

 private:
  static std::string Quote(const std::string& text) {
    char* quoted = sqlite3_mprintf("%Q", text.c_str());
    std::string result = quoted;
    sqlite3_free(quoted);
    return result;
  }
  int Insert(int type, int fk, int parent, int position, const std::string& title,
             std::int64_t added) {
    Exec("INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded) VALUES (" +
         std::to_string(type) + ", " + (fk ? std::to_string(fk) : "NULL") + ", " +
         std::to_string(parent) + ", " + std::to_string(position) + ", " +
         (title.empty() && type == 1 ? "NULL" : Quote(title)) + ", " + std::to_string(added) + ")");
    return static_cast<int>(sqlite3_last_insert_rowid(db_));
  }

  sqlite3* db_ = nullptr;
};

}  // namespace test
