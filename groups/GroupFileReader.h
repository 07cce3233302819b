// Reading a group file for import: only a regular file, only up to a size
// limit, read and decoded piece by piece so that a caller on another thread
// can show progress and cancel. No toolkit: the import runs it on a worker
// thread, and a preview of the items can sit between it and the store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "groups/GroupFile.h"

namespace groups {

// The largest file imported: far above any group a person keeps (an item
// takes some 50 bytes), and low enough that a stray large file is refused
// before it is read into memory.
constexpr uint64_t kMaxGroupFileBytes = uint64_t{128} << 20;

enum class ReadStatus {
  kDone,
  kCancelled,
  kCannotOpen,      // `error` says why (no such file, no permission, ...)
  kNotRegularFile,  // a folder, a named pipe, a device, ...
  kTooLarge,        // over kMaxGroupFileBytes
  kReadFailed,      // opened, but reading failed; `error` says why
};

struct GroupFileRead {
  ReadStatus status = ReadStatus::kDone;
  int error = 0;  // the C library's error number, for kCannotOpen and kReadFailed
  DecodedGroupFile file;
};

// How the reader hears whether to go on and tells how far it is.
struct ReadControl {
  std::function<bool()> cancelled;                // asked between pieces
  std::function<void(double fraction)> progress;  // 0 to 1
};

// Opens `path` for reading without waiting (a named pipe without a writer
// must not hold the reader), refuses anything but a regular file and files
// over the limit, and reads and decodes it.
GroupFileRead ReadGroupFile(const std::string& path, const ReadControl& control = {});

// What the user is told when the file named `shown_name` was not read;
// "" for kDone and kCancelled.
std::string ReadFailureText(const GroupFileRead& read, const std::string& shown_name);

}  // namespace groups
