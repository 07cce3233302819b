// A store the program can no longer write, as a user meets it: full (the
// disk has no room left) or read-only (the settings file cannot be written).
// Neither needs root. A read-only store is the same file opened for reading.
// A full one is reached through a file layer of SQLite's (a VFS) that passes
// everything to the system's but answers "disk full" to every write of that
// store's files: the file itself and its write-ahead log, so a change fails
// when it is written or at its commit, as on a disk that has filled up.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/Registry.h"

namespace test {

enum class StoreCondition { kFull, kReadOnly };

inline const char* ConditionName(StoreCondition condition) {
  return condition == StoreCondition::kFull ? "full" : "read-only";
}

// The error a change meets on such a store.
inline long ConditionError(StoreCondition condition) {
  return condition == StoreCondition::kFull ? platform::reg::kDiskFull
                                            : platform::reg::kAccessDenied;
}

namespace full_disk {

// The stores whose disk is full, by the path of their file.
inline std::set<std::string>& Full() {
  static std::set<std::string> full;
  return full;
}
inline std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // the system layer's file, right after this struct
  std::string* name;   // the file's path, for its store's state
};

inline sqlite3_vfs* Real() {
  static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  return real;
}

inline bool IsFull(const File* f) {
  if (!f->name) return false;
  std::lock_guard<std::mutex> guard(Lock());
  for (const std::string& store : Full()) {
    if (f->name->compare(0, store.size(), store) == 0) return true;
  }
  return false;
}

inline sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline const sqlite3_io_methods* Methods() {
  static const sqlite3_io_methods methods = {
      3,
      [](sqlite3_file* f) {
        File* file = reinterpret_cast<File*>(f);
        int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
        delete file->name;
        file->name = nullptr;
        return rc;
      },
      [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
        return R(f)->pMethods->xRead(R(f), p, n, o);
      },
      [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        if (IsFull(reinterpret_cast<File*>(f))) return SQLITE_FULL;
        return R(f)->pMethods->xWrite(R(f), p, n, o);
      },
      [](sqlite3_file* f, sqlite3_int64 size) { return R(f)->pMethods->xTruncate(R(f), size); },
      [](sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); },
      [](sqlite3_file* f, int lock) { return R(f)->pMethods->xLock(R(f), lock); },
      [](sqlite3_file* f, int lock) { return R(f)->pMethods->xUnlock(R(f), lock); },
      [](sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); },
      [](sqlite3_file* f, int op, void* arg) {
        return R(f)->pMethods->xFileControl(R(f), op, arg);
      },
      [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
      [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
      [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return R(f)->pMethods->xShmMap(R(f), region, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
      },
      [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
      [](sqlite3_file* f, int remove) { return R(f)->pMethods->xShmUnmap(R(f), remove); },
      [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return R(f)->pMethods->xFetch(R(f), o, n, p);
      },
      [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return R(f)->pMethods->xUnfetch(R(f), o, p);
      },
  };
  return &methods;
}

// Made the default layer once; connections opened from then on go through
// it, and it changes nothing for a store whose disk is not full.
inline void Install() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v = *Real();
    v.zName = "vextramo-test-full-disk";
    v.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
    v.pAppData = nullptr;
    v.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
      File* file = reinterpret_cast<File*>(f);
      file->real = reinterpret_cast<sqlite3_file*>(file + 1);
      file->name = name ? new std::string(name) : nullptr;
      int rc = Real()->xOpen(Real(), name, file->real, flags, out);
      if (rc != SQLITE_OK || !file->real->pMethods) {
        delete file->name;
        file->base.pMethods = nullptr;
        return rc;
      }
      file->base.pMethods = Methods();
      return rc;
    };
    v.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
      return Real()->xDelete(Real(), name, sync);
    };
    v.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
      return Real()->xAccess(Real(), name, flags, out);
    };
    v.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
      return Real()->xFullPathname(Real(), name, n, out);
    };
    return v;
  }();
  static const bool installed = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  ASSERT_TRUE(installed);
}

// Whether the disk of the store in `file` takes no more writes, for the
// connections opened after Install.
inline void SetFull(const std::string& file, bool full) {
  Install();
  std::lock_guard<std::mutex> guard(Lock());
  if (full) {
    Full().insert(file);
  } else {
    Full().erase(file);
  }
}

}  // namespace full_disk

// Puts the installed store into `condition`: the store is opened anew, for
// reading only, or on a disk that takes no more writes.
inline void MakeStore(StoreCondition condition) {
  const std::string file = platform::Store().file();
  if (condition == StoreCondition::kFull) full_disk::SetFull(file, true);
  auto store = platform::Registry::Open(file, nullptr, {},
                                        condition == StoreCondition::kReadOnly
                                            ? platform::Registry::Access::kReadOnly
                                            : platform::Registry::Access::kReadWrite);
  ASSERT_TRUE(store);
  ASSERT_EQ(store->read_only(), condition == StoreCondition::kReadOnly);
  platform::InstallStore(std::move(store));
}

}  // namespace test
