// Progress of the TIFF pixel loops: a counter in the progress record and a report to the
// event handler whenever the whole percentage changes.
#pragma once

#include <cmath>
#include <cstdint>

#include "imageio/progress.h"

namespace tw {

// Counts one more unit (a row, a strip or a tile) worth `per` percent each and reports the
// percentage when its whole part changed.
inline void StepTIFFProgress(TProgressRec& progress, double per) {
  const auto before = static_cast<int64_t>(std::trunc(static_cast<double>(progress.val) * per));
  ++progress.val;
  const auto after = static_cast<int64_t>(std::trunc(static_cast<double>(progress.val) * per));
  if (progress.fOnProgress && after != before) progress.Report(static_cast<int>(after));
}

}  // namespace tw
