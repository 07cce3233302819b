/*
 * Turns a path into decoded group items, or into a status that says why there are none.
 * ReadGroupFile opens the file, checks its kind and size on the open descriptor, then feeds pieces
 * to a GroupFileDecoder and takes the items from Finish after the last one. The caller's
 * ReadControl is consulted between pieces, on the thread that runs the read. ReadFailureText later
 * turns the status and the saved error number into the user's message.
 */
#include "groups/GroupFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/I18n.h"

namespace groups {
namespace {

// Bytes read between two looks at whether to go on.
constexpr size_t kPieceBytes = 1 << 20;

// Closes the file on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    // A failed open leaves -1 here, and there is then nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, and by then the number could belong to another
  // file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file member stays empty, so items decoded before a failure or a cancel are not handed out.
GroupFileRead Failed(ReadStatus status, int error = 0) {
  GroupFileRead read;
  read.status = status;
  read.error = error;
  return read;
}

}  // namespace

GroupFileRead ReadGroupFile(const std::string& path, const ReadControl& control) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // The errno argument is read before fd is destroyed, so closing cannot overwrite it.
  if (fd.get() < 0) return Failed(ReadStatus::kCannotOpen, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Failed(ReadStatus::kCannotOpen, errno);
  // Judged on what was opened, so a link to a device or a pipe is refused.
  if (!S_ISREG(st.st_mode)) return Failed(ReadStatus::kNotRegularFile);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > kMaxGroupFileBytes) return Failed(ReadStatus::kTooLarge);

  GroupFileDecoder decoder;
  std::vector<char> piece(kPieceBytes);
  uint64_t total = 0;
  for (;;) {
    if (control.cancelled && control.cancelled()) return Failed(ReadStatus::kCancelled);
    ssize_t n = ::read(fd.get(), piece.data(), piece.size());
    // An interrupted read goes back through the cancel check before it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(ReadStatus::kReadFailed, errno);
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // The file may grow while it is read.
    if (total > kMaxGroupFileBytes) return Failed(ReadStatus::kTooLarge);
    decoder.Feed(std::string_view(piece.data(), static_cast<size_t>(n)));
    // The size dates from the open: a file that grew from 2 MB to 3 MB would give 1.5, hence the
    // cap at 1.0. A size of 0 would divide by zero.
    if (control.progress && size > 0) control.progress(std::min(1.0, double(total) / double(size)));
  }
  GroupFileRead read;
  read.file = decoder.Finish();
  // An empty file gets its only progress call here.
  if (control.progress) control.progress(1.0);
  return read;
}

std::string ReadFailureText(const GroupFileRead& read, const std::string& shown_name) {
  switch (read.status) {
    case ReadStatus::kDone:
    case ReadStatus::kCancelled:
      return {};
    case ReadStatus::kCannotOpen:
      return platform::FailureText(platform::Compose(_("文件“%1”无法打开, 没有载入。"), {shown_name}),
                                   platform::FileErrorText(read.error));
    case ReadStatus::kNotRegularFile:
      return platform::Compose(_("“%1”不是普通文件, 没有载入。\n只能载入分组数据文件。"), {shown_name});
    case ReadStatus::kTooLarge:
      // The shift turns bytes into MB: 128 << 20 comes out as 128.
      return platform::Compose(_("文件“%1”太大, 没有载入。\n分组数据文件最大为 %2 MB。"),
                               {shown_name, std::to_string(kMaxGroupFileBytes >> 20)});
    case ReadStatus::kReadFailed:
      return platform::FailureText(platform::Compose(_("文件“%1”读取失败, 没有载入。"), {shown_name}),
                                   platform::FileErrorText(read.error));
  }
  return {};
}

}  // namespace groups
