// Small pieces the benchmarks share: a scratch folder of each measurement's
// own, reading /proc, and the environment that gives a started program home
// and XDG folders of its own.
#pragma once

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

// A fresh folder /tmp/vx-bench-NAME-XXXXXX, removed with everything in it.
// A benchmark that cannot have one ends.
class TempDir {
 public:
  explicit TempDir(const std::string& name) {
    std::string tmpl = "/tmp/vx-bench-" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "cannot make a folder under /tmp\n");
      std::exit(1);
    }
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // A file in the folder; the store's file unless named.
  std::string File(const std::string& name = "registry.db") const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The text of a small file under /proc; "" when it cannot be read. A process
// may end while it is read, which a stream would report by throwing.
inline std::string ReadProcFile(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// This process's environment with HOME and the XDG folders replaced by
// folders of their own under `root` (the runtime folder private, as the
// single instance asks).
inline std::vector<std::string> ChildEnvironment(const std::string& root) {
  static const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                      "XDG_RUNTIME_DIR"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool replaced = std::any_of(std::begin(kVars), std::end(kVars), [&](const char* var) {
      size_t n = std::strlen(var);
      return entry.size() > n && entry.compare(0, n, var) == 0 && entry[n] == '=';
    });
    if (!replaced) env.emplace_back(entry);
  }
  for (const char* var : kVars) {
    std::string path = root + "/" + var;
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
    env.push_back(std::string(var) + "=" + path);
  }
  return env;
}

}  // namespace bench
