// The program's one web engine: the WebKitWebContext every view runs in, its
// persistent website data (cookies survive a restart), the web-process
// sandbox, the settings all views share, and the pools that decide which
// views share a web process. Created on first use; it reads XDG_DATA_HOME
// and XDG_CACHE_HOME then, so tests point those at a folder of their own
// before they make the first control. It lives until the program ends.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class WebEngine {
 public:
  // How many top-level views of one site share a web process (views of
  // different sites never do). A view that starts a process of its own costs
  // about 60 MB, one that joins a process about 6-12 MB (trivial pages,
  // software GL). The views of a process share its main thread, so a page
  // that spins or crashes takes its process-mates with it; eight keeps 470
  // tabs of one site within 8 GiB (59 processes) while a hang or crash
  // takes at most eight tabs. bench_tabs --views-per-process compares caps.
  static constexpr int kViewsPerProcess = 8;

  static WebEngine& Get();

  // The program shows its window before it makes the engine, which takes
  // most of a start. While the engine is held, controls keep what they are
  // asked to load (Defer); Release makes the engine and carries those
  // loads out in order. A control that needs its view at once releases the
  // engine itself.
  static void Hold();
  static void Release();
  static bool held();
  // Runs `work` at Release, unless `alive` has expired by then.
  static void Defer(std::weak_ptr<int> alive, std::function<void()> work);

  WebKitWebContext* context() const { return context_; }
  WebKitWebsiteDataManager* data_manager() const { return data_manager_; }
  WebKitSettings* settings() const { return settings_; }
  // Whether web processes run in the bubblewrap sandbox.
  bool sandboxed() const { return sandboxed_; }
  const std::string& data_dir() const { return data_dir_; }
  const std::string& cache_dir() const { return cache_dir_; }

  // The cap in force: kViewsPerProcess unless a benchmark set another.
  int views_per_process() const { return views_per_process_; }
  void set_views_per_process(int cap) { views_per_process_ = cap > 0 ? cap : 1; }

  // A new top-level view (a reference the caller owns) with `content`, for
  // a page of `site` (SiteOf): it joins the process of a pool of that site
  // with room, or starts a pool of its own. A view without a site gets a
  // process of its own and no pool.
  WebKitWebView* NewTopLevelView(WebKitUserContentManager* content, const std::string& site);
  // `view`, made related to `opener` for a window the opener's page asked
  // for, lives in the opener's process (the engine keeps them together).
  void JoinOpenerPool(WebKitWebView* view, WebKitWebView* opener);
  // `view` committed a document of `site`. A top-level view that moved to
  // another site has left its process (the engine swaps processes on a
  // cross-site navigation) and becomes the first of a pool of the new site.
  void Committed(WebKitWebView* view, const std::string& site);
  // Takes `view` out of its pool: it is being destroyed, or its process
  // ended (a reload gets a process the pool does not know).
  void LeavePool(WebKitWebView* view);
  // The site of the pool `view` belongs to; "" when it is in none.
  std::string PoolSite(WebKitWebView* view) const;

  // Clears the website data of `types` of all time, then calls `done` with
  // whether it worked.
  void ClearData(WebKitWebsiteDataTypes types, std::function<void(bool)> done);

  // The site icon the engine keeps for `page` (16 x 16), later, through
  // `done`; nothing is called when it knows none. The pixbuf is lent.
  void LookUpIcon(const std::string& page, std::function<void(GdkPixbuf*)> done);

  // The folder downloads are proposed in: XDG_DOWNLOAD_DIR, or ~/Downloads.
  static std::string DownloadDir();

 private:
  WebEngine();
  ~WebEngine() = delete;  // lives until the program ends
  bool CanSandbox(std::string* why) const;

  // The views believed to share one web process, all for pages of `site`.
  struct Member {
    WebKitWebView* view;
    std::string committed;  // the site of its last committed document
    bool opened;            // a window another page opened
  };
  struct Pool {
    std::string site;
    std::vector<Member> members;
  };
  // The pool holding `view`, and its member, or null.
  Pool* FindPool(WebKitWebView* view, Member** member);

  WebKitWebsiteDataManager* data_manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  bool sandboxed_ = false;
  std::string data_dir_;
  std::string cache_dir_;
  int views_per_process_ = kViewsPerProcess;
  std::vector<Pool> pools_;
  // Windows opened by pages that are in no pool.
  std::set<WebKitWebView*> unpooled_opened_;
};

}  // namespace platform
