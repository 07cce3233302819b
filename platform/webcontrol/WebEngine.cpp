#include "platform/webcontrol/WebEngine.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Paths.h"
#include "platform/webcontrol/DownloadsWindow.h"
#include "platform/webcontrol/SandboxProbe.h"

namespace platform {
namespace {

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  DownloadsWindow::Get().Start(download);
}

struct ClearRequest {
  std::function<void(bool)> done;
};

void OnCleared(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ClearRequest> request(static_cast<ClearRequest*>(data));
  GError* error = nullptr;
  gboolean ok =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  if (error) g_error_free(error);
  if (request->done) request->done(ok);
}

}  // namespace

namespace {

struct Held {
  bool held = false;
  std::vector<std::pair<std::weak_ptr<int>, std::function<void()>>> work;
};

Held& TheHold() {
  static Held hold;
  return hold;
}

}  // namespace

void WebEngine::Hold() {
  Held& hold = TheHold();
  hold.held = true;
  // The sandbox test runs while the window is built.
  StartSandboxProbe();
}

bool WebEngine::held() { return TheHold().held; }

void WebEngine::Defer(std::weak_ptr<int> alive, std::function<void()> work) {
  TheHold().work.emplace_back(std::move(alive), std::move(work));
}

void WebEngine::Release() {
  Held& hold = TheHold();
  if (!hold.held) return;
  hold.held = false;
  Get();
  auto work = std::move(hold.work);
  hold.work.clear();
  for (auto& [alive, run] : work) {
    if (!alive.expired()) run();
  }
}

WebEngine& WebEngine::Get() {
  static WebEngine* engine = new WebEngine();
  return *engine;
}

WebEngine::WebEngine() : data_dir_(DataDir()), cache_dir_(CacheDir()) {
  g_mkdir_with_parents(data_dir_.c_str(), 0700);
  g_mkdir_with_parents(cache_dir_.c_str(), 0700);
  data_manager_ =
      webkit_website_data_manager_new("base-data-directory", data_dir_.c_str(),
                                      "base-cache-directory", cache_dir_.c_str(), nullptr);
  // Without an explicit cookie store WebKit keeps cookies in memory only,
  // and a login would not survive a restart.
  std::string cookies = data_dir_ + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager_), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_website_data_manager_set_tls_errors_policy(data_manager_, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  // A tab that navigates to another site moves to a process of that site,
  // so pages of different sites do not stay together in one process.
  context_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager_,
                   "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr));
  // The site icons pages show are kept, for the group pane's items.
  std::string icons = data_dir_ + "/icons";
  webkit_web_context_set_favicon_database_directory(context_, icons.c_str());

  // The sandbox can only be switched on before the first web process starts,
  // which is now: no view exists yet.
  std::string why;
  if (CanSandbox(&why)) {
    webkit_web_context_set_sandbox_enabled(context_, TRUE);
    sandboxed_ = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS") == nullptr;
  } else {
    std::fprintf(stderr, "vextramo: web pages run without a sandbox: %s\n", why.c_str());
  }

  settings_ = webkit_settings_new();
  // Scripts may ask for windows at any time: the engine then asks the
  // control, which blocks the ones opened without a click of the user's
  // (and counts them for the popup bar). With the engine's own blocking on,
  // such a request would vanish without a word.
  webkit_settings_set_javascript_can_open_windows_automatically(settings_, TRUE);
  g_signal_connect(context_, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

bool WebEngine::CanSandbox(std::string* why) const {
  return SandboxInstalled(why) && SandboxProbeSucceeds(why);
}

WebKitWebView* WebEngine::NewTopLevelView(WebKitUserContentManager* content,
                                          const std::string& site) {
  WebKitWebView* anchor = nullptr;
  Pool* joined = nullptr;
  for (Pool& pool : pools_) {
    if (site.empty() || pool.site != site ||
        pool.members.size() >= static_cast<size_t>(views_per_process_)) {
      continue;
    }
    // Related to a member still showing the pool's site, so it joins the
    // process that site's pages live in.
    for (const Member& m : pool.members) {
      if (!m.opened && (m.committed.empty() || m.committed == site)) {
        anchor = m.view;
        break;
      }
    }
    if (anchor) {
      joined = &pool;
      break;
    }
  }
  WebKitWebView* view = nullptr;
  if (anchor) {
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor, "settings",
                                        settings_, "user-content-manager", content, nullptr));
    joined->members.push_back({view, "", false});
  } else {
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                        settings_, "user-content-manager", content, nullptr));
    if (!site.empty()) pools_.push_back({site, {{view, "", false}}});
  }
  g_object_ref_sink(view);
  return view;
}

WebEngine::Pool* WebEngine::FindPool(WebKitWebView* view, Member** member) {
  for (Pool& pool : pools_) {
    for (Member& m : pool.members) {
      if (m.view == view) {
        if (member) *member = &m;
        return &pool;
      }
    }
  }
  return nullptr;
}

void WebEngine::JoinOpenerPool(WebKitWebView* view, WebKitWebView* opener) {
  if (Pool* pool = FindPool(opener, nullptr)) {
    pool->members.push_back({view, "", true});
  } else {
    unpooled_opened_.insert(view);
  }
}

void WebEngine::Committed(WebKitWebView* view, const std::string& site) {
  // It lives with an opener that is in no pool: it starts none either.
  if (unpooled_opened_.count(view)) return;
  Member* member = nullptr;
  Pool* pool = FindPool(view, &member);
  if (pool) {
    member->committed = site;
    // A window opened by a page stays in its opener's process whatever it
    // shows; a top-level view showing its pool's site stays too.
    if (member->opened || site == pool->site || site.empty()) return;
    LeavePool(view);
  }
  if (!site.empty()) pools_.push_back({site, {{view, site, false}}});
}

void WebEngine::LeavePool(WebKitWebView* view) {
  unpooled_opened_.erase(view);
  for (auto pool = pools_.begin(); pool != pools_.end(); ++pool) {
    auto found = std::find_if(pool->members.begin(), pool->members.end(),
                              [&](const Member& m) { return m.view == view; });
    if (found == pool->members.end()) continue;
    pool->members.erase(found);
    if (pool->members.empty()) pools_.erase(pool);
    return;
  }
}

std::string WebEngine::PoolSite(WebKitWebView* view) const {
  for (const Pool& pool : pools_) {
    for (const Member& m : pool.members) {
      if (m.view == view) return pool.site;
    }
  }
  return "";
}

namespace {

struct IconLookUp {
  std::function<void(GdkPixbuf*)> done;
};

void OnFavicon(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<IconLookUp> look_up(static_cast<IconLookUp*>(data));
  cairo_surface_t* surface = webkit_favicon_database_get_favicon_finish(
      WEBKIT_FAVICON_DATABASE(source), result, nullptr);
  if (!surface) return;  // no icon known for the page
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  GdkPixbuf* pixbuf = w > 0 && h > 0 ? gdk_pixbuf_get_from_surface(surface, 0, 0, w, h) : nullptr;
  cairo_surface_destroy(surface);
  if (!pixbuf) return;
  // The pane's rows are 16 pixels high.
  if (w != 16 || h != 16) {
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, 16, 16, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    pixbuf = scaled;
  }
  look_up->done(pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

void WebEngine::LookUpIcon(const std::string& page, std::function<void(GdkPixbuf*)> done) {
  WebKitFaviconDatabase* database = webkit_web_context_get_favicon_database(context_);
  // The engine ends the program on an address that is not UTF-8, and a
  // damaged or hand-edited store may hold one: such a page has no icon.
  if (!database || page.empty() || !g_utf8_validate(page.data(), page.size(), nullptr)) return;
  webkit_favicon_database_get_favicon(database, page.c_str(), nullptr, OnFavicon,
                                      new IconLookUp{std::move(done)});
}

void WebEngine::ClearData(WebKitWebsiteDataTypes types, std::function<void(bool)> done) {
  webkit_website_data_manager_clear(data_manager_, types, 0, nullptr, OnCleared,
                                    new ClearRequest{std::move(done)});
}

std::string WebEngine::DownloadDir() {
  const gchar* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string home = HomeDir();
  // Without a configured folder GLib answers null or the home folder.
  if (dir && *dir && home != dir) return dir;
  return home + "/Downloads";
}

}  // namespace platform
