#include "colour/hsv.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// 0..255 to 0..99, rounded; no channel lands exactly halfway, so the rounding rule for
// halves never shows.
std::int32_t ScaleTo99(std::uint8_t channel) {
  return static_cast<std::int32_t>(std::lround(channel / 255.0 * 99.0));
}

}  // namespace

THSV ConvertRGBToHSV(TRGB color) {
  const std::int32_t r = ScaleTo99(color.r);
  const std::int32_t g = ScaleTo99(color.g);
  const std::int32_t b = ScaleTo99(color.b);
  const std::int32_t max = std::max({r, g, b});
  const std::int32_t min = std::min({r, g, b});
  const std::int32_t diff = max - min;

  THSV hsv;
  hsv.V = max;
  hsv.S = max == 0 ? 0 : diff * 99 / max;
  if (hsv.S == 0) return hsv;  // greys, black and white have hue 0

  // C++ integer division truncates toward zero, as the hue formula requires.
  if (r == max)
    hsv.H = (g - b) * 60 / diff;
  else if (g == max)
    hsv.H = (b - r) * 60 / diff + 120;
  else
    hsv.H = (r - g) * 60 / diff + 240;
  if (hsv.H < 0) hsv.H += 360;
  return hsv;
}

}  // namespace tw
