/*
 * Names a dominant colour by looking up its hex code in the table. When that fails, it falls back,
 * by mode, to a hue category or the nearest table row, and marks either result as approximate.
 */
#include "colour/name_dominant_color.h"

#include "colour/hue_category.h"
#include "colour/nearest_color.h"

namespace tw {
namespace {

constexpr char16_t kApproximateMark = u'~';

// The six digits after the leading hash sign; empty when there is no colour.
std::u16string_view ExactKey(const std::u16string& mostColor) {
  // substr(1) would throw on an empty string, so that case is answered first.
  if (mostColor.empty()) return {};
  return std::u16string_view(mostColor).substr(1, 6);
}

std::u16string NearestName(const TColorNames& names, int rowCount, TRGB rgb) {
  const int row = NearestColorRow(names, rowCount, rgb);
  // When no row qualifies, the result is an empty name rather than a bare mark.
  if (row < 0) return {};
  return names.Value(row) + kApproximateMark;
}

}  // namespace

std::u16string NameDominantColor(const TColorNames& names, const std::u16string& mostColor,
                                 TRGB rgb, THSV hsv, TNameMode mode) {
  const int exact = names.IndexOfName(ExactKey(mostColor));
  if (exact >= 0) return names.Value(exact);
  switch (mode) {
    case TNameMode::nmHueCategory:
      return CategoryName(HueCategory(hsv)) + kApproximateMark;
    case TNameMode::nmAllColors:
      return NearestName(names, names.Count(), rgb);
    case TNameMode::nmFirstSixteen:
      return NearestName(names, kFirstSixteenRows, rgb);
  }
  // This line is reached only for a mode value outside the three enumerators.
  return {};
}

std::u16string NameDominantColor(const std::u16string& mostColor, TRGB rgb, THSV hsv,
                                 TNameMode mode) {
  return NameDominantColor(ColorNames(), mostColor, rgb, hsv, mode);
}

}  // namespace tw
