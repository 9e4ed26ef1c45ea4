// CIE Lab pixels (L 0..255 for 0..100, a and b signed bytes) to sRGB under a D65 white.
#pragma once

#include <cstdint>

#include "imageio/bitmap.h"

namespace tw {

// L in the lowest byte, a in the next, b in the third.
TRGB CIELabToRGB(uint32_t pixel);

}  // namespace tw
