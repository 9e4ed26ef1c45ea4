/*
 * Tests NameDominantColor, which turns a dominant colour's hex code, RGB and HSV into a display
 * name. An exact case-insensitive code match in the name table wins in every mode. Otherwise the
 * name of the nearest row, or in hue-category mode the category's name, is given with a trailing
 * tilde marking it as approximate. HueCategory, CategoryName and NearestColorRow on a small table
 * built in the test are also checked.
 */
#include "colour/name_dominant_color.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/hue_category.h"
#include "colour/nearest_color.h"

namespace tw {
namespace {

TRGB Rgb(int r, int g, int b) {
  return TRGB{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

// The table's names have no leading #, yet exact lookups still succeed with one, so the code is
// built the way a caller passes it: # and upper-case hex for red, green and blue.
std::u16string CodeOf(TRGB c) {
  static const char16_t* kHex = u"0123456789ABCDEF";
  std::u16string text = u"#";
  for (const uint8_t byte : {c.r, c.g, c.b}) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::u16string Name(TRGB rgb, TNameMode mode) {
  return NameDominantColor(CodeOf(rgb), rgb, ConvertRGBToHSV(rgb), mode);
}

constexpr TNameMode kAllModes[] = {TNameMode::nmHueCategory, TNameMode::nmAllColors,
                                   TNameMode::nmFirstSixteen};

// An exact match overrides the mode, so nmFirstSixteen still names MediumSlateBlue, which sits at
// row 106.
TEST(NameDominantColor, ExactCodesGiveTheFirstRowsNameInEveryMode) {
  struct TCase {
    TRGB rgb;
    const char16_t* name;
  };
  const TCase cases[] = {{Rgb(0, 255, 255), u"Aqua (Cyan)"},
                         {Rgb(255, 0, 0), u"Red"},
                         {Rgb(255, 0, 255), u"Fuchsia (Magenta)"},
                         {Rgb(0, 255, 0), u"Lime (Lightgreen)"},
                         {Rgb(255, 165, 0), u"Orange"},
                         {Rgb(123, 104, 238), u"MediumSlateBlue"}};
  for (const TCase& c : cases)
    for (const TNameMode mode : kAllModes) EXPECT_EQ(Name(c.rgb, mode), c.name);
}

TEST(NameDominantColor, ExactLookupIgnoresCaseOfTheCode) {
  const TRGB rgb = Rgb(0x7B, 0x68, 0xEE);
  EXPECT_EQ(NameDominantColor(u"#7b68ee", rgb, ConvertRGBToHSV(rgb), TNameMode::nmHueCategory),
            u"MediumSlateBlue");
}

TEST(NameDominantColor, NearestNamesAreMarked) {
  struct TCase {
    TRGB rgb;
    TNameMode mode;
    const char16_t* name;
  };
  // Each colour is one step off a table code, so every result is a nearest match and carries the
  // tilde.
  const TCase cases[] = {
      {Rgb(0xFE, 0, 0), TNameMode::nmFirstSixteen, u"Red~"},
      {Rgb(0, 0, 0xFE), TNameMode::nmAllColors, u"Blue~"},
      {Rgb(1, 1, 1), TNameMode::nmFirstSixteen, u"Black~"},
      // Only the first sixteen rows: DarkOrange is not a candidate, Red wins over Yellow.
      {Rgb(0xFF, 0x8D, 0), TNameMode::nmAllColors, u"DarkOrange~"},
      {Rgb(0xFF, 0x7F, 0), TNameMode::nmFirstSixteen, u"Red~"},
      // 00FFFF occurs in rows 0, 88 and 89: the lowest row wins the tie.
      {Rgb(0, 0xFE, 0xFF), TNameMode::nmAllColors, u"Aqua (Cyan)~"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Name(c.rgb, c.mode), c.name) << static_cast<int>(c.mode);
}

TEST(NameDominantColor, NoColourComputedFallsBackToBlack) {
  for (const TNameMode mode : kAllModes)
    EXPECT_EQ(NameDominantColor(u"", TRGB{}, THSV{}, mode), u"Black~");
}

TEST(NameDominantColor, HueCategoriesCoverEveryName) {
  struct TCase {
    TRGB rgb;
    const char16_t* name;
  };
  // With no exact code, this mode names the hue category and not the nearest row: 0,0,129 is one
  // step from Navy yet comes out Blue~.
  const TCase cases[] = {
      {Rgb(250, 250, 250), u"White~"}, {Rgb(0, 0, 129), u"Blue~"},
      {Rgb(20, 30, 40), u"Black~"},    {Rgb(140, 130, 120), u"Grey~"},
      {Rgb(200, 10, 20), u"Red~"},     {Rgb(200, 100, 10), u"Orange~"},
      {Rgb(200, 190, 10), u"Yellow~"}, {Rgb(10, 200, 20), u"Green~"},
      {Rgb(10, 200, 190), u"Aqua~"},   {Rgb(150, 10, 200), u"Purple~"},
      {Rgb(220, 10, 40), u"Red~"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Name(c.rgb, TNameMode::nmHueCategory), c.name);
}

TEST(HueCategory, AppliesThresholdsToTheRescaledTriple) {
  struct TCase {
    THSV hsv;
    int category;
  };
  // Saturation and value are multiplied by 255/99 and truncated, and hue is halved: V 29 gives 74
  // and Black (0), while V 30 gives 77 and lets the hue decide, where H 13 halves to 6 and stays
  // Red (3).
  const TCase cases[] = {
      {{0, 99, 29}, 0},   // v = 74
      {{0, 99, 30}, 3},   // v = 77
      {{0, 10, 75}, 1},   // v = 193, s = 25
      {{0, 10, 74}, 3},   // v = 190: neither above 190 nor below 185, so the hue decides
      {{0, 20, 71}, 2},   // v = 182, s = 51
      {{13, 99, 99}, 3},  // h = 6
      {{14, 99, 99}, 4},  // h = 7
      {{339, 99, 99}, 9}, {{340, 99, 99}, 3},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HueCategory(c.hsv), c.category) << c.hsv.H << " " << c.hsv.S << " " << c.hsv.V;
  // 0,0,128 is named exactly (Navy), but its category is Blue.
  EXPECT_EQ(HueCategory(ConvertRGBToHSV(Rgb(0, 0, 128))), 8);
  EXPECT_EQ(CategoryName(2), u"Grey");
}

TEST(NearestColorRow, SkipsRowsThatAreNotColourCodesAndMayFindNone) {
  const std::string text = "zzzzzz=Bad\n0000FF=Blue\n";
  const TColorNames names(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  // Row 0's name is not a hex code and is skipped, so with two rows the nearest is row 1, and with
  // one row there is no candidate at all.
  EXPECT_EQ(NearestColorRow(names, 2, Rgb(0, 0, 0)), 1);
  EXPECT_EQ(NearestColorRow(names, 1, Rgb(0, 0, 0)), -1);
  // This overload takes the table explicitly; #010101 has no exact row, so the only valid row,
  // Blue, is the nearest and gets the tilde.
  EXPECT_EQ(NameDominantColor(names, u"#010101", Rgb(1, 1, 1), THSV{}, TNameMode::nmFirstSixteen),
            u"Blue~");
}

}  // namespace
}  // namespace tw
