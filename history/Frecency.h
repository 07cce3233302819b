// Frecency: how often a page was visited, each visit weighted by how recent
// it is. A visit counts 1 at the moment it happens and half as much every
// kHalfLife later, so a page's score is its visit count decayed by age.
//
// Since every visit decays at the same rate, the order of two pages never
// changes while time passes. The history keeps one number per page, its key:
// the base-2 logarithm of the page's score as it stood at time 0. Sorting by
// the key sorts by frecency at any moment, so the database can keep an index
// on it, and a new visit updates the key without reading the older visits.
#pragma once

#include <cstdint>

namespace history {

// Seconds after which a visit counts half.
constexpr double kHalfLife = 30.0 * 24 * 3600;

// The key of a page with one visit at `when` (seconds since the epoch).
double VisitKey(int64_t when);
// The key of two scores added: log2(2^a + 2^b), without overflow.
double AddKeys(double a, double b);
// The score at `now` of a page whose key is `key`: its visits, each
// weighted by its age.
double ScoreAt(double key, int64_t now);

}  // namespace history
