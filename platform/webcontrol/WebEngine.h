// The program's one web engine: the WebKitWebContext every view runs in, its
// persistent website data (cookies survive a restart), the web-process
// sandbox, the settings all views share, and the pools that decide which
// views share a web process. Created on first use; it reads XDG_DATA_HOME
// and XDG_CACHE_HOME then, so tests point those at a folder of their own
// before they make the first control. It lives until the program ends.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class WebEngine {
 public:
  // How many top-level views share one web process. A view that starts a
  // process of its own costs about 40-60 MB, one that joins a process about
  // 10-12 MB (measured with trivial pages; the GL of accelerated compositing
  // is most of it). A crash ends every view of the process, so the pool is
  // kept small: a crash takes at most eight tabs, and 470 tabs need 59
  // processes, about 6.5 GB in all, instead of 470.
  static constexpr int kViewsPerProcess = 8;

  static WebEngine& Get();

  WebKitWebContext* context() const { return context_; }
  WebKitWebsiteDataManager* data_manager() const { return data_manager_; }
  WebKitSettings* settings() const { return settings_; }
  // Whether web processes run in the bubblewrap sandbox.
  bool sandboxed() const { return sandboxed_; }
  const std::string& data_dir() const { return data_dir_; }
  const std::string& cache_dir() const { return cache_dir_; }

  // A new top-level view (a reference the caller owns) with `content`,
  // sharing a web process with the views of the current pool, or starting
  // a new pool when there is none or it is full.
  WebKitWebView* NewTopLevelView(WebKitUserContentManager* content);
  // Takes `view` out of its pool: it is being destroyed, or its process
  // ended (a reload gets a process of its own, which the pool does not know).
  void LeavePool(WebKitWebView* view);

  // Applies the stored control settings to the shared WebKitSettings.
  void ApplyStoredSettings();

  // Clears the website data of `types` of all time, then calls `done` with
  // whether it worked.
  void ClearData(WebKitWebsiteDataTypes types, std::function<void(bool)> done);

  // The folder downloads are proposed in: XDG_DOWNLOAD_DIR, or ~/Downloads.
  static std::string DownloadDir();

 private:
  WebEngine();
  ~WebEngine() = delete;  // lives until the program ends
  bool CanSandbox(std::string* why) const;

  WebKitWebsiteDataManager* data_manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  bool sandboxed_ = false;
  std::string data_dir_;
  std::string cache_dir_;
  // Views of each pool, oldest first. The oldest live member is the anchor
  // new views are related to; the last pool is the one that takes them.
  std::vector<std::vector<WebKitWebView*>> pools_;
};

}  // namespace platform
