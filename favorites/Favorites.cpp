/*
 * Keeps favorites as small link files in a folder tree on disk and turns such a tree into menu
 * entries. ReadMenu walks a folder through MenuReader, which gets names from ListFolder, labels
 * from DisplayName and LinkText, and addresses from ReadStart and LinkAddress. The functions that
 * change the disk answer with an Outcome, and on kFailed they put the reason into `error` when it
 * is given; OutcomeText makes a message of both. Nothing is cached between calls, so a caller
 * reads the folder again after a change.
 */
#include "favorites/Favorites.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/ErrorText.h"
#include "platform/GLibOwners.h"
#include "platform/I18n.h"
#include "platform/Paths.h"

namespace favorites {
namespace {

// Changes ASCII letters only, so the order does not depend on the locale and the bytes of UTF-8
// characters pass through.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NameBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // When one name begins the other, the shorter comes first. Names that differ only in case fall
  // back to their bytes, which puts "News" before "news" and keeps the order the same on every
  // run.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The bytes at the start of a regular file; false when it cannot be read.
bool ReadStart(const std::string& path, std::string* bytes) {
  // Non-blocking, so that a pipe or a device among the links never stalls
  // the build; only regular files are read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Checked on the open descriptor, so the file tested is the one that is read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  bytes->assign(kReadLimit, '\0');
  size_t got = 0;
  // One read may return less than asked for, so it goes on until the limit or the end of the file.
  while (got < kReadLimit) {
    ssize_t n = read(fd, bytes->data() + got, kReadLimit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes->resize(got);
  close(fd);
  return true;
}

// The file system's answer as the user is told it: "磁盘已满" for a full
// disk, the system's text otherwise.
Outcome Failed(std::string* error, int code) {
  if (error) *error = platform::FileErrorText(code);
  return Outcome::kFailed;
}

// rename(2) that never replaces what is at `to`.
Outcome RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Outcome::kDone;
  if (errno == EEXIST) return Outcome::kExists;
  if (errno != EINVAL && errno != ENOSYS) return Failed(error, errno);
  // A file system that cannot promise it: look first.
  struct stat st {};
  // lstat also sees a symbolic link whose target is gone, so such a name counts as taken.
  if (lstat(to.c_str(), &st) == 0) return Outcome::kExists;
  if (rename(from.c_str(), to.c_str()) != 0) return Failed(error, errno);
  return Outcome::kDone;
}

// "/a/b" gives "/a", and a bare "b" gives ".".
std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Walks the folders for one menu, numbering the links in the order they are met. The counter
// belongs to the caller and ends one past the last id given out.
class MenuReader {
 public:
  MenuReader(Menu& menu, int& next_id) : menu_(menu), next_id_(next_id) {}

  void Read(const std::string& folder, std::vector<Entry>& into) {
    struct stat st {};
    // A folder is known by its device and inode and is read once per menu. One linked into itself,
    // or reached a second time, still gets an entry, but with no children.
    if (stat(folder.c_str(), &st) != 0 || !visited_.insert({st.st_dev, st.st_ino}).second) return;
    for (const std::string& name : ListFolder(folder)) {
      // A Read further down may have set this, so each level stops in turn and keeps the entries
      // it has.
      if (menu_.truncated) return;
      std::string path = folder + "/" + name;
      if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Entry entry;
        entry.folder = true;
        entry.text = DisplayName(name);
        Read(path, entry.children);
        into.push_back(std::move(entry));
        continue;
      }
      std::string bytes;
      // A file that cannot be read gets no entry and uses up no id.
      if (!ReadStart(path, &bytes)) continue;
      // kLastId itself is still given out; only a further readable link marks the menu as
      // truncated.
      if (next_id_ > kLastId) {
        menu_.truncated = true;
        return;
      }
      Entry entry;
      entry.text = LinkText(name);
      entry.id = next_id_++;
      // LinkText cuts four characters whatever they are, so "Desktop.ini" arrives here as
      // "Desktop". Such an entry keeps its id and address and is only marked as not shown.
      entry.shown = entry.text != "Desktop" && entry.text != "desktop";
      menu_.addresses[entry.id] = LinkAddress(bytes);
      into.push_back(std::move(entry));
    }
  }

 private:
  Menu& menu_;
  int& next_id_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

std::string FolderPath() {
  std::string path = platform::DataDir() + "/Favorites";
  g_mkdir_with_parents(path.c_str(), 0700);
  struct stat st {};
  // This check decides, not the result of the call above: an empty path means there is no usable
  // folder.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return path;
}

// Looks only at the text before the first zero byte, within the read limit. It starts at the first
// "http", or at the very beginning when there is none, and ends before the next line feed. Text
// without a line feed gives "".
std::string LinkAddress(std::string_view bytes) {
  std::string_view text = bytes.substr(0, std::min(bytes.size(), kReadLimit));
  text = text.substr(0, text.find('\0'));
  if (size_t http = text.find("http"); http != std::string_view::npos) text = text.substr(http);
  size_t line_feed = text.find('\n');
  if (line_feed == std::string_view::npos) return {};
  return std::string(text.substr(0, line_feed));
}

// For showing only: a name that is not valid UTF-8 comes back altered, so paths must be built from
// the original name.
std::string DisplayName(const std::string& file_name) {
  if (g_utf8_validate(file_name.data(), static_cast<gssize>(file_name.size()), nullptr)) return file_name;
  platform::GCharPtr shown(g_filename_display_name(file_name.c_str()));
  return shown ? shown.get() : "";
}

std::string LinkText(const std::string& file_name) {
  std::string text = DisplayName(file_name);
  glong length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  // Counted in characters, not bytes. "News.url" has 8 and leaves "News"; a name of 4 or fewer
  // leaves nothing.
  if (length <= 4) return {};
  const gchar* cut = g_utf8_offset_to_pointer(text.c_str(), length - 4);
  return text.substr(0, static_cast<size_t>(cut - text.c_str()));
}

std::string ShortcutContents(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\n";
}

bool IsValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string LinkFileName(const std::string& name) {
  // Ignores case, so "News.URL" does not become "News.URL.url".
  bool has_suffix = name.size() >= 4 && g_ascii_strcasecmp(name.c_str() + name.size() - 4, ".url") == 0;
  return has_suffix ? name : name + ".url";
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  // A folder that cannot be opened looks the same as an empty one to the caller.
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

Outcome WriteLink(const std::string& folder, const std::string& name, const std::string& address,
                  bool replace, std::string* error) {
  if (!IsValidName(name)) return Outcome::kInvalidName;
  std::string path = folder + "/" + LinkFileName(name);
  struct stat st {};
  // With `replace`, a file or symbolic link in the way is accepted, but a folder is still refused.
  if (lstat(path.c_str(), &st) == 0 && (!replace || S_ISDIR(st.st_mode))) return Outcome::kExists;
  std::string contents = ShortcutContents(address);
  platform::GErrorOut failure;
  // Written aside and renamed into place: a link file is never half there.
  if (!g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                           failure.out())) {
    if (error) {
      *error = !failure                                    ? path
               : failure.get()->code == G_FILE_ERROR_NOSPC ? platform::FileErrorText(ENOSPC)
                                                           : failure.message();
    }
    return Outcome::kFailed;
  }
  return Outcome::kDone;
}

Outcome MakeFolder(const std::string& parent, const std::string& name, std::string* made,
                   std::string* error) {
  if (!IsValidName(name)) return Outcome::kInvalidName;
  std::string path = parent + "/" + name;
  // mkdir itself reports a name that is taken, so no look beforehand is needed.
  if (mkdir(path.c_str(), 0700) != 0) {
    if (errno == EEXIST) return Outcome::kExists;
    return Failed(error, errno);
  }
  if (made) *made = path;
  return Outcome::kDone;
}

Outcome Rename(const std::string& path, const std::string& name, std::string* error) {
  if (!IsValidName(name)) return Outcome::kInvalidName;
  // `name` is used as it is, with no ".url" added, so for a link the caller passes the full file
  // name.
  std::string to = Parent(path) + "/" + name;
  // Without this, an unchanged name would find itself and come back as kExists.
  if (to == path) return Outcome::kDone;
  return RenameNoReplace(path, to, error);
}

Outcome Move(const std::string& path, const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // The entry itself, not what a link of that name points to.
  fs::path from = fs::weakly_canonical(Parent(path), ec) / name;
  fs::path into = fs::weakly_canonical(folder, ec);
  // Compared after links are resolved, so two spellings of the same folder match and the item
  // stays where it is.
  if (into == from.parent_path()) return Outcome::kDone;
  // A folder may not go into itself or below itself.
  for (fs::path p = into; !p.empty(); p = p.parent_path()) {
    // Climbs from the target towards the root: moving /f/A into /f/A/B meets /f/A on the second
    // step.
    if (p == from) return Outcome::kIntoItself;
    // The root is its own parent, so the climb has to end here.
    if (p == p.parent_path()) break;
  }
  return RenameNoReplace(path, folder + "/" + name, error);
}

Outcome Remove(const std::string& path, std::string* error) {
  std::error_code ec;
  // Takes a folder with all its contents, but a symbolic link only as the link itself. A path that
  // is already gone is no error.
  std::filesystem::remove_all(path, ec);
  if (ec) return Failed(error, ec.value());
  return Outcome::kDone;
}

std::string OutcomeText(Outcome outcome, const std::string& name, const std::string& error) {
  switch (outcome) {
    case Outcome::kDone:
      return {};
    case Outcome::kInvalidName:
      return _("名称不能为空，不能是“.”或“..”，也不能包含“/”。");
    case Outcome::kExists:
      return platform::Compose(_("“%1”已经存在。请换一个名称。"), {name});
    case Outcome::kIntoItself:
      return _("不能将文件夹移到它自己或它的子文件夹中。");
    case Outcome::kFailed:
      return platform::FailureText(platform::Compose(_("对“%1”的更改没有完成。"), {name}), error);
  }
  return {};
}

std::string ProposedName(const std::string& address) {
  // Room for ".url" within the 255 bytes of a file name.
  constexpr size_t kMaxBytes = 200;
  std::string name = address;
  // A slash cannot stand in a file name, and IsValidName would refuse it.
  std::replace(name.begin(), name.end(), '/', '_');
  name = DisplayName(name);
  if (name.size() > kMaxBytes) {
    // Steps back to the first byte of a character, so none is cut in two. With three-byte
    // characters only, byte 200 is the last of its character, so the cut moves to 198 and leaves
    // 66 whole ones.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

Menu ReadMenu(const std::string& folder, int& next_id) {
  Menu menu;
  // A new reader for each call, so the folders seen for an earlier menu are read again.
  MenuReader(menu, next_id).Read(folder, menu.entries);
  return menu;
}

}  // namespace favorites
