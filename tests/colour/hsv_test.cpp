/*
 * Tests ConvertRGBToHSV, which gives hue in degrees from 0 to 359 and saturation and value on a 0
 * to 99 scale, against worked triples and across whole colour ramps.
 */
#include "colour/hsv.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct THsvCase {
  int r, g, b;
  THSV expected;
};

TEST(ConvertRGBToHSV, MatchesTheIntegerScales) {
  // The top of the scale is 99, not 100: white has V 99 and 128 grey has V 50. Red with a little
  // blue wraps to hue 358 instead of going negative.
  const THsvCase cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {255, 255, 255, {0, 0, 99}},
      {128, 128, 128, {0, 0, 50}},
      {255, 0, 0, {0, 99, 99}},
      {0, 255, 0, {120, 99, 99}},
      {0, 0, 255, {240, 99, 99}},
      {255, 255, 0, {60, 99, 99}},
      {255, 128, 0, {30, 99, 99}},
      {255, 0, 10, {358, 99, 99}},
      {10, 20, 30, {210, 66, 12}},
      {5, 128, 255, {211, 97, 99}},
      // Shared maximum: red is tested before green, green before blue.
      {255, 255, 128, {60, 49, 99}},
      {0, 255, 255, {180, 99, 99}},
      {255, 0, 255, {300, 99, 99}},
  };
  for (const THsvCase& c : cases) {
    // TRGB holds blue first, so the case's r, g and b are given in reverse order.
    const TRGB rgb{static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.r)};
    EXPECT_EQ(ConvertRGBToHSV(rgb), c.expected) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(ConvertRGBToHSV, StaysInRangeForEveryGreyAndPrimaryRamp) {
  for (int v = 0; v < 256; ++v) {
    const auto x = static_cast<uint8_t>(v);
    // Each ramp sweeps one channel from 0 to 255 while the others stay at 0 or 255, covering greys
    // and the hue wrap near red.
    for (const TRGB rgb : {TRGB{x, x, x}, TRGB{x, 0, 255}, TRGB{0, x, 255}, TRGB{255, 0, x}}) {
      const THSV hsv = ConvertRGBToHSV(rgb);
      EXPECT_GE(hsv.H, 0);
      EXPECT_LE(hsv.H, 359);
      EXPECT_GE(hsv.S, 0);
      EXPECT_LE(hsv.S, 99);
      EXPECT_GE(hsv.V, 0);
      EXPECT_LE(hsv.V, 99);
    }
  }
}

}  // namespace
}  // namespace tw
