/*
 * Steps a zoom level along a fixed ladder and keeps one level per site in the table site_zoom.
 * ZoomSite makes the key that Level and SetLevel take; an empty key stands for no site, which
 * reads as 1.0 and is not stored.
 */
#include "history/SiteZoom.h"

#include <glib.h>

#include <cmath>

namespace history {
namespace {

// Two levels this close are the same step (0.33 stands for a third).
constexpr double kSame = 0.005;

}  // namespace

const std::vector<double>& ZoomSteps() {
  static const std::vector<double> steps = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                            1.25, 1.5,  1.75, 2.0, 2.5,  3.0, 4.0, 5.0};
  return steps;
}

double NextZoomStep(double level, int direction) {
  const std::vector<double>& steps = ZoomSteps();
  if (direction > 0) {
    for (double s : steps) {
      if (s > level + kSame) return s;
    }
    return steps.back();
  }
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    // From a third the limit is about 0.328, so 0.33 is passed over and 0.25 comes next; without
    // the margin this step would hardly change the zoom.
    if (*s < level - kSame) return *s;
  }
  return steps.front();
}

std::string ZoomText(double level) { return std::to_string(std::lround(level * 100)) + "%"; }

std::string ZoomSite(std::string_view address) {
  g_autoptr(GUri) uri = g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  const std::string scheme = g_uri_get_scheme(uri);
  if (scheme == "file") return "file:";
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return {};
  const char* host = g_uri_get_host(uri);
  if (!host || !*host) return {};
  g_autofree gchar* lower = g_ascii_strdown(host, -1);
  return lower;
}

double SiteZoom::Level(std::string_view site) {
  if (site.empty()) return 1.0;
  HistoryDatabase::Statement s(db_, "SELECT level FROM site_zoom WHERE host = ?");
  s.Bind(1, site);
  return s.Row() ? s.Real(0) : 1.0;
}

bool SiteZoom::SetLevel(std::string_view site, double level) {
  if (site.empty()) return false;
  // 1.0 is kept as the absence of a row, which Level reads back as its default; 1.004 also counts
  // as 1.0 here.
  if (std::abs(level - 1.0) < kSame) {
    HistoryDatabase::Statement s(db_, "DELETE FROM site_zoom WHERE host = ?");
    s.Bind(1, site);
    return s.Done();
  }
  // One row per host: a second level for the same host replaces the first.
  HistoryDatabase::Statement s(
      db_, "INSERT INTO site_zoom(host, level) VALUES (?, ?) "
           "ON CONFLICT(host) DO UPDATE SET level = excluded.level");
  s.Bind(1, site).Bind(2, level);
  return s.Done();
}

}  // namespace history
