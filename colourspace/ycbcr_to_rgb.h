// Full-range YCbCr pixels (chroma centred on 128) to RGB.
#pragma once

#include <cstdint>

#include "imageio/bitmap.h"

namespace tw {

// Components are truncated toward zero, then clamped to 0..255.
TRGB YCbCrToRGB(uint8_t y, uint8_t cb, uint8_t cr);

}  // namespace tw
