// Hue, saturation and value of a colour in small integers, as the colour fields show them:
// H 0..359 degrees, S and V 0..99.
#pragma once

#include <cstdint>

#include "imageio/bitmap.h"

namespace tw {

struct THSV {
  std::int32_t H = 0;
  std::int32_t S = 0;
  std::int32_t V = 0;
  friend bool operator==(const THSV&, const THSV&) = default;
};

// Channels are scaled to 0..99 (rounded) first; hue uses truncating integer division.
THSV ConvertRGBToHSV(TRGB color);

}  // namespace tw
