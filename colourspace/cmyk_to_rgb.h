// CMYK pixels to RGB: through the built-in CMYK profile by default, by formula otherwise.
// CMYK bytes are stored inverted: 255 is no ink, 0 is full ink.
#pragma once

#include <cstdint>

#include "imageio/bitmap.h"

namespace tw {

// One pixel: C in the lowest byte, then M, Y, and K in the highest.
TRGB CMYKToRGB(uint32_t pixel);

// `count` pixels of four bytes (C, M, Y, K) into `count` pixels of three bytes (b, g, r),
// translated through the profile in one call for the whole row.
void CMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count);

// The arithmetic conversion used when the profile is off or unusable.
TRGB CMYKToRGBByFormula(uint8_t c, uint8_t m, uint8_t y, uint8_t k);

}  // namespace tw
