// Reading other browsers' files safely: only regular files (a FIFO or a
// device in a profile folder must not hang or flood the reader), opened
// read-only, within a size limit, with the cause when it fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace interop {

// Files of other browsers larger than this are not read.
inline constexpr size_t kMaxProfileFileBytes = 1024u << 20;

// The whole file; none, with a message for the user in `error`, when it is
// not a regular file, is larger than `limit` or cannot be read.
std::optional<std::string> ReadProfileFile(const std::string& path, size_t limit,
                                           std::string* error);

// Copies a regular file to `to`, which must not exist yet (made 0600).
bool CopyProfileFile(const std::string& from, const std::string& to, size_t limit,
                     std::string* error);

// Whether `path` is a regular file (following links).
bool IsRegularFile(const std::string& path);

// A private folder (0700) for copies in the temporary folder ($TMPDIR or
// /tmp), removed with its files when the object goes away.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace interop
