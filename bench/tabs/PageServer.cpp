/*
 * Serves small generated HTML pages over HTTP from inside the benchmark process, on one or more
 * loopback addresses. The constructor opens one listener per site and records its base address;
 * Url picks a base by page number, and Handle answers the requests that arrive. Requests are
 * answered only while the main loop runs, so the caller must pump it to get a page.
 */
#include "bench/tabs/PageServer.h"

#include <string>

namespace tabbench {

namespace {

// The address this server listens on for `host`, without the slash.
std::string BaseFor(SoupServer* server, const std::string& host) {
  std::string found;
  GSList* uris = soup_server_get_uris(server);
  for (GSList* u = uris; u; u = u->next) {
    auto* uri = static_cast<GUri*>(u->data);
    // Each listener has a URI of its own, and the host tells them apart; with no match the result
    // is empty.
    if (host != g_uri_get_host(uri)) continue;
    gchar* text = g_uri_to_string(uri);
    found = text;
    g_free(text);
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  while (!found.empty() && found.back() == '/') found.pop_back();
  return found;
}

}  // namespace

PageServer::PageServer(int sites) {
  server_ = soup_server_new(nullptr, nullptr);
  // The null path sends every request to Handle, with `this` as its user data, so the object must
  // outlive the server's handling.
  soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    g_error("page server: %s", error->message);
  }
  bases_.push_back(BaseFor(server_, "127.0.0.1"));
  for (int k = 1; k < sites; ++k) {
    std::string host =
        "127.1." + std::to_string((k - 1) / 250) + "." + std::to_string((k - 1) % 250 + 1);
    GSocketAddress* address = g_inet_socket_address_new_from_string(host.c_str(), 0);
    if (!soup_server_listen(server_, address, static_cast<SoupServerListenOptions>(0), &error)) {
      g_error("page server on %s: %s", host.c_str(), error->message);
    }
    g_object_unref(address);
    bases_.push_back(BaseFor(server_, host));
  }
}

PageServer::~PageServer() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

std::string PageServer::Url(int n) const {
  // With three sites, page 5 comes from bases_[2], as 5 % 3 = 2.
  return bases_[static_cast<size_t>(n) % bases_.size()] + "/tab/" + std::to_string(n);
}

void PageServer::Handle(SoupServer*, SoupServerMessage* message, const char* c_path, GHashTable*,
                        gpointer self) {
  auto* server = static_cast<PageServer*>(self);
  // Counted before the path is checked, so a 404 counts too.
  ++server->requests_;
  std::string path = c_path;
  if (path.rfind("/tab/", 0) != 0) {
    soup_server_message_set_status(message, 404, nullptr);
    static const char kMissing[] = "<!DOCTYPE html><title>Not found</title>";
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kMissing,
                                     sizeof kMissing - 1);
    return;
  }
  std::string n = path.substr(5);
  // A little text and a little style, different on every page.
  std::string body =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tab " + n +
      "</title><style>body{font-family:sans-serif;margin:2em}h1{color:#246}</style></head><body>"
      "<h1>Tab " +
      n + "</h1><p>This is page " + n +
      " of the tab benchmark: a short paragraph, a list and a link.</p>"
      "<ul><li>one</li><li>two</li><li>three</li></ul><a href=\"/tab/" +
      n +
      "\">again</a>"
      "</body></html>";
  soup_server_message_set_status(message, 200, nullptr);
  // `body` dies when this function returns, so the response takes a copy.
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                   body.size());
}

}  // namespace tabbench
