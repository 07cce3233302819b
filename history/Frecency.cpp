/*
 * Handles scores as base-2 logarithms, on a scale where one kHalfLife of time equals 1.
 */
#include "history/Frecency.h"

#include <algorithm>
#include <cmath>

namespace history {

double VisitKey(int64_t when) { return static_cast<double>(when) / kHalfLife; }

double AddKeys(double a, double b) {
  const double high = std::max(a, b), low = std::min(a, b);
  // Taking out the larger key keeps the power at 1 or below: keys 5 and 5 give 5 + log2(2) = 6.
  return high + std::log2(1.0 + std::exp2(low - high));
}

double ScoreAt(double key, int64_t now) { return std::exp2(key - VisitKey(now)); }

}  // namespace history
