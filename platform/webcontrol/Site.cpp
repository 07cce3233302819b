/*
 * Reduces an address to the key its pages are grouped or given permissions under. SiteOf parses it
 * and looks the host up in libsoup's public suffix list; PermissionSiteOf falls back to the scheme
 * when that yields nothing.
 */
#include "platform/webcontrol/Site.h"

#include <glib.h>
#include <libsoup/soup.h>

namespace platform {

std::string SiteOf(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return "";
  std::string site;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  if (scheme && host && *host &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
    gchar* lower = g_ascii_strdown(host, -1);
    std::string name = lower;
    g_free(lower);
    while (!name.empty() && name.back() == '.') name.pop_back();  // "example.com." is example.com
    GError* error = nullptr;
    const char* base = soup_tld_get_base_domain(name.c_str(), &error);
    // The lookup fails for IP addresses and bare names, and the host then stands for itself.
    site = base && !error ? base : name;
    if (error) g_error_free(error);
  }
  g_uri_unref(parsed);
  return site;
}

std::string PermissionSiteOf(const std::string& uri) {
  std::string site = SiteOf(uri);
  if (!site.empty()) return site;
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  if (!scheme) return "";
  gchar* lower = g_ascii_strdown(scheme, -1);
  // "about:blank" has no site, so it gives "about:".
  site = std::string(lower) + ":";
  g_free(lower);
  g_free(scheme);
  return site;
}

}  // namespace platform
