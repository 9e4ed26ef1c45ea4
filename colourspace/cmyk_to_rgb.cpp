/*
 * Converts CMYK pixels and rows to b, g, r bytes. It goes through the shared profile when the
 * global setting allows it and the profile was built. Otherwise, or when a transform fails, it
 * uses the formula.
 */
#include "colourspace/cmyk_to_rgb.h"

#include "colourspace/cmyk_profile.h"
#include "imageio/global_settings.h"

namespace tw {
namespace {

bool ProfileInUse() {
  // The setting is checked first, so the profile is never built while the setting is off.
  return ImgGlobalSettings().UseCMYKProfile && InitCMYKProfile();
}

bool TransformThroughProfile(const uint8_t* source, uint8_t* dest, int count) {
  return SharedCMYKRowToBGR(source, dest, count);
}

void RowByFormula(const uint8_t* source, uint8_t* dest, int count) {
  for (int i = 0; i < count; ++i, source += 4, dest += 3) {
    const TRGB rgb = CMYKToRGBByFormula(source[0], source[1], source[2], source[3]);
    dest[0] = rgb.b;
    dest[1] = rgb.g;
    dest[2] = rgb.r;
  }
}

}  // namespace

// No ink (all 255) gives white. c = 0 with m = y = k = 255 gives red 0 and green and blue 255,
// which is cyan.
TRGB CMYKToRGBByFormula(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  // With inverted storage, C x K / 255 is the red left after cyan and black ink.
  return TRGB{static_cast<uint8_t>(y * k / 255), static_cast<uint8_t>(m * k / 255),
              static_cast<uint8_t>(c * k / 255)};
}

TRGB CMYKToRGB(uint32_t pixel) {
  // Unpacks the pixel into the same four bytes a one-pixel row would hold, so it can share the row
  // transform.
  const uint8_t cmyk[4] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 24)};
  uint8_t bgr[3];
  if (ProfileInUse() && TransformThroughProfile(cmyk, bgr, 1)) return TRGB{bgr[0], bgr[1], bgr[2]};
  return CMYKToRGBByFormula(cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
}

void CMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count) {
  if (count <= 0) return;
  if (ProfileInUse() && TransformThroughProfile(source, dest, count)) return;
  RowByFormula(source, dest, count);
}

}  // namespace tw
