/*
 * Reads the bytes of a view's main resource along with its address, MIME type and charset, and
 * converts such bytes to UTF-8. Fetch fills in the description at once, then passes a
 * heap-allocated Request through a C callback to OnData, which adds the bytes and calls `done`.
 * The answer comes from the main loop and is dropped if `guard` has expired by then.
 */
#include "platform/webcontrol/MainResource.h"

#include <libsoup/soup.h>

namespace platform {
namespace {

struct Request {
  std::weak_ptr<void> guard;
  std::function<void(const MainResource::Data&)> done;
  MainResource::Data data;
};

void OnData(GObject* source, GAsyncResult* result, gpointer user_data) {
  // Takes back the ownership that Fetch released, so the request is freed on each way out, the
  // expired guard included.
  std::unique_ptr<Request> request(static_cast<Request*>(user_data));
  gsize length = 0;
  GError* error = nullptr;
  guchar* bytes =
      webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, &error);
  // When the read fails, `done` is still called and gets the address, type and charset that Fetch
  // collected.
  if (bytes) {
    request->data.ok = true;
    request->data.bytes.assign(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
  }
  if (error) g_error_free(error);
  if (request->guard.expired()) return;
  request->done(request->data);
}

}  // namespace

void MainResource::Fetch(WebKitWebView* view, std::weak_ptr<void> guard,
                         std::function<void(const Data&)> done) {
  auto request = std::make_unique<Request>();
  request->guard = std::move(guard);
  request->done = std::move(done);
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  if (!resource) {
    // Answer on the loop all the same, as the caller expects.
    Request* r = request.release();
    g_idle_add_once(
        [](gpointer p) {
          std::unique_ptr<Request> req(static_cast<Request*>(p));
          if (!req->guard.expired()) req->done(req->data);
        },
        r);
    return;
  }
  Data& data = request->data;
  if (const gchar* uri = webkit_web_resource_get_uri(resource)) data.uri = uri;
  if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
    if (const gchar* mime = webkit_uri_response_get_mime_type(response)) data.mime = mime;
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
      GHashTable* params = nullptr;
      if (soup_message_headers_get_content_type(headers, &params) && params) {
        if (auto* charset = static_cast<const char*>(g_hash_table_lookup(params, "charset"))) {
          data.charset = charset;
        }
      }
      // The table belongs to the caller of the libsoup function; the charset was copied out of it
      // above.
      if (params) g_hash_table_destroy(params);
    }
  }
  // OnData owns the request from here on, so `data` has to be complete before this call and must
  // not be touched after it.
  webkit_web_resource_get_data(resource, nullptr, OnData, request.release());
}

// A declared charset other than UTF-8 is tried first, then the bytes as UTF-8, and GB18030 only
// when no charset was declared. The bytes C4 E3 with an empty charset are not valid UTF-8 and so
// are read as GB18030, giving 你; declared as "utf-8", they skip both conversions and are repaired
// at the end.
std::string MainResource::ToUtf8(const std::string& bytes, const std::string& charset) {
  auto convert = [&](const char* from, std::string* out) {
    gsize written = 0;
    gchar* text = g_convert(bytes.data(), bytes.size(), "UTF-8", from, nullptr, &written, nullptr);
    if (!text) return false;
    // Assigned with its length, as the converted text may contain zero bytes.
    out->assign(text, written);
    g_free(text);
    return true;
  };
  std::string out;
  if (!charset.empty() && g_ascii_strcasecmp(charset.c_str(), "utf-8") != 0 &&
      convert(charset.c_str(), &out)) {
    return out;
  }
  if (g_utf8_validate(bytes.data(), bytes.size(), nullptr)) return bytes;
  if (charset.empty() && convert("GB18030", &out)) return out;
  // The last resort replaces invalid bytes with U+FFFD, so the caller gets valid UTF-8 even when
  // the declared charset is wrong or unknown to the converter.
  gchar* valid = g_utf8_make_valid(bytes.data(), bytes.size());
  out = valid;
  g_free(valid);
  return out;
}

}  // namespace platform
