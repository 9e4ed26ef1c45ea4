/*
 * Sorts an HSV colour into one of ten named categories, testing darkness first, then near-white,
 * then dull grey, and finally hue bands.
 */
#include "colour/hue_category.h"

#include <array>
#include <stdexcept>

namespace tw {

const std::u16string& CategoryName(int category) {
  static const std::array<std::u16string, kCategoryCount> kNames = {
      u"Black",  u"White", u"Grey", u"Red",  u"Orange",
      u"Yellow", u"Green", u"Aqua", u"Blue", u"Purple"};
  if (category < 0 || category >= kCategoryCount)
    throw std::out_of_range("CategoryName: no such category");
  return kNames[static_cast<std::size_t>(category)];
}

int HueCategory(THSV hsv) {
  // H 200, S 50, V 50 gives h 100, s 128 and v 128, which passes the black, white and grey tests
  // and lands in Aqua.
  const int h = hsv.H / 2;
  const int s = hsv.S * 255 / 99;
  const int v = hsv.V * 255 / 99;
  if (v < 75) return 0;
  if (v > 190 && s < 27) return 1;
  if (s < 53 && v < 185) return 2;
  if (h < 7) return 3;
  if (h < 25) return 4;
  if (h < 34) return 5;
  if (h < 73) return 6;
  if (h < 102) return 7;
  if (h < 140) return 8;
  if (h < 170) return 9;
  // Half-degree hues 170..179, that is 340..359 degrees, wrap back to red.
  return 3;
}

}  // namespace tw
