/*
 * Builds the per-user paths from environment variables and finds shipped files by probing several
 * places in order. The directory functions only compose text: an absolute XDG variable wins over a
 * folder below HomeDir, and nothing is created on disk. FindDataFile and LocaleDir test candidates
 * on disk and still answer with a path when none fits. Two further helpers turn a text into a file
 * name and rename a damaged database.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#ifndef VEXTRAMO_LOCALEDIR
#define VEXTRAMO_LOCALEDIR "/usr/local/share/locale"
#endif
#ifndef VEXTRAMO_DATADIR
#define VEXTRAMO_DATADIR "/usr/local/share/vextramo"
#endif

namespace platform {
namespace {

// An XDG variable counts only when it holds an absolute path.
std::string XdgDir(const char* var, const char* fallback_below_home) {
  // An unset, empty or relative value falls through to the home folder; with HOME=/home/u and no
  // XDG_CACHE_HOME, CacheDir gives /home/u/.cache/vextramo.
  if (const char* v = std::getenv(var); v && v[0] == '/') return v;
  return HomeDir() + "/" + fallback_below_home;
}

std::string Joined(std::string dir, const std::string& name) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace

std::string HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config") + "/vextramo"; }
std::string StoreFile() { return ConfigDir() + "/registry.db"; }
std::string DataDir() { return XdgDir("XDG_DATA_HOME", ".local/share") + "/vextramo"; }
std::string CacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache") + "/vextramo"; }

std::string RuntimeDir() {
  if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && v[0] == '/') {
    return std::string(v) + "/vextramo";
  }
  return "/tmp/vextramo-" + std::to_string(getuid());
}

std::string FindDataFile(const std::string& start_dir, const std::string& name) {
  std::string local = Joined(start_dir, name);
  std::error_code ec;
  if (std::filesystem::exists(local, ec)) return local;
  // Installed under any prefix: share/vextramo beside the bin folder of the
  // running program, so a package installed under /usr finds its files
  // whatever prefix the build was configured with.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Going up twice drops the program name and its bin folder: /usr/bin/app leads to /usr, then
    // to /usr/share/vextramo plus the name.
    std::string beside = (exe.parent_path().parent_path() / "share" / "vextramo" / name).string();
    if (std::filesystem::exists(beside, ec)) return beside;
  }
  std::string installed = Joined(VEXTRAMO_DATADIR, name);
  if (std::filesystem::exists(installed, ec)) return installed;
#ifdef VEXTRAMO_BUILD_DATADIR
  // A build that runs where it was built, not installed.
  std::string built = Joined(VEXTRAMO_BUILD_DATADIR, name);
  if (std::filesystem::exists(built, ec)) return built;
#endif
  return local;
}

std::string LocaleDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return VEXTRAMO_LOCALEDIR;
#ifdef VEXTRAMO_BUILD_DIR
  // A build that runs where it was built: its catalogues are compiled into
  // the build tree.
  if (std::filesystem::equivalent(exe.parent_path(), VEXTRAMO_BUILD_DIR, ec)) {
    return std::string(VEXTRAMO_BUILD_DIR) + "/share/locale";
  }
#endif
  std::filesystem::path beside = exe.parent_path().parent_path() / "share" / "locale";
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  return VEXTRAMO_LOCALEDIR;
}

std::string SafeFileName(std::string text, const std::string& stem) {
  for (char& c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the c >= 0 test they
    // would count as control characters and be replaced.
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || (c >= 0 && c < ' ')) {
      c = '_';
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  // This must follow the trimming, which can empty the text: with the stem "page", "..." becomes
  // "page" and "../x" becomes "page.._x".
  if (text.empty() || text[0] == '.') text = stem + text;
  return text;
}

std::string MoveDamagedDatabaseAside(const std::string& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string target = file + ".corrupt-" + stamp;
  std::string candidate = target;
  // rename replaces an existing target, so a free name is found first to keep earlier damaged
  // copies.
  for (int n = 2; std::filesystem::exists(candidate); ++n) {
    candidate = target + "-" + std::to_string(n);
  }
  if (std::rename(file.c_str(), candidate.c_str()) != 0) return {};
  // SQLite looks for the log under the database name plus -wal, so it has to move along and must
  // not stay beside a fresh database of the old name. The result is ignored because there may be
  // no log.
  std::rename((file + "-wal").c_str(), (candidate + "-wal").c_str());
  ::unlink((file + "-shm").c_str());
  return candidate;
}

}  // namespace platform
