// The zoom of pages, kept per site: the steps the zoom keys move through
// (as the big browsers have them, 25 % to 500 %), the site an address
// belongs to (its host: every page and port of a host share one level),
// and the levels kept in the history database. Levels are fractions, 1.0
// being the actual size; a site at 1.0 keeps no row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryDatabase.h"

namespace history {

// 0.25, 0.33, 0.5 ... 4.0, 5.0.
const std::vector<double>& ZoomSteps();
// The next step above (direction > 0) or below a level; a level between
// steps goes to the nearest step that way, and the ends stay where they are.
double NextZoomStep(double level, int direction);
// The level as the status bar shows it: "150%".
std::string ZoomText(double level);
// The site of an address: its host in lower case for web and ftp pages,
// "file:" for local files; "" for addresses of no site (about:, data:).
std::string ZoomSite(std::string_view address);

class SiteZoom {
 public:
  explicit SiteZoom(HistoryDatabase& db) : db_(db) {}
  // The site's level; 1.0 when none is kept or the site is "".
  double Level(std::string_view site);
  // Keeps the level (1.0 forgets it). Returns whether it was stored.
  bool SetLevel(std::string_view site, double level);

 private:
  HistoryDatabase& db_;
};

}  // namespace history
