/*
 * Answers the web tests' requests in process, on the main loop that also drives the browser.
 * Requests arrive in one handler that counts the path and picks a reply by exact path or prefix;
 * many pages report what happened by changing their title, which a test can wait for. Most replies
 * are complete when the handler returns. Others are paused and kept in a list until a timer or the
 * destructor releases them, and the "finished" signal takes them off it. A separate function runs
 * openssl to make the certificate for an HTTPS server.
 */
#include "tests/web/TestServer.h"

#include <algorithm>
#include <cstring>

namespace webtest {
namespace {

// Nothing is escaped: the body may carry markup and script, and a title must be plain text.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

// A link covering the top of the page, for pointer tests.
std::string BigLink(const std::string& href, const std::string& extra = "") {
  // `extra` lands directly after the closing quote of href, so it must begin with a space.
  return "<a id=\"link\" href=\"" + href + "\"" + extra +
         " style=\"display:block;width:100%;height:300px;background:#ccf\">link</a>";
}

// libsoup copies the body, so callers may pass temporaries. The length is explicit, so zero bytes
// in the data survive.
void Respond(SoupServerMessage* message, guint status, const char* type, const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

// A 16 by 16 PNG of one colour.
std::string IconBytes() {
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
      "\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00\x90\x91\x68"
      "\x36\x00\x00\x00\x16\x49\x44\x41\x54\x78\xda\x63\x30\x4e\x3b\x43"
      "\x12\x62\x18\xd5\x30\xaa\x61\xf8\x6a\x00\x00\x32\x0e\x65\x10\x99"
      "\xe2\xc2\x00\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  // The explicit length keeps the zero bytes inside the image; the minus 1 drops the literal's own
  // terminator.
  return std::string(kPng, sizeof kPng - 1);
}

}  // namespace

// The script replaces the paragraph, so the live document differs from the served text and a test
// can tell which one it was given. The header's extern declaration gives this const array external
// linkage.
const char kSourcePage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Source</title></head>"
    "<body><p id=\"p\">served 源码</p>"
    "<script>document.getElementById('p').textContent = 'changed';</script></body></html>";

// Gives the same 65553 bytes on each call, so a test can compare a finished download. The i / 251
// term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1) &
// 0xff = 1.
std::string DownloadBytes() {
  std::string bytes(64 * 1024 + 17, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

TestServer::TestServer(GTlsCertificate* certificate) {
  if (certificate) {
    server_ = soup_server_new("tls-certificate", certificate, nullptr);
  } else {
    server_ = soup_server_new(nullptr, nullptr);
  }
  // A null path makes this the handler for all paths. It keeps `this` as its data, so the object
  // must stay at one address.
  soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  GError* error = nullptr;
  unsigned options = SOUP_SERVER_LISTEN_IPV4_ONLY;
  if (certificate) options |= SOUP_SERVER_LISTEN_HTTPS;
  // Port 0 lets the system choose a free port, so servers can run side by side.
  if (!soup_server_listen_local(server_, 0, static_cast<SoupServerListenOptions>(options),
                                &error)) {
    // g_error aborts the process, so the code below can rely on a listening server.
    g_error("test server: %s", error->message);
  }
  GSList* uris = soup_server_get_uris(server_);
  gchar* text = g_uri_to_string(static_cast<GUri*>(uris->data));
  // Trailing slashes are then trimmed because callers' paths begin with one; otherwise
  // Url("/find") would hold "//find".
  base_ = text;
  g_free(text);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  // The same server under the loopback name: another site to the engine.
  other_site_ = base_;
  other_site_.replace(other_site_.find("127.0.0.1"), 9, "localhost");
}

TestServer::~TestServer() {
  // Timers go first, as their callbacks use this object. Removing one also frees its Later.
  for (guint timer : timers_) g_source_remove(timer);
  // Walks a copy, since a message that finishes is erased from held_ by OnFinished.
  for (SoupServerMessage* message : std::vector<SoupServerMessage*>(held_)) {
    Release(message, Page("released", ""));
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

// Looks up without inserting, so an unrequested path gives 0. Queries are not part of the key:
// /popup?1 counts as /popup.
int TestServer::Hits(const std::string& path) const {
  auto found = hits_.find(path);
  return found == hits_.end() ? 0 : found->second;
}

// Runs however the exchange ended, also when the client gave up. held_ owns no reference, so the
// pointer must leave the list here.
void TestServer::OnFinished(SoupServerMessage* message, gpointer self) {
  auto* server = static_cast<TestServer*>(self);
  auto found = std::find(server->held_.begin(), server->held_.end(), message);
  if (found != server->held_.end()) server->held_.erase(found);
}

void TestServer::Hold(SoupServerMessage* message) {
  held_.push_back(message);
  g_signal_connect(message, "finished", G_CALLBACK(OnFinished), this);
  // Without the pause libsoup would send the reply as soon as the handler returned.
  soup_server_message_pause(message);
}

void TestServer::Release(SoupServerMessage* message, const std::string& body) {
  // The message may have ended while its timer was pending. The pointer is only compared until it
  // is found in the list, so a stale one is never used.
  if (std::find(held_.begin(), held_.end(), message) == held_.end()) return;
  Respond(message, 200, "text/html", body);
  // The reply must be in place before sending resumes. The message stays in held_, and in held(),
  // until "finished" arrives.
  soup_server_message_unpause(message);
}

void TestServer::Handle(SoupServer*, SoupServerMessage* message, const char* c_path, GHashTable*,
                        gpointer self) {
  auto* server = static_cast<TestServer*>(self);
  std::string path = c_path;
  // Counted before the path is examined, so 404s and refused logins count too.
  ++server->hits_[path];
  SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
  SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  auto starts = [&](const char* prefix) { return path.rfind(prefix, 0) == 0; };

  if (starts("/title/")) {
    std::string name = path.substr(7);
    Respond(message, 200, "text/html",
            Page(name, "<p>" + name + "</p>" + BigLink("/title/Linked")));
  } else if (path == "/iconed") {
    // A page with an icon of its own, for the icons the engine keeps.
    Respond(message, 200, "text/html",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Iconed</title>"
            "<link rel=\"icon\" href=\"/icon.png\"></head><body>iconed</body></html>");
  } else if (path == "/icon.png") {
    Respond(message, 200, "image/png", IconBytes());
  } else if (path == "/keeps-esc") {
    // A page that takes Esc for itself, as a page's own dialog would.
    Respond(message, 200, "text/html",
            Page("Keeps", "<script>document.addEventListener('keydown', e => {"
                          " if (e.key === 'Escape') { e.preventDefault(); document.title = 'Kept'; }"
                          "});</script>"));
  } else if (path == "/frames") {
    Respond(
        message, 200, "text/html",
        Page("Frames", "<iframe src=\"/frame/one\"></iframe><iframe src=\"/frame/two\"></iframe>"));
  } else if (path == "/frame/one" || path == "/frame/three") {
    Respond(message, 200, "text/html", Page(path.substr(7), "<p>frame</p>"));
  } else if (path == "/frame/two") {
    // Navigates itself once loaded.
    Respond(message, 200, "text/html",
            Page("two",
                 "<script>addEventListener('load', () => setTimeout(() => "
                 "{ location.href = '/frame/three'; }, 0));</script>"));
  } else if (path == "/opener") {
    // The title becomes "opened:true" or "opened:false", by whether window.open returned a window.
    Respond(message, 200, "text/html",
            Page("opener",
                 "<script>addEventListener('load', () => { const w = window.open('/popup');"
                 " document.title = 'opened:' + (w !== null); });</script>"));
  } else if (starts("/popups/")) {
    // Opens windows as it loads, without a click; says how many it got.
    std::string n = path.substr(8);
    // The number goes into the script as the loop bound: /popups/3 tries three windows, and if one
    // is refused the title reads "opened:2".
    Respond(
        message, 200, "text/html",
        Page("popups",
             "<script>addEventListener('load', () => { let k = 0; for (let i = 0; i < " + n +
                 "; ++i) if (window.open('/popup?' + i)) ++k; document.title = 'opened:' + k; });"
                 "</script>"));
  } else if (path == "/click-opener") {
    // A button over the top of the page that opens a window when clicked.
    Respond(message, 200, "text/html",
            Page("click-opener",
                 "<button style=\"display:block;width:100%;height:300px\" "
                 "onclick=\"window.open('/popup')\">open</button>"));
  } else if (path == "/click-opens-five") {
    // The same button, opening five windows with one click.
    Respond(message, 200, "text/html",
            Page("click-opens-five",
                 "<button style=\"display:block;width:100%;height:300px\" "
                 "onclick=\"for (let i = 0; i < 5; ++i) window.open('/popup?' + i)\">open</button>"));
  } else if (starts("/spin/")) {
    // Keeps its web process busy for the milliseconds given, soon after its
    // title says "spinning" (a title set inside the busy loop would never
    // reach the browser); the title says "done" when it is over.
    Respond(message, 200, "text/html",
            Page("spin",
                 "<div style=\"height:300px\">spin</div><script>addEventListener('load', () => "
                 "setTimeout(() => { document.title = 'spinning'; setTimeout(() => { const end = "
                 "Date.now() + " +
                     path.substr(6) +
                     "; while (Date.now() < end) {} document.title = 'done'; }, 300); }, 50));"
                     "</script>"));
  } else if (path == "/opener-close") {
    Respond(message, 200, "text/html",
            Page("opener",
                 "<script>addEventListener('load', () => { window.open('/close'); });</script>"));
  } else if (path == "/popup") {
    Respond(message, 200, "text/html",
            Page("popup",
                 "<script>document.title = 'popup opener:' + (window.opener !== null);"
                 "</script>"));
  } else if (path == "/blank-link") {
    Respond(message, 200, "text/html", Page("blank-link", BigLink("/popup", " target=\"_blank\"")));
  } else if (path == "/close") {
    Respond(message, 200, "text/html",
            Page("close", "<script>addEventListener('load', () => window.close());</script>"));
  } else if (path == "/slow") {
    // No timer here: the reply waits until the destructor releases it or the client goes away.
    server->Hold(message);
  } else if (path == "/delayed" || path == "/delayed.png") {
    // Answered after a while, the page and then its image, so the load
    // progresses in steps.
    server->Hold(message);
    // The image gets an empty body, which is enough to end its load. Its request comes only after
    // the page arrives, so the two waits of 300 ms follow each other.
    std::string body = path == "/delayed" ? Page("Delayed", "<img src=\"/delayed.png\">") : "";
    struct Later {
      TestServer* server;
      SoupServerMessage* message;
      std::string body;
    };
    // The timeout source owns this and deletes it through its destroy function, whether the timer
    // fires or is removed early.
    auto* later = new Later{server, message, body};
    guint timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 300,
        [](gpointer p) -> gboolean {
          auto* l = static_cast<Later*>(p);
          // The callback forgets its own id first, because the source ends on return and the
          // destructor must not remove it again.
          auto& timers = l->server->timers_;
          timers.erase(
              std::remove(timers.begin(), timers.end(), g_source_get_id(g_main_current_source())),
              timers.end());
          l->server->Release(l->message, l->body);
          return G_SOURCE_REMOVE;
        },
        later, [](gpointer p) { delete static_cast<Later*>(p); });
    // Soon enough, as the callback cannot run before control returns to the main loop.
    server->timers_.push_back(timer);
  } else if (starts("/setcookie/")) {
    // /setcookie/NAME/VALUE
    std::string rest = path.substr(11);
    // Only the first slash splits: /setcookie/a/b/c gives a=b/c.
    size_t slash = rest.find('/');
    std::string cookie =
        rest.substr(0, slash) + "=" + rest.substr(slash + 1) + "; Max-Age=3600; Path=/";
    soup_message_headers_append(response, "Set-Cookie", cookie.c_str());
    Respond(message, 200, "text/html", Page("cookie set", ""));
  } else if (path == "/echocookie") {
    // Null when the request carries no cookie; the title is then just "cookie:".
    const char* cookie = soup_message_headers_get_one(request, "Cookie");
    Respond(message, 200, "text/html", Page(std::string("cookie:") + (cookie ? cookie : ""), ""));
  } else if (path == "/download/data.bin") {
    soup_message_headers_append(response, "Content-Disposition",
                                "attachment; filename=\"data.bin\"");
    Respond(message, 200, "application/octet-stream", DownloadBytes());
  } else if (path == "/download/slow.bin") {
    // The first part, then nothing until the server goes away: a chunked
    // body is only over once completed.
    soup_server_message_set_status(message, 200, nullptr);
    // Chunked encoding lets the headers go out without a total length, so the client cannot tell
    // how much is still to come.
    soup_message_headers_set_encoding(response, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(response, "application/octet-stream", nullptr);
    soup_message_headers_append(response, "Content-Disposition",
                                "attachment; filename=\"slow.bin\"");
    std::string part = DownloadBytes().substr(0, 4096);
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                             part.data(), part.size());
  } else if (path == "/unsupported") {
    // No Content-Disposition here, so the content type alone decides what the browser does.
    Respond(message, 200, "application/x-vextramo-test", DownloadBytes());
  } else if (path == "/alert") {
    // alert blocks the script, so the title changes only once the dialog is dismissed.
    Respond(message, 200, "text/html",
            Page("alert",
                 "<script>addEventListener('load', () => { alert('Hello from the page');"
                 " document.title = 'after alert'; });</script>"));
  } else if (path == "/find") {
    // "apple" matches three times ignoring case and once with case.
    Respond(message, 200, "text/html", Page("Find", "<p>Apple apple APPLE pear</p>"));
  } else if (path == "/source") {
    Respond(message, 200, "text/html", kSourcePage);
  } else if (path == "/auth") {
    gchar* expected = g_base64_encode(reinterpret_cast<const guchar*>("user:secret"), 11);
    const char* given = soup_message_headers_get_one(request, "Authorization");
    // A first request normally has no Authorization header and gets the 401, whose challenge makes
    // the browser ask for a login and try again.
    bool ok = given && std::string(given) == std::string("Basic ") + expected;
    g_free(expected);
    if (ok) {
      Respond(message, 200, "text/html", Page("Authorized", ""));
    } else {
      soup_message_headers_append(response, "WWW-Authenticate", "Basic realm=\"vextramo test\"");
      Respond(message, 401, "text/html", Page("Unauthorized", ""));
    }
  } else {
    Respond(message, 404, "text/html", Page("Not found", ""));
  }
}

// Blocks until openssl exits. The caller owns the returned certificate and must pass a non-null
// `why`, which is written only on failure.
GTlsCertificate* MakeSelfSignedCertificate(const std::string& dir, std::string* why) {
  gchar* openssl = g_find_program_in_path("openssl");
  if (!openssl) {
    *why = "openssl is not installed";
    return nullptr;
  }
  std::string key = dir + "/key.pem", cert = dir + "/cert.pem";
  // The array borrows its strings, so key, cert and openssl must outlive the spawn. The key is
  // left unencrypted so that it loads without a passphrase, and the address is named as an IP
  // subject so that it matches the server's URL.
  const gchar* argv[] = {openssl,
                         "req",
                         "-x509",
                         "-newkey",
                         "ec",
                         "-pkeyopt",
                         "ec_paramgen_curve:prime256v1",
                         "-nodes",
                         "-keyout",
                         key.c_str(),
                         "-out",
                         cert.c_str(),
                         "-days",
                         "2",
                         "-subj",
                         "/CN=127.0.0.1",
                         "-addext",
                         "subjectAltName=IP:127.0.0.1",
                         nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  // g_spawn_sync succeeds once the program has run, so the exit status is checked separately. If
  // only that check fails, `error` is still null and the message comes from openssl's stderr.
  bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                          nullptr, nullptr, nullptr, &err, &status, &error) &&
             g_spawn_check_wait_status(status, nullptr);
  g_free(openssl);
  if (!ran) {
    *why = std::string("openssl failed: ") + (error ? error->message : err ? err : "");
    if (error) g_error_free(error);
    g_free(err);
    return nullptr;
  }
  g_free(err);
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
  if (!certificate) {
    *why = error->message;
    g_error_free(error);
  }
  // Null if the files could not be loaded, with the reason already in `why`.
  return certificate;
}

}  // namespace webtest
