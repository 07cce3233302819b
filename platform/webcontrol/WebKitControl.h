// The web browser control over WebKitGTK: one WebKitWebView with the
// members and events of WebControl, a find bar below the page, bars above it
// (windows the page was kept from opening, a page that does not answer), and
// the control's own user interface (save, print, preview, properties,
// source, Internet options, certificate and crash pages). Downloads go to
// the engine's downloads window.
//
// The view is made when the control first navigates, in a web process of
// the page's site (WebEngine), or when it is first shown without an address.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/webcontrol/WebControl.h"

namespace platform {

class FindBar;
class PageBar;

class WebKitControl : public WebControl {
 public:
  // Zoom levels Exec(kZoom) steps through, from 1.0 up, then round.
  static constexpr double kZoomLevels[] = {0.75, 1.0, 1.25, 1.5, 2.0};

  // A top-level control, whose view joins a process of its first page's site.
  WebKitControl();
  ~WebKitControl() override;
  WebKitControl(const WebKitControl&) = delete;
  WebKitControl& operator=(const WebKitControl&) = delete;

  Gtk::Widget& widget() override { return root_; }
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void GoSearch() override;
  void Navigate(const std::string& address) override;
  void Refresh() override;
  void Stop() override;
  bool HasDocument() const override { return has_document_; }
  std::string LocationURL() const override { return location_; }
  bool Busy() const override;
  bool ShowsOwnPage() const override { return own_page_; }
  void Exec(PageCommand command) override;
  void RunScript(const std::string& script, ScriptDone done) override;
  std::unique_ptr<WebControl> CreateRelated() override;
  double ZoomLevel() const override;
  void SetZoomLevel(double level) override;
  bool PlaysSound() const override;
  std::string SessionState() const override;
  bool RestoreSessionState(const std::string& state, const std::string& address) override;

  // The view, made now (with a process of its own) when the control has
  // not navigated or been shown yet.
  WebKitWebView* web_view() {
    EnsureView("");
    return view_;
  }
  // The page's find bar, made when first asked for.
  FindBar& find_bar();

  // The next level after `level` in kZoomLevels.
  static double NextZoomLevel(double level);

 private:
  // A view made by CreateRelated: related to `opener`'s, shown when ready.
  explicit WebKitControl(WebKitControl* opener);
  void Build();
  // Makes the view, for a page of `site`, when there is none yet.
  void EnsureView(const std::string& site);
  // While the engine is held, keeps `work` for its release; false when the
  // engine is there.
  bool DeferWhileHeld(std::function<void()> work);
  void AttachView();
  void DestroyView();
  Gtk::Window* Owner();

  // The bars over the page.
  void Ping();
  void UpdateHangBar();
  void ShowHangBar();
  void HideHangBar();
  void BlockPopup(const std::string& uri);
  void ForgetBlockedPopups();
  void AllowBlockedPopups();

  // Pages of the control's own.
  void ShowPage(const std::string& html);
  // The error page for a load the engine refused without a failure.
  void ShowRefusedLoad();
  // The error page for a load of location_ that failed.
  void ShowLoadFailed(GQuark domain, int code, const std::string& message);
  // A new token for the links of the next page of the control's own; the
  // links of the page before stop working.
  void RenewActionToken();
  std::string ActionLink(const char* action);
  void RunAction(const std::string& uri);
  void ShowCertificateWarning(const std::string& uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors);
  void ForgetCertificate();

  void SaveAs();
  void PrintPreview();
  void ShowProperties();

  // WebKitWebView signals.
  static void OnTitle(GObject*, GParamSpec*, gpointer self);
  static void OnUri(GObject*, GParamSpec*, gpointer self);
  static void OnProgress(GObject*, GParamSpec*, gpointer self);
  static void OnResponsive(GObject*, GParamSpec*, gpointer self);
  static gboolean OnInput(GtkWidget*, GdkEvent*, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static gboolean OnTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnReadyToShow(WebKitWebView*, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult* hit, gpointer self);
  static void OnOpenLinkInNewTab(GSimpleAction*, GVariant*, gpointer self);
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                  gpointer self);
  static void OnFrameComplete(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer self);
  // Gives the view the script that reports the frames' documents, once.
  void WatchFrames();

  WebKitUserContentManager* content_ = nullptr;
  // The page menu's "open in a new tab" entry and the link it was shown for.
  GSimpleAction* link_action_ = nullptr;
  std::string menu_link_;
  WebKitWebView* view_ = nullptr;
  // Made for a window another page asked for: related to its opener.
  bool opened_ = false;
  // The view has been asked to load something.
  bool used_ = false;
  // The frame script is in the view's content. It is added when the view
  // first loads a frame: a script in the page's own world starts the web
  // process's script engine, whose timers then wake the process with
  // nothing to do, in pages that have no scripts of their own.
  bool frames_watched_ = false;
  sigc::connection view_idle_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box bars_{Gtk::ORIENTATION_VERTICAL, 0};
  std::unique_ptr<FindBar> find_bar_;
  // "此网页无响应": shown while the page's process does not answer, unless
  // the user chose to wait (then asked again later).
  std::unique_ptr<PageBar> hang_bar_;
  bool hang_waiting_ = false;
  sigc::connection hang_again_;
  // The control's own ping after the user's input: sent and not yet
  // answered, and unanswered for too long.
  bool ping_pending_ = false;
  bool ping_unanswered_ = false;
  sigc::connection ping_timeout_;
  // "已阻止 N 个弹出窗口": the windows blocked since the page was committed.
  std::unique_ptr<PageBar> popup_bar_;
  std::vector<std::string> blocked_;
  int blocked_count_ = 0;
  // Presses of buttons and keys on the page so far, and the one that last
  // opened a window.
  unsigned presses_ = 0;
  unsigned window_press_ = 0;
  // The tabs whose process ended with this one's (ProcessEnds).
  int crash_group_ = 0;

  std::string location_;
  std::string link_;  // the link under the pointer
  bool has_document_ = false;
  bool load_failed_ = false;
  // The address of the document last committed, and whether the load under
  // way turned into a download, which leaves that document shown.
  std::string committed_location_;
  bool became_download_ = false;
  // Between the start of a load and its finish.
  bool loading_ = false;
  // The address of the last navigation let through, and the one the load
  // under way started for: the engine still names the page being left when
  // a link or a script starts a load.
  std::string requested_;
  std::string started_;
  // The engine put an empty document in place of the address asked for
  // (one it refuses to load, on a port of another protocol say) without
  // reporting a failure.
  bool refused_load_ = false;
  // Smooth scrolling with Ctrl held, not yet a whole zoom step.
  double zoom_scroll_ = 0;
  // One of the control's own pages is (being) shown in place of location_.
  bool own_page_ = false;
  bool own_page_loading_ = false;
  // The crash page is shown or on its way, and no page of the user's since.
  bool crash_page_ = false;
  // The token the action links of the page shown carry.
  std::string action_token_;
  // The certificate the warning page is about, and its host.
  GTlsCertificate* certificate_ = nullptr;
  std::string certificate_host_;
  std::string certificate_uri_;
  // While signal_new_window2 is handled: the views CreateRelated made.
  bool creating_ = false;
  std::vector<WebKitWebView*> created_;
  // Asynchronous work checks this is still alive before it calls back.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // What the control was asked to load while the engine was held: done
  // when it is released.
  std::function<void()> deferred_;
};

// The factory the program installs with SetWebControlFactory.
std::unique_ptr<WebControl> MakeWebKitControl();

}  // namespace platform
