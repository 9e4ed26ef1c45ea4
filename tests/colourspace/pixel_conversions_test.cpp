// The per-pixel converters: CMYK by formula, CIE Lab and YCbCr to RGB.
#include <gtest/gtest.h>

#include <cstdint>

#include "colourspace/cielab_to_rgb.h"
#include "colourspace/cmyk_to_rgb.h"
#include "colourspace/ycbcr_to_rgb.h"
#include "rgb_printer.h"
#include "settings_guard.h"

namespace tw {
namespace {

struct TRGBCase {
  uint8_t in[4];
  uint8_t r, g, b;
};

TRGB Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return TRGB{b, g, r};
}

uint32_t Pack(const uint8_t (&in)[4]) {
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

TEST(CMYKToRGB, FormulaWhenTheProfileIsOff) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = false;
  // Stored bytes are 255 minus the ink: 255 everywhere is bare paper.
  const TRGBCase cases[] = {{{255, 255, 255, 255}, 255, 255, 255},
                            {{0, 0, 0, 0}, 0, 0, 0},
                            {{255, 0, 255, 255}, 255, 0, 255},
                            {{200, 100, 50, 128}, 100, 50, 25},
                            {{1, 254, 128, 254}, 0, 253, 127}};
  for (const TRGBCase& c : cases) {
    EXPECT_EQ(CMYKToRGB(Pack(c.in)), Rgb(c.r, c.g, c.b))
        << int{c.in[0]} << "," << int{c.in[1]} << "," << int{c.in[2]} << "," << int{c.in[3]};
    // The row converter gives the same pixels.
    uint8_t bgr[3];
    CMYKRowToBGR(c.in, bgr, 1);
    EXPECT_EQ((TRGB{bgr[0], bgr[1], bgr[2]}), Rgb(c.r, c.g, c.b));
  }
}

TEST(CIELabToRGB, KnownColours) {
  const TRGBCase cases[] = {{{255, 0, 0}, 255, 255, 255},
                            {{0, 0, 0}, 0, 0, 0},
                            {{128, 0, 0}, 119, 119, 119},
                            {{255, 127, 127}, 255, 70, 0},
                            // a and b are signed: 0x80 is -128, the green and blue ends
                            {{128, 0x80, 0}, 0, 155, 117},
                            {{128, 0, 0x80}, 0, 139, 255}};
  for (const TRGBCase& c : cases)
    EXPECT_EQ(CIELabToRGB(Pack(c.in)), Rgb(c.r, c.g, c.b))
        << int{c.in[0]} << "," << int{static_cast<int8_t>(c.in[1])} << ","
        << int{static_cast<int8_t>(c.in[2])};
}

TEST(YCbCrToRGB, TruncatesAndClamps) {
  const TRGBCase cases[] = {{{255, 128, 128}, 255, 255, 255},
                            {{100, 128, 130}, 102, 98, 100},   // rounding would give 103, 99
                            {{0, 128, 127}, 0, 0, 0},          // negative red clamped
                            {{255, 255, 255}, 255, 120, 255},  // overshoot clamped
                            {{76, 85, 255}, 254, 0, 0}};
  for (const TRGBCase& c : cases)
    EXPECT_EQ(YCbCrToRGB(c.in[0], c.in[1], c.in[2]), Rgb(c.r, c.g, c.b))
        << int{c.in[0]} << "," << int{c.in[1]} << "," << int{c.in[2]};
}

}  // namespace
}  // namespace tw
