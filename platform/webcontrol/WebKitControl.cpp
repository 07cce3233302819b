#include "platform/webcontrol/WebKitControl.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Paths.h"
#include "platform/webcontrol/ErrorPage.h"
#include "platform/webcontrol/FindBar.h"
#include "platform/webcontrol/InternetOptionsDialog.h"
#include "platform/webcontrol/MainResource.h"
#include "platform/webcontrol/PageBar.h"
#include "platform/webcontrol/PageProperties.h"
#include "platform/webcontrol/ProcessEnds.h"
#include "platform/webcontrol/Site.h"
#include "platform/webcontrol/SourceWindow.h"
#include "platform/webcontrol/WebControlSettings.h"
#include "platform/webcontrol/WebEngine.h"

namespace platform {
namespace {

// Links on the control's own pages point here; the navigation is refused
// and the action run instead.
constexpr const char* kActionScheme = "vextramo-action:";

// The script world of the control's own scripts, out of reach of pages.
constexpr const char* kWorld = "vextramo";
constexpr const char* kFrameHandler = "frameComplete";
// Reports each sub-frame document once it has been parsed; the top document
// is reported by the load-finished event.
constexpr const char* kFrameScript =
    "if (window !== window.top) "
    "window.webkit.messageHandlers.frameComplete.postMessage(String(location.href));";

constexpr long kProgressMax = 10000;

// The buttons of the bars over a page.
constexpr const char* kHangWait = N_("等待");
constexpr const char* kHangStop = N_("停止网页");
constexpr const char* kAllowPopups = N_("允许此网站的弹出窗口");
// After "wait", how long a page that still does not answer is left before
// the bar asks again.
constexpr int kHangAskAgainMs = 10000;
// How long a page may take to answer the control's own ping after the
// user's input before it counts as not responding (the engine's own limit
// for an event is as long).
constexpr int kPingTimeoutMs = 3000;
// The blocked windows a page keeps to open when the user allows them; more
// are counted only.
constexpr size_t kMaxBlockedKept = 100;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A link clicked with the middle button, or with the left one and Ctrl:
// the user wants it in a new tab, as in every browser.
bool OpensInNewTab(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    return false;
  }
  guint button = webkit_navigation_action_get_mouse_button(action);
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  return button == GDK_BUTTON_MIDDLE || (button == GDK_BUTTON_PRIMARY && (modifiers & GDK_CONTROL_MASK));
}

std::string Text(const gchar* text) { return text ? text : ""; }

// A private folder of this process for print previews, removed at exit.
// Held on the heap so that it still exists when the exit handler runs.
const std::string& PreviewDir() {
  static const std::string* dir = [] {
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("vextramo-preview-XXXXXX", &error);
    if (error) g_error_free(error);
    auto* path = new std::string(made ? made : "");
    g_free(made);
    if (!path->empty()) {
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(PreviewDir(), ec);
      });
    }
    return path;
  }();
  return *dir;
}

void ShowError(Gtk::Window* owner, const std::string& text, const char* caption) {
  MessageBox(owner, text, caption, mb::kOk | mb::kIconExclamation);
}

struct SaveRequest {
  std::weak_ptr<int> alive;
  std::function<void(const std::string&)> failed;  // called only while alive
};

void OnSaved(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SaveRequest> request(static_cast<SaveRequest*>(data));
  GError* error = nullptr;
  if (!webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, &error) &&
      !request->alive.expired()) {
    request->failed(error ? error->message : "");
  }
  if (error) g_error_free(error);
}

struct ScriptRequest {
  std::weak_ptr<int> alive;
  WebControl::ScriptDone done;  // called only while alive
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptRequest> request(static_cast<ScriptRequest*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  WebControl::ScriptResult answer;
  if (value) {
    answer.ok = true;
    gchar* text = jsc_value_to_string(value);
    answer.text = text ? text : "";
    g_free(text);
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  if (!request->alive.expired()) request->done(answer);
}

struct PreviewRequest {
  WebKitPrintOperation* operation;
  std::string uri;
  std::string failure;
  bool failed = false;
};

void OnPreviewFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* request = static_cast<PreviewRequest*>(data);
  request->failed = true;
  request->failure = error ? error->message : "";
}

void OnPreviewFinished(WebKitPrintOperation*, gpointer data) {
  auto* request = static_cast<PreviewRequest*>(data);
  // The operation is released once out of its own signal.
  g_idle_add_once(
      [](gpointer p) {
        std::unique_ptr<PreviewRequest> req(static_cast<PreviewRequest*>(p));
        g_signal_handlers_disconnect_by_data(req->operation, req.get());
        g_object_unref(req->operation);
        if (req->failed) {
          ShowError(nullptr, platform::Compose(_("无法生成打印预览。\n%1"), {req->failure}), _("打印预览"));
          return;
        }
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(req->uri.c_str(), nullptr, &error)) {
          ShowError(
              nullptr,
              platform::Compose(_("没有可以显示打印预览 (PDF) 的程序。\n%1"),
                                {error ? error->message : ""}),
              _("打印预览"));
        }
        if (error) g_error_free(error);
      },
      request);
}

}  // namespace

std::unique_ptr<WebControl> MakeWebKitControl() { return std::make_unique<WebKitControl>(); }

WebKitControl::WebKitControl() {
  content_ = webkit_user_content_manager_new();
  Build();
  // The view is made when the control first navigates, so that it can join
  // a process of the page's site. One shown before that gets a view of its
  // own once the loop is idle (a page navigates right after it is shown).
  root_.signal_map().connect([this] {
    if (view_ || view_idle_.connected() || deferred_) return;
    view_idle_ = Glib::signal_idle().connect([this] {
      EnsureView("");
      return false;
    });
  });
}

WebKitControl::WebKitControl(WebKitControl* opener) : opened_(true) {
  content_ = webkit_user_content_manager_new();
  Build();
  // Made with the opener as its related view, so WebKit accepts it as the
  // answer to "create": it joins the opener's process and gets window.opener.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->view_,
                                       "settings", WebEngine::Get().settings(),
                                       "user-content-manager", content_, nullptr));
  g_object_ref_sink(view_);
  WebEngine::Get().JoinOpenerPool(view_, opener->view_);
  used_ = true;
  AttachView();
  // Shown on "ready-to-show".
}

void WebKitControl::Build() {
  g_signal_connect(content_, "script-message-received::frameComplete", G_CALLBACK(OnFrameComplete),
                   this);
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kFrameHandler,
                                                                       kWorld);
  root_.pack_start(bars_, Gtk::PACK_SHRINK);
  bars_.show();
  root_.show();
}

void WebKitControl::WatchFrames() {
  if (frames_watched_) return;
  frames_watched_ = true;
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
}

void WebKitControl::EnsureView(const std::string& site) {
  view_idle_.disconnect();
  // A view cannot wait: the engine is made now.
  if (WebEngine::held()) WebEngine::Release();
  if (view_) return;
  view_ = WebEngine::Get().NewTopLevelView(content_, site);
  AttachView();
  gtk_widget_show(GTK_WIDGET(view_));
}

void WebKitControl::AttachView() {
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUri), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnResponsive), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
  // The user's presses, keys and scrolls on the page: each asks whether the
  // page still answers (mouse moves do not count, as for the engine).
  g_signal_connect(view_, "button-press-event", G_CALLBACK(OnInput), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(OnInput), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(OnInput), this);

  Gtk::Widget* page = Gtk::manage(Glib::wrap(GTK_WIDGET(view_)));
  page->set_hexpand(true);
  page->set_vexpand(true);
  root_.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
}

void WebKitControl::DestroyView() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  WebEngine::Get().LeavePool(view_);
  // Destroying the view closes its page; ours is then the last reference.
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  view_ = nullptr;
}

FindBar& WebKitControl::find_bar() {
  // Made at the first search: most pages are never searched, and a bar
  // built with every tab made opening many tabs a fifth slower.
  EnsureView("");
  if (!find_bar_) {
    find_bar_ = std::make_unique<FindBar>(view_);
    root_.pack_end(*find_bar_, Gtk::PACK_SHRINK);
  }
  return *find_bar_;
}

WebKitControl::~WebKitControl() {
  view_idle_.disconnect();
  hang_again_.disconnect();
  ping_timeout_.disconnect();
  ProcessEnds::Get().Remove(this);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kFrameHandler,
                                                                         kWorld);
  ForgetCertificate();
  if (link_action_) {
    g_signal_handlers_disconnect_by_data(link_action_, this);
    g_object_unref(link_action_);
  }
  if (find_bar_) {
    root_.remove(*find_bar_);
    find_bar_.reset();
  }
  DestroyView();
  g_object_unref(content_);
}

// ---- Members ----

void WebKitControl::GoBack() {
  if (view_ && webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
}

void WebKitControl::GoForward() {
  if (view_ && webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
}

void WebKitControl::GoHome() { Navigate(WebControlSettings::StartPage()); }

void WebKitControl::GoSearch() { Navigate(WebControlSettings::SearchPage()); }

bool WebKitControl::DeferWhileHeld(std::function<void()> work) {
  if (!WebEngine::held()) return false;
  // Only the last request counts, as a later navigation replaces an earlier one.
  bool queued = static_cast<bool>(deferred_);
  deferred_ = std::move(work);
  if (!queued) {
    WebEngine::Defer(alive_, [this] {
      auto work = std::move(deferred_);
      deferred_ = nullptr;
      if (work) work();
    });
  }
  return true;
}

void WebKitControl::Navigate(const std::string& address) {
  std::string uri = NormalizeTypedAddress(address);
  if (uri.empty()) return;
  if (DeferWhileHeld([this, address] { Navigate(address); })) return;
  std::string site = SiteOf(uri);
  // A view that has shown nothing yet (a blank tab's, made when it was
  // shown) has no process yet either: it is made anew for the page's site,
  // so that it can share a process with that site's other pages.
  if (view_ && !used_ && !opened_ && !find_bar_ && WebEngine::Get().PoolSite(view_) != site) {
    bool focused = gtk_widget_has_focus(GTK_WIDGET(view_));
    DestroyView();
    EnsureView(site);
    if (focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
  }
  // A "javascript:" address on a page runs its script in that page, as a
  // bookmarklet does; the engine would otherwise start a load that never
  // ends, and the tab would show itself loading for good.
  if (view_ && used_ && g_ascii_strncasecmp(uri.c_str(), "javascript:", 11) == 0) {
    gchar* script = g_uri_unescape_string(uri.c_str() + 11, nullptr);
    if (script) {
      webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
      g_free(script);
    }
    return;
  }
  EnsureView(site);
  used_ = true;
  webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitControl::Refresh() {
  if (!view_) return;
  // One of our own pages stands for location_: reload that address.
  if (own_page_ && !location_.empty()) {
    webkit_web_view_load_uri(view_, location_.c_str());
  } else {
    webkit_web_view_reload(view_);
  }
}

void WebKitControl::Stop() {
  if (view_) webkit_web_view_stop_loading(view_);
}

bool WebKitControl::Busy() const { return view_ && webkit_web_view_is_loading(view_); }

void WebKitControl::Exec(PageCommand command) {
  if (!view_) return;  // nothing shown yet
  switch (command) {
    case PageCommand::kSaveAs:
      SaveAs();
      break;
    case PageCommand::kPrint: {
      WebKitPrintOperation* operation = webkit_print_operation_new(view_);
      Gtk::Window* owner = Owner();
      webkit_print_operation_run_dialog(operation, owner ? owner->gobj() : nullptr);
      g_object_unref(operation);
      break;
    }
    case PageCommand::kPrintPreview:
      PrintPreview();
      break;
    case PageCommand::kProperties:
      ShowProperties();
      break;
    case PageCommand::kCopy:
      webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY);
      break;
    case PageCommand::kSelectAll:
      webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case PageCommand::kZoom:
      webkit_web_view_set_zoom_level(view_, NextZoomLevel(webkit_web_view_get_zoom_level(view_)));
      break;
    // The loaded document's commands.
    case PageCommand::kFind:
      if (has_document_) find_bar().Open();
      break;
    case PageCommand::kViewSource:
      if (has_document_) SourceWindow::Open(view_);
      break;
    case PageCommand::kInternetOptions:
      if (has_document_) {
        InternetOptionsDialog dialog(Owner(), location_);
        dialog.Run();
      }
      break;
    default:
      break;
  }
}

void WebKitControl::RunScript(const std::string& script, ScriptDone done) {
  if (!view_) {
    // Nothing to run it in; answered later, as the engine would.
    std::weak_ptr<int> alive = alive_;
    Glib::signal_idle().connect_once([alive, done] {
      if (!alive.expired()) done(ScriptResult{});
    });
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      kWorld, nullptr, nullptr, OnScriptDone,
                                      new ScriptRequest{alive_, std::move(done)});
}

std::unique_ptr<WebControl> WebKitControl::CreateRelated() {
  // Outside the engine's request (a blocked window the user lets open
  // later) there is no opener to keep: a top-level control, whose view
  // joins the process of its own page's site.
  if (!creating_ || !view_) return std::make_unique<WebKitControl>();
  std::unique_ptr<WebKitControl> control(new WebKitControl(this));
  created_.push_back(control->view_);
  return control;
}

bool WebKitControl::PlaysSound() const { return view_ && webkit_web_view_is_playing_audio(view_); }

std::string WebKitControl::SessionState() const {
  if (!view_ || !used_) return "";
  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view_);
  if (!state) return "";
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  webkit_web_view_session_state_unref(state);
  if (!bytes) return "";
  gsize size = 0;
  const auto* data = static_cast<const guchar*>(g_bytes_get_data(bytes, &size));
  std::string text;
  if (size > 0) {
    gchar* encoded = g_base64_encode(data, size);
    text = encoded;
    g_free(encoded);
  }
  g_bytes_unref(bytes);
  return text;
}

bool WebKitControl::RestoreSessionState(const std::string& state, const std::string& address) {
  if (state.empty() || opened_) return false;
  if (DeferWhileHeld([this, state, address] {
        if (!RestoreSessionState(state, address)) Navigate(address);
      })) {
    return true;
  }
  gsize size = 0;
  guchar* data = g_base64_decode(state.c_str(), &size);
  GBytes* bytes = g_bytes_new_take(data, size);
  WebKitWebViewSessionState* restored = webkit_web_view_session_state_new(bytes);
  g_bytes_unref(bytes);
  if (!restored) return false;
  // The view is made for the page's site, as a navigation would make it.
  std::string site = SiteOf(NormalizeTypedAddress(address));
  if (view_ && !used_ && WebEngine::Get().PoolSite(view_) != site) DestroyView();
  EnsureView(site);
  webkit_web_view_restore_session_state(view_, restored);
  webkit_web_view_session_state_unref(restored);
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
  WebKitBackForwardListItem* item = list ? webkit_back_forward_list_get_current_item(list) : nullptr;
  if (!item) return false;
  used_ = true;
  webkit_web_view_go_to_back_forward_list_item(view_, item);
  return true;
}

double WebKitControl::NextZoomLevel(double level) {
  for (double step : kZoomLevels) {
    if (step > level + 1e-6) return step;
  }
  return kZoomLevels[0];
}

Gtk::Window* WebKitControl::Owner() {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(root_.gobj()));
  if (!top || !GTK_IS_WINDOW(top)) return nullptr;
  return Glib::wrap(GTK_WINDOW(top));
}

// ---- The control's own pages ----

void WebKitControl::RenewActionToken() {
  gchar* token = g_uuid_string_random();
  action_token_ = token;
  g_free(token);
}

std::string WebKitControl::ActionLink(const char* action) {
  return std::string(kActionScheme) + action + "?" + action_token_;
}

void WebKitControl::ShowPage(const std::string& html) {
  EnsureView("");
  used_ = true;
  crash_page_ = false;
  own_page_loading_ = true;
  std::string uri = location_.empty() ? "about:blank" : location_;
  webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), nullptr);
}

void WebKitControl::RunAction(const std::string& uri) {
  std::string rest = uri.substr(std::string(kActionScheme).size());
  size_t mark = rest.find('?');
  if (mark == std::string::npos || action_token_.empty() || !own_page_) return;
  std::string action = rest.substr(0, mark);
  if (rest.substr(mark + 1) != action_token_) return;
  action_token_.clear();
  std::string target;
  if (action == "continue" && certificate_) {
    webkit_web_context_allow_tls_certificate_for_host(WebEngine::Get().context(), certificate_,
                                                      certificate_host_.c_str());
    target = certificate_uri_;
    ForgetCertificate();
  } else if (action == "reload") {
    target = location_;
  } else if (action == "reload-all") {
    // Every tab that went with this one's process, this one too.
    int group = crash_group_;
    Glib::signal_idle().connect_once([group] { ProcessEnds::Get().ReloadGroup(group); });
    return;
  }
  if (target.empty()) return;
  // Out of the policy decision this runs in.
  std::weak_ptr<int> alive = alive_;
  Glib::signal_idle().connect_once([this, alive, target] {
    if (!alive.expired()) webkit_web_view_load_uri(view_, target.c_str());
  });
}

void WebKitControl::ShowCertificateWarning(const std::string& uri, GTlsCertificate* certificate,
                                           GTlsCertificateFlags errors) {
  ForgetCertificate();
  certificate_ = G_TLS_CERTIFICATE(g_object_ref(certificate));
  certificate_uri_ = uri;
  if (GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    certificate_host_ = Text(g_uri_get_host(parsed));
    g_uri_unref(parsed);
  }
  location_ = uri;
  RenewActionToken();
  ShowPage(ErrorPage::CertificateWarning(uri, errors, ActionLink("continue")));
}

void WebKitControl::ForgetCertificate() {
  if (certificate_) g_object_unref(certificate_);
  certificate_ = nullptr;
  certificate_host_.clear();
  certificate_uri_.clear();
}

// ---- Commands with a user interface ----

void WebKitControl::SaveAs() {
  Gtk::FileChooserDialog dialog(_("另存为"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  Gtk::Window* owner = Owner();
  if (owner) dialog.set_transient_for(*owner);
  dialog.add_button(_("取消(_C)"), Gtk::RESPONSE_CANCEL);
  dialog.add_button(_("保存(_S)"), Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.set_do_overwrite_confirmation(true);
  auto complete = Gtk::FileFilter::create();
  complete->set_name(_("网页，全部 (*.mht)"));
  complete->add_pattern("*.mht");
  complete->add_pattern("*.mhtml");
  auto html_only = Gtk::FileFilter::create();
  html_only->set_name(_("网页，仅 HTML (*.htm;*.html)"));
  html_only->add_pattern("*.htm");
  html_only->add_pattern("*.html");
  dialog.add_filter(complete);
  dialog.add_filter(html_only);
  dialog.set_filter(complete);
  std::string folder = WebEngine::DownloadDir();
  g_mkdir_with_parents(folder.c_str(), 0700);
  dialog.set_current_folder(folder);
  dialog.set_current_name(SafeFileName(Text(webkit_web_view_get_title(view_)), _("网页")) + ".mht");
  // The proposed name follows the chosen kind.
  dialog.property_filter().signal_changed().connect([&] {
    std::string name = dialog.get_current_name();
    if (name.empty()) return;
    size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    bool html = dialog.get_filter() && dialog.get_filter()->gobj() == html_only->gobj();
    dialog.set_current_name(stem + (html ? ".htm" : ".mht"));
  });
  int answer = RunModal(dialog);
  std::string path = dialog.get_filename();
  bool as_html = dialog.get_filter() && dialog.get_filter()->gobj() == html_only->gobj();
  dialog.hide();
  if (answer != Gtk::RESPONSE_ACCEPT || path.empty()) return;

  if (as_html) {
    MainResource::Fetch(view_, alive_, [this, path](const MainResource::Data& data) {
      GError* error = nullptr;
      if (!data.ok || !g_file_set_contents(path.c_str(), data.bytes.data(),
                                           static_cast<gssize>(data.bytes.size()), &error)) {
        ShowError(Owner(),
                  platform::Compose(_("无法保存网页 %1。\n%2"), {path, error ? error->message : ""}),
                  _("另存为"));
      }
      if (error) g_error_free(error);
    });
    return;
  }
  auto failed = [this, path](const std::string& message) {
    ShowError(Owner(), platform::Compose(_("无法保存网页 %1。\n%2"), {path, message}), _("另存为"));
  };
  GFile* file = g_file_new_for_path(path.c_str());
  webkit_web_view_save_to_file(view_, file, WEBKIT_SAVE_MODE_MHTML, nullptr, OnSaved,
                               new SaveRequest{alive_, failed});
  g_object_unref(file);
}

void WebKitControl::PrintPreview() {
  static int serial = 0;
  if (PreviewDir().empty()) {
    ShowError(Owner(), _("无法创建打印预览的临时文件。"), _("打印预览"));
    return;
  }
  std::string path = PreviewDir() + "/preview-" + std::to_string(++serial) + ".pdf";
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  GtkPrintSettings* settings = gtk_print_settings_new();
  // The file printer's name as GTK spells it in the user's language.
  gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  auto* request = new PreviewRequest{operation, uri, "", false};
  g_free(uri);
  g_signal_connect(operation, "failed", G_CALLBACK(OnPreviewFailed), request);
  g_signal_connect(operation, "finished", G_CALLBACK(OnPreviewFinished), request);
  webkit_print_operation_print(operation);
}

void WebKitControl::ShowProperties() {
  MainResource::Fetch(view_, alive_, [this](const MainResource::Data& data) {
    PageProperties::Facts facts;
    facts.title = Text(webkit_web_view_get_title(view_));
    facts.address = location_;
    facts.mime = data.mime;
    facts.size = data.ok ? static_cast<long long>(data.bytes.size()) : -1;
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors = static_cast<GTlsCertificateFlags>(0);
    if (!webkit_web_view_get_tls_info(view_, &certificate, &errors)) certificate = nullptr;
    facts.security = PageProperties::SecurityText(location_, certificate, errors);
    PageProperties dialog(Owner(), facts);
    RunModal(dialog);
  });
}

// ---- Events ----

void WebKitControl::OnTitle(GObject*, GParamSpec*, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  // The engine clears the title when a new page starts; the caption keeps
  // the old one until the new page names itself (or finishes without a
  // title, below).
  std::string title = Text(webkit_web_view_get_title(c->view_));
  if (!title.empty()) c->signal_title_change().emit(title);
}

void WebKitControl::OnUri(GObject*, GParamSpec*, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  // The engine forgets the address after a stop or a crash; keep the last one.
  std::string uri = Text(webkit_web_view_get_uri(c->view_));
  if (!uri.empty()) c->location_ = uri;
}

void WebKitControl::OnProgress(GObject*, GParamSpec*, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  double progress = webkit_web_view_get_estimated_load_progress(c->view_);
  // After a stop the engine still reports its estimate as complete; a load
  // that has ended shows an empty bar, as its finish does.
  if (progress >= 1.0 && !c->loading_) progress = 0;
  c->signal_progress_change().emit(std::lround(progress * kProgressMax), kProgressMax);
}

void WebKitControl::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  std::string uri = Text(webkit_web_view_get_uri(c->view_));
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      c->load_failed_ = false;
      c->became_download_ = false;
      c->refused_load_ = false;
      c->loading_ = true;
      // The navigation just let through is this load's (frames navigate
      // only once the top document has been committed).
      c->started_ = c->requested_.empty() ? uri : c->requested_;
      c->requested_.clear();
      if (!c->own_page_loading_) {
        // A navigation of the user's: the warning or crash page it replaces
        // is moot.
        c->ForgetCertificate();
        c->action_token_.clear();
        c->crash_page_ = false;
        ProcessEnds::Get().Remove(c);
      }
      [[fallthrough]];
    case WEBKIT_LOAD_REDIRECTED:
      if (event == WEBKIT_LOAD_REDIRECTED && !c->requested_.empty()) {
        c->started_ = c->requested_;
        c->requested_.clear();
      }
      if (!c->own_page_loading_) {
        c->signal_status_text_change().emit(
            platform::Compose(_("正在打开网页 %1..."), {c->started_.empty() ? uri : c->started_}));
      }
      break;
    case WEBKIT_LOAD_COMMITTED:
      if (!c->own_page_loading_ && uri == "about:blank" && !c->started_.empty() &&
          g_ascii_strncasecmp(c->started_.c_str(), "about:", 6) != 0) {
        c->refused_load_ = true;
        c->location_ = c->started_;
      }
      c->has_document_ = true;
      c->committed_location_ = c->location_;
      c->own_page_ = c->own_page_loading_;
      c->own_page_loading_ = false;
      if (c->find_bar_) c->find_bar_->PageChanged();
      // Each page takes its site's zoom: the engine keeps a view's level
      // from one page to the next, of whatever site.
      c->SetZoomLevel(c->own_page_ ? 1.0 : SiteZoomOf(uri));
      if (!c->own_page_) {
        WebEngine::Get().Committed(c->view_, SiteOf(uri));
        // Windows blocked on the page before are no longer this page's.
        c->ForgetBlockedPopups();
      }
      // A ping sent to the document before (perhaps to a process left
      // behind) says nothing about this one.
      if (c->ping_pending_ || c->ping_unanswered_) {
        c->ping_timeout_.disconnect();
        c->ping_pending_ = c->ping_unanswered_ = false;
        c->UpdateHangBar();
      }
      break;
    case WEBKIT_LOAD_FINISHED: {
      bool failed = c->load_failed_;
      c->loading_ = false;
      if (c->refused_load_) {
        // Shown as the failure it is, with the address asked for kept.
        c->refused_load_ = false;
        c->signal_progress_change().emit(0, kProgressMax);
        c->ShowRefusedLoad();
        break;
      }
      c->signal_status_text_change().emit(_("完成"));
      // A page without a title is named by its address, so its tab is
      // never left without a caption.
      if (Text(webkit_web_view_get_title(c->view_)).empty()) {
        c->signal_title_change().emit(c->LocationURL());
      }
      if (!failed) c->signal_document_complete().emit(uri.empty() ? c->location_ : uri);
      if (c->became_download_ && c->has_document_) {
        // The page the download started from is still the one shown, and
        // complete: its address goes back to the address boxes.
        c->became_download_ = false;
        c->location_ = c->committed_location_;
        c->signal_document_complete().emit(c->location_);
      }
      c->signal_progress_change().emit(0, kProgressMax);
      break;
    }
  }
}

gboolean WebKitControl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri,
                                     GError* error, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  c->load_failed_ = true;
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
      event == WEBKIT_LOAD_STARTED) {
    c->became_download_ = true;
  }
  // A stop, or a response turned into a download: nothing to show.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return TRUE;
  }
  if (c->own_page_loading_) return TRUE;
  // After the commit the partly shown document stays.
  if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) return TRUE;
  c->location_ = Text(uri);
  c->ShowLoadFailed(error ? error->domain : 0, error ? error->code : 0, error ? error->message : "");
  return TRUE;
}

void WebKitControl::ShowRefusedLoad() {
  // The engine refuses such addresses for the port they name; without one
  // it gives no reason.
  int port = -1;
  if (GUri* parsed = g_uri_parse(location_.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
  }
  ShowLoadFailed(WEBKIT_POLICY_ERROR, port > 0 ? WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT : 0, "");
}

void WebKitControl::ShowLoadFailed(GQuark domain, int code, const std::string& message) {
  RenewActionToken();
  ShowPage(ErrorPage::LoadFailed(location_, ErrorPage::LoadFailureText(domain, code), message,
                                 ActionLink("reload")));
}

gboolean WebKitControl::OnTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                    GTlsCertificateFlags errors, gpointer self) {
  static_cast<WebKitControl*>(self)->ShowCertificateWarning(Text(uri), certificate, errors);
  return TRUE;
}

// A link's page menu offers it in a new tab, where the engine would offer
// a new window (which this browser shows as a tab in front anyway): the
// entry does what the middle button does.
gboolean WebKitControl::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                      WebKitHitTestResult* hit, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  if (!webkit_hit_test_result_context_is_link(hit)) return FALSE;
  std::string link = Text(webkit_hit_test_result_get_link_uri(hit));
  if (link.empty() || StartsWith(link, "javascript:")) return FALSE;
  GList* items = webkit_context_menu_get_items(menu);
  int position = 0;
  for (GList* l = items; l; l = l->next, ++position) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_get_stock_action(item) !=
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
      continue;
    }
    if (!c->link_action_) {
      c->link_action_ = g_simple_action_new("open-link-in-new-tab", nullptr);
      g_signal_connect(c->link_action_, "activate", G_CALLBACK(OnOpenLinkInNewTab), c);
    }
    c->menu_link_ = link;
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu,
                               webkit_context_menu_item_new_from_gaction(
                                   G_ACTION(c->link_action_), _("在新标签页中打开链接"), nullptr),
                               position);
    break;
  }
  return FALSE;
}

void WebKitControl::OnOpenLinkInNewTab(GSimpleAction*, GVariant*, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  if (!c->menu_link_.empty()) c->signal_open_link_in_new_tab().emit(c->menu_link_);
}

gboolean WebKitControl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      std::string uri =
          Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      bool window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
      if (!window && StartsWith(uri, kActionScheme)) {
        webkit_policy_decision_ignore(decision);
        c->RunAction(uri);
        return TRUE;
      }
      // A link clicked to open in a new tab, also one that would open a
      // window, is handed on, and the page stays where it is.
      if (OpensInNewTab(action) && !uri.empty() && !StartsWith(uri, "javascript:")) {
        webkit_policy_decision_ignore(decision);
        c->signal_open_link_in_new_tab().emit(uri);
        return TRUE;
      }
      if (window) return FALSE;  // "create" follows
      c->requested_ = uri;
      c->signal_before_navigate2().emit(uri);
      return FALSE;  // the engine decides as it would have
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // A frame's document: the script that reports it reaches the web
      // process before the answer to this decision, so ahead of the
      // document's end.
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        c->WatchFrames();
      }
      if (webkit_response_policy_decision_is_mime_type_supported(response_decision)) return FALSE;
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      guint status = webkit_uri_response_get_status_code(response);
      // Answers without a body are no download.
      if (status == 204 || status == 205 || status == 304) return FALSE;
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* WebKitControl::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  // A window a script opens without a click of the user's is blocked,
  // unless the user lets this site (or every site) open them. A click opens
  // one window, as in other browsers: the engine counts every window a
  // script opens right after the click as the user's, so a page could open
  // hundreds of tabs from one click.
  if (!WebControlSettings::ScriptWindows() &&
      !WebControlSettings::PopupsAllowed(
          PermissionSiteOf(Text(webkit_web_view_get_uri(c->view_))))) {
    bool clicked = webkit_navigation_action_is_user_gesture(action);
    if (!clicked || c->presses_ == c->window_press_) {
      c->BlockPopup(Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))));
      return nullptr;
    }
    c->window_press_ = c->presses_;
  }
  c->creating_ = true;
  c->created_.clear();
  WebControl* answer = c->signal_new_window2().emit();
  std::vector<WebKitWebView*> created;
  created.swap(c->created_);
  c->creating_ = false;
  auto* control = dynamic_cast<WebKitControl*>(answer);
  if (!control) return nullptr;
  // WebKit aborts the program on any view but one made for this request.
  if (std::find(created.begin(), created.end(), control->view_) == created.end()) {
    g_warning("new window refused: the control given was not made by CreateRelated now");
    return nullptr;
  }
  return GTK_WIDGET(control->view_);
}

void WebKitControl::OnReadyToShow(WebKitWebView* view, gpointer) {
  gtk_widget_show(GTK_WIDGET(view));
}

void WebKitControl::OnClose(WebKitWebView*, gpointer self) {
  static_cast<WebKitControl*>(self)->signal_close_request().emit();
}

void WebKitControl::OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  std::string link;
  if (webkit_hit_test_result_context_is_link(hit))
    link = Text(webkit_hit_test_result_get_link_uri(hit));
  if (link == c->link_) return;
  c->link_ = link;
  c->signal_status_text_change().emit(link);
}

void WebKitControl::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  // A reload starts a process the pool does not know.
  WebEngine::Get().LeavePool(c->view_);
  ErrorPage::ProcessEnd why = ErrorPage::ProcessEnd::kCrashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) why = ErrorPage::ProcessEnd::kMemoryLimit;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) why = ErrorPage::ProcessEnd::kStopped;
  c->ForgetCertificate();
  c->link_.clear();
  c->ping_timeout_.disconnect();
  c->ping_pending_ = false;
  c->ping_unanswered_ = false;
  c->HideHangBar();
  // The process that shows the crash page, or was to show it, ended too:
  // another crash page would only start another process, which on a machine
  // where every new one dies (a full disk) goes on forever. The page stays
  // empty until the user reloads it.
  bool crash_page_ended = c->crash_page_;
  c->crash_page_ = false;
  // The crash page waits until every tab of the process has been told, so
  // it can say how many went with it.
  std::weak_ptr<int> alive = c->alive_;
  ProcessEnds::Get().Add(
      c,
      [c, alive, why, crash_page_ended](int group, int others) {
        if (alive.expired() || crash_page_ended) return;
        c->crash_group_ = group;
        c->RenewActionToken();
        c->ShowPage(ErrorPage::ProcessEnded(c->location_, why, c->ActionLink("reload"), others,
                                            c->ActionLink("reload-all")));
        c->crash_page_ = true;
      },
      [c, alive] {
        if (!alive.expired() && !c->location_.empty())
          webkit_web_view_load_uri(c->view_, c->location_.c_str());
      });
}

// ---- The bars over the page ----

void WebKitControl::OnResponsive(GObject*, GParamSpec*, gpointer self) {
  static_cast<WebKitControl*>(self)->UpdateHangBar();
}

gboolean WebKitControl::OnInput(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* c = static_cast<WebKitControl*>(self);
  c->Ping();
  // A press of a button or a key is what lets the page open one window.
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS) ++c->presses_;
  // Ctrl and the wheel zoom the page, as in every browser; the engine
  // itself leaves them to the page.
  if (event->type == GDK_SCROLL && (event->scroll.state & GDK_CONTROL_MASK)) {
    int step = 0;
    if (event->scroll.direction == GDK_SCROLL_UP) step = 1;
    if (event->scroll.direction == GDK_SCROLL_DOWN) step = -1;
    if (event->scroll.direction == GDK_SCROLL_SMOOTH) {
      // A touchpad sends small deltas: a step per whole notch.
      c->zoom_scroll_ += event->scroll.delta_y;
      if (c->zoom_scroll_ <= -1) step = 1;
      if (c->zoom_scroll_ >= 1) step = -1;
      if (step) c->zoom_scroll_ = 0;
    }
    if (step) c->signal_zoom_request().emit(step);
    return TRUE;
  }
  return FALSE;  // the page gets the event as always
}

double WebKitControl::ZoomLevel() const {
  return view_ ? webkit_web_view_get_zoom_level(view_) : 1.0;
}

void WebKitControl::SetZoomLevel(double level) {
  if (view_ && webkit_web_view_get_zoom_level(view_) != level) {
    webkit_web_view_set_zoom_level(view_, level);
  }
}

void WebKitControl::Ping() {
  // The engine finds a process unresponsive only when an event or a load it
  // sent goes unanswered, and it holds back the user's clicks while an
  // earlier mouse move is unanswered, so a page that spins after the
  // pointer moved over it would never be found out. A script of the
  // control's own world runs on the same thread as the page's scripts.
  if (!view_ || !has_document_ || ping_pending_) return;
  ping_pending_ = true;
  struct PingRequest {
    std::weak_ptr<int> alive;
    WebKitControl* control;
  };
  webkit_web_view_evaluate_javascript(
      view_, "0", -1, kWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PingRequest> request(static_cast<PingRequest*>(data));
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) g_object_unref(value);
        if (request->alive.expired()) return;
        WebKitControl* c = request->control;
        c->ping_pending_ = false;
        c->ping_timeout_.disconnect();
        if (c->ping_unanswered_) {
          c->ping_unanswered_ = false;
          c->UpdateHangBar();
        }
      },
      new PingRequest{alive_, this});
  ping_timeout_.disconnect();
  ping_timeout_ = Glib::signal_timeout().connect(
      [this] {
        ping_unanswered_ = true;
        UpdateHangBar();
        return false;
      },
      kPingTimeoutMs);
}

void WebKitControl::UpdateHangBar() {
  bool hung = view_ && (ping_unanswered_ || !webkit_web_view_get_is_web_process_responsive(view_));
  if (!hung) {
    HideHangBar();
  } else if (!hang_waiting_) {
    ShowHangBar();
  }
}

void WebKitControl::ShowHangBar() {
  if (!hang_bar_) {
    hang_bar_ = std::make_unique<PageBar>("hang-bar", Gtk::MESSAGE_WARNING,
                                          std::vector<std::string>{_(kHangWait), _(kHangStop)}, false);
    hang_bar_->set_text(_("此网页无响应"));
    hang_bar_->signal_pressed().connect([this](int button) {
      hang_bar_->hide();
      if (button == 1) {
        // Ends the process: its tabs show the crash page, with reload.
        webkit_web_view_terminate_web_process(view_);
        return;
      }
      // Asked again if the page still does not answer after a while.
      hang_waiting_ = true;
      hang_again_.disconnect();
      hang_again_ = Glib::signal_timeout().connect(
          [this] {
            hang_waiting_ = false;
            UpdateHangBar();
            return false;
          },
          kHangAskAgainMs);
    });
    bars_.pack_start(*hang_bar_, Gtk::PACK_SHRINK);
  }
  hang_bar_->show();
}

void WebKitControl::HideHangBar() {
  hang_waiting_ = false;
  hang_again_.disconnect();
  if (hang_bar_) hang_bar_->hide();
}

void WebKitControl::BlockPopup(const std::string& uri) {
  ++blocked_count_;
  if (blocked_.size() < kMaxBlockedKept) blocked_.push_back(uri);
  if (!popup_bar_) {
    popup_bar_ = std::make_unique<PageBar>("popup-bar", Gtk::MESSAGE_INFO,
                                           std::vector<std::string>{_(kAllowPopups)}, true);
    popup_bar_->signal_pressed().connect([this](int) { AllowBlockedPopups(); });
    bars_.pack_start(*popup_bar_, Gtk::PACK_SHRINK);
  }
  popup_bar_->set_text(platform::Compose(
      ngettext("已阻止 %1 个弹出窗口", "已阻止 %1 个弹出窗口", blocked_count_),
      {std::to_string(blocked_count_)}));
  popup_bar_->show();
}

void WebKitControl::ForgetBlockedPopups() {
  blocked_.clear();
  blocked_count_ = 0;
  if (popup_bar_) popup_bar_->hide();
}

void WebKitControl::AllowBlockedPopups() {
  std::vector<std::string> blocked;
  blocked.swap(blocked_);
  ForgetBlockedPopups();
  std::string site = PermissionSiteOf(location_);
  if (!WebControlSettings::AllowPopups(site)) {
    ShowError(Owner(), _("无法保存设置：以后仍会阻止此网站的弹出窗口。"), _("弹出窗口"));
  }
  // Each opens as a window from this page does, now in answer to the user.
  std::weak_ptr<int> alive = alive_;
  for (const std::string& uri : blocked) {
    if (alive.expired()) return;
    WebControl* opened = signal_new_window2().emit();
    if (!opened) return;  // refused, at the tab limit say
    opened->Navigate(uri.empty() ? "about:blank" : uri);
  }
}

void WebKitControl::OnFrameComplete(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* href = jsc_value_to_string(value);
  std::string uri = Text(href);
  g_free(href);
  static_cast<WebKitControl*>(self)->signal_document_complete().emit(uri);
}

}  // namespace platform
