#include "interop/LinkChecker.h"

#include "interop/LateLibrary.h"
#include "platform/I18n.h"

#include <libsoup/soup.h>

#include <utility>

namespace interop {
namespace {

// The HTTP library is loaded with the first checker rather than with the
// program: linked in, it costs every start 3 to 4 ms.
struct SoupCalls {
  decltype(&soup_session_new_with_options) session_new_with_options;
  decltype(&soup_session_send_async) session_send_async;
  decltype(&soup_session_send_finish) session_send_finish;
  decltype(&soup_session_get_async_result_message) session_get_async_result_message;
  decltype(&soup_message_new_from_uri) message_new_from_uri;
  decltype(&soup_message_add_flags) message_add_flags;
  decltype(&soup_message_get_status) message_get_status;
  decltype(&soup_message_get_response_headers) message_get_response_headers;
  decltype(&soup_message_headers_get_one) message_headers_get_one;
};

bool BindSoup(GModule* module, SoupCalls& c) {
  return Bind(module, "soup_session_new_with_options", &c.session_new_with_options) &&
         Bind(module, "soup_session_send_async", &c.session_send_async) &&
         Bind(module, "soup_session_send_finish", &c.session_send_finish) &&
         Bind(module, "soup_session_get_async_result_message",
              &c.session_get_async_result_message) &&
         Bind(module, "soup_message_new_from_uri", &c.message_new_from_uri) &&
         Bind(module, "soup_message_add_flags", &c.message_add_flags) &&
         Bind(module, "soup_message_get_status", &c.message_get_status) &&
         Bind(module, "soup_message_get_response_headers", &c.message_get_response_headers) &&
         Bind(module, "soup_message_headers_get_one", &c.message_headers_get_one);
}

// The library's calls, or null (with why in `*why`) when it cannot be loaded.
const SoupCalls* Soup(std::string* why) {
  return LibraryCalls<SoupCalls>("libsoup-3.0.so.0", BindSoup, why);
}

// The session of a finished send, known to be one (the type is not looked
// up, so that its library needs no linking).
SoupSession* AsSession(GObject* object) { return reinterpret_cast<SoupSession*>(object); }

// What a request's failure means to the user.
std::string ErrorDetail(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return _("找不到服务器");
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) return _("连接被拒绝");
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return _("超时");
  if (error->domain == G_TLS_ERROR) return std::string(_("安全连接失败：")) + error->message;
  return error->message;
}

bool IsWebAddress(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0) && host && *host;
}

// Returns a reference the caller must unref, or null for anything but http or https with a host.
// With a base, a relative address such as "/new" is resolved against it.
GUri* ParseWebAddress(const char* address, GUri* base) {
  const auto flags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);
  GUri* uri = base ? g_uri_parse_relative(base, address, flags, nullptr)
                   : g_uri_parse(address, flags, nullptr);
  if (uri && !IsWebAddress(uri)) {
    g_uri_unref(uri);
    return nullptr;
  }
  return uri;
}

LinkResult Outcome(LinkState state, unsigned status, std::string detail = {}) {
  return {state, {}, status, std::move(detail)};
}

// The answer at the end of the redirects.
LinkResult FinalOutcome(unsigned status, const std::string& moved_to) {
  if (SOUP_STATUS_IS_SUCCESSFUL(status)) {
    return moved_to.empty() ? Outcome(LinkState::kOk, status)
                            : LinkResult{LinkState::kMoved, moved_to, status, {}};
  }
  if (status == SOUP_STATUS_NOT_FOUND || status == SOUP_STATUS_GONE)
    return Outcome(LinkState::kGone, status);
  if (SOUP_STATUS_IS_SERVER_ERROR(status)) {
    return Outcome(LinkState::kUnreachable, status,
                   platform::Compose(_("服务器错误 (HTTP %1)"), {std::to_string(status)}));
  }
  // Whatever remains counts as alive: 401, 403 or 429, but also a 3xx without a Location header,
  // which OnAnswer passes here.
  return Outcome(LinkState::kOk, status);
}

}  // namespace

const char* LinkStateText(LinkState state) {
  switch (state) {
    case LinkState::kNotChecked:
      return _("未检查");
    case LinkState::kOk:
      return _("正常");
    case LinkState::kMoved:
      return _("已移动");
    case LinkState::kGone:
      return _("已失效");
    case LinkState::kUnreachable:
      return _("无法访问");
  }
  return "";
}

// One check: its addresses, their results and what is in flight. Requests
// hold it, so it outlives a checker that goes away mid-check; `owner` is
// then null and nothing is reported.
struct LinkChecker::Run : std::enable_shared_from_this<Run> {
  Run(LinkChecker* checker, std::vector<std::string> list, GCancellable* external)
      : owner(checker),
        options(checker->options_),
        session(checker->session_ ? static_cast<SoupSession*>(g_object_ref(checker->session_))
                                  : nullptr),
        cancellable(external ? G_CANCELLABLE(g_object_ref(external)) : g_cancellable_new()),
        addresses(std::move(list)),
        results(addresses.size()) {}
  ~Run() {
    if (pump_source) g_source_remove(pump_source);
    g_object_unref(cancellable);
    if (session) g_object_unref(session);
  }

  bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }
  void Pump();
  void Launch(size_t index);
  void Complete(size_t index, LinkResult result);

  LinkChecker* owner;
  const Options options;
  SoupSession* session;
  GCancellable* cancellable;
  std::vector<std::string> addresses;
  std::vector<LinkResult> results;
  size_t next = 0, done = 0, active = 0;
  bool finished = false;
  guint pump_source = 0;
};

// One address on its way through HEAD, GET and redirects.
struct LinkChecker::Request {
  Request(std::shared_ptr<Run> run_in, size_t at, GUri* address)
      : run(std::move(run_in)), index(at), uri(address), cancellable(g_cancellable_new()) {
    // The handler gets its own reference to the request's cancellable and not the Request, because
    // it may run in another thread and must not touch the Request's fields.
    cancel_handler = g_cancellable_connect(run->cancellable, G_CALLBACK(CancelRequest),
                                           g_object_ref(cancellable), g_object_unref);
    // Started once per address, so the HEAD, a GET retry and all redirects share one timeout_ms.
    timer = g_timeout_add(run->options.timeout_ms, OnTimeout, this);
  }
  ~Request() {
    if (timer) g_source_remove(timer);
    g_cancellable_disconnect(run->cancellable, cancel_handler);
    g_object_unref(cancellable);
    g_uri_unref(uri);
  }

  void Send() {
    const SoupCalls* soup = Soup(nullptr);
    SoupMessage* message = soup->message_new_from_uri(method, uri);
    soup->message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    soup->session_send_async(run->session, message, G_PRIORITY_DEFAULT, cancellable, OnSent,
                             this);
    g_object_unref(message);
  }

  // The check was cancelled: so is this request (in the thread that cancelled).
  static void CancelRequest(GCancellable*, gpointer request_cancellable) {
    g_cancellable_cancel(G_CANCELLABLE(request_cancellable));
  }

  static gboolean OnTimeout(gpointer self) {
    auto* request = static_cast<Request*>(self);
    // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared to keep the destructor
    // from removing it again.
    request->timer = 0;
    request->timed_out = true;
    // This only cancels; the Request still ends through OnSent, so it must stay alive until that
    // callback has come.
    g_cancellable_cancel(request->cancellable);
    return G_SOURCE_REMOVE;
  }

  static void OnSent(GObject* source, GAsyncResult* result, gpointer self) {
    auto* request = static_cast<Request*>(self);
    GError* error = nullptr;
    const SoupCalls* soup = Soup(nullptr);
    SoupMessage* message = soup->session_get_async_result_message(AsSession(source), result);
    // The body is never needed: dropping the stream drops the connection's rest.
    if (GInputStream* body = soup->session_send_finish(AsSession(source), result, &error)) {
      g_object_unref(body);
    }
    if (error) {
      request->OnFailed(error);
      g_error_free(error);
    } else {
      request->OnAnswer(message);
    }
  }

  void OnFailed(const GError* error) {
    // Both a timeout and a cancelled check arrive as a cancelled request, so the flag set by
    // OnTimeout is what tells them apart.
    if (timed_out) {
      gchar* seconds = g_strdup_printf("%g", run->options.timeout_ms / 1000.0);
      std::string detail = platform::Compose(_("超时 (%1 秒)"), {seconds});
      g_free(seconds);
      Finish(Outcome(LinkState::kUnreachable, 0, detail));
    } else if (run->cancelled()) {
      Finish(Outcome(LinkState::kNotChecked, 0, _("已取消")));
    } else {
      Finish(Outcome(LinkState::kUnreachable, 0, ErrorDetail(error)));
    }
  }

  void OnAnswer(SoupMessage* message) {
    const SoupCalls* soup = Soup(nullptr);
    const unsigned status = soup->message_get_status(message);
    if (g_strcmp0(method, "HEAD") == 0 &&
        (status == SOUP_STATUS_METHOD_NOT_ALLOWED || status == SOUP_STATUS_NOT_IMPLEMENTED)) {
      method = "GET";
      Send();
      return;
    }
    const char* location =
        soup->message_headers_get_one(soup->message_get_response_headers(message), "Location");
    if (SOUP_STATUS_IS_REDIRECTION(status) && location) {
      Redirect(status, location);
      return;
    }
    Finish(FinalOutcome(status, moved_to));
  }

  void Redirect(unsigned status, const char* location) {
    // With max_redirects 10, the eleventh redirect is refused.
    if (++hops > run->options.max_redirects) {
      Finish(Outcome(LinkState::kUnreachable, status, _("重定向太多")));
      return;
    }
    GUri* target = ParseWebAddress(location, uri);
    if (!target) {
      Finish(Outcome(LinkState::kUnreachable, status, _("重定向到无效的地址")));
      return;
    }
    // The old address is the base for resolving `location`, so it is released only after the
    // target has been parsed.
    g_uri_unref(uri);
    uri = target;
    const bool permanent =
        status == SOUP_STATUS_MOVED_PERMANENTLY || status == SOUP_STATUS_PERMANENT_REDIRECT;
    // Once a temporary redirect is met, moved_to is frozen. A 301 to B and then a 302 to C leaves
    // B as the new address; a 302 first leaves moved_to empty, and a good answer then counts as
    // ok.
    permanent_so_far = permanent_so_far && permanent;
    if (permanent_so_far) {
      gchar* text = g_uri_to_string(uri);
      moved_to = text;
      g_free(text);
    }
    Send();
  }

  // Ends the request: its result is kept, the next address starts.
  void Finish(LinkResult result) {
    // This Request may hold the last reference to the Run, and `delete this` drops it, so the Run
    // and the index are copied out first. No member may be used after the delete.
    std::shared_ptr<Run> keep = run;
    const size_t at = index;
    delete this;
    keep->active--;
    // Completing before pumping reports the last address before the finished call.
    keep->Complete(at, std::move(result));
    keep->Pump();
  }

  std::shared_ptr<Run> run;
  const size_t index;
  GUri* uri;
  GCancellable* cancellable;
  gulong cancel_handler = 0;
  guint timer = 0;
  bool timed_out = false;
  const char* method = "HEAD";
  unsigned hops = 0;
  bool permanent_so_far = true;
  std::string moved_to;
};

// Fills the free slots, then decides whether the check is over. With 8 addresses and 6 slots, the
// first call launches 0 to 5, and each request that ends lets one more start. The local reference
// keeps the Run alive if a handler called from here replaces it.
void LinkChecker::Run::Pump() {
  std::shared_ptr<Run> self = shared_from_this();
  while (!cancelled() && active < options.parallel && next < addresses.size()) Launch(next++);
  // A cancelled check still waits for its active requests to come back, and `finished` lets the
  // end be reported just once. An empty list passes this test on the first Pump and finishes
  // uncancelled.
  if (finished || active > 0 || (!cancelled() && done < addresses.size())) return;
  finished = true;
  if (owner && owner->run_.get() == this) owner->ReportFinished(cancelled());
}

void LinkChecker::Run::Launch(size_t index) {
  GUri* uri = ParseWebAddress(addresses[index].c_str(), nullptr);
  if (!uri) {
    Complete(index, Outcome(LinkState::kNotChecked, 0, _("不是网页地址")));
    return;
  }
  if (!session) {
    g_uri_unref(uri);
    std::string why;
    Soup(&why);
    Complete(index, Outcome(LinkState::kNotChecked, 0, why));
    return;
  }
  active++;
  (new Request(shared_from_this(), index, uri))->Send();
}

void LinkChecker::Run::Complete(size_t index, LinkResult result) {
  results[index] = std::move(result);
  // A request stopped by cancelling keeps its result but is neither counted as done nor reported
  // as progress.
  if (results[index].state == LinkState::kNotChecked && cancelled()) return;
  done++;
  if (owner && owner->run_.get() == this) owner->Report(index, done, addresses.size());
}

LinkChecker::LinkChecker() : LinkChecker(Options{}) {}

LinkChecker::LinkChecker(Options options) : options_(options) {
  if (options_.parallel == 0) options_.parallel = 1;
  // One connection per request, so none waits for another to the same host
  // (and its time never runs while it waits).
  if (const SoupCalls* soup = Soup(nullptr)) {
    session_ = soup->session_new_with_options(
        "max-conns", static_cast<int>(options_.parallel), "max-conns-per-host",
        static_cast<int>(options_.parallel), "user-agent",
        "Mozilla/5.0 (X11; Linux x86_64) Vextramo", nullptr);
  }
}

LinkChecker::~LinkChecker() {
  if (run_) {
    run_->owner = nullptr;
    g_cancellable_cancel(run_->cancellable);
  }
  if (session_) g_object_unref(session_);
}

void LinkChecker::Start(std::vector<std::string> addresses, GCancellable* cancellable) {
  if (run_) {
    run_->owner = nullptr;
    g_cancellable_cancel(run_->cancellable);
  }
  run_ = std::make_shared<Run>(this, std::move(addresses), cancellable);
  // The first requests go out from the main loop, so no handler is called
  // before Start returns.
  auto* pending = new std::weak_ptr<Run>(run_);
  // The idle source holds a weak reference, so it does not keep an abandoned Run alive; the Run's
  // destructor removes the source if it has not fired.
  run_->pump_source = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        if (std::shared_ptr<Run> run = static_cast<std::weak_ptr<Run>*>(data)->lock()) {
          // Cleared first, because this source is about to remove itself and the Run's destructor
          // must not remove it again.
          run->pump_source = 0;
          run->Pump();
        }
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<std::weak_ptr<Run>*>(data); });
}

void LinkChecker::Cancel() {
  // If the caller passed a cancellable to Start, this cancels that same object, so anything else
  // sharing it is stopped too.
  if (run_) g_cancellable_cancel(run_->cancellable);
}

bool LinkChecker::running() const { return run_ && !run_->finished; }

const std::vector<LinkResult>& LinkChecker::results() const {
  // Stands in before the first Start. Afterwards the reference points into the current Run, so it
  // should not be kept across another Start.
  static const std::vector<LinkResult> kNone;
  return run_ ? run_->results : kNone;
}

void LinkChecker::Report(size_t index, size_t done, size_t total) {
  if (on_progress_) on_progress_(index, run_->results[index], done, total);
}

void LinkChecker::ReportFinished(bool cancelled) {
  if (on_finished_) on_finished_(cancelled);
}

}  // namespace interop
