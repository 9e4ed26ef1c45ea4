/*
 * Turns one full-range YCbCr pixel into a TRGB with fixed coefficients and chroma offset by 128.
 */
#include "colourspace/ycbcr_to_rgb.h"

#include <algorithm>

namespace tw {
namespace {

uint8_t TruncateToByte(double v) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

TRGB YCbCrToRGB(uint8_t y, uint8_t cb, uint8_t cr) {
  const double dcb = cb - 128.0;
  const double dcr = cr - 128.0;
  // For example, y 100 with cr 255 gives r 278.05, which is clamped to 255.
  const double r = y + 1.402 * dcr;
  const double g = y - 0.34414 * dcb - 0.71414 * dcr;
  const double b = y + 1.772 * dcb;
  return TRGB{TruncateToByte(b), TruncateToByte(g), TruncateToByte(r)};
}

}  // namespace tw
