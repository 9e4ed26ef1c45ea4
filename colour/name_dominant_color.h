// Naming the dominant colour: the exact name from the colour name table, or an approximate
// name marked with a trailing "~".
#pragma once

#include <string>

#include "colour/color_names.h"
#include "colour/hsv.h"
#include "imageio/bitmap.h"

namespace tw {

enum class TNameMode {
  nmHueCategory,   // fallback: one of the ten hue categories
  nmAllColors,     // fallback: nearest of every table row
  nmFirstSixteen,  // fallback: nearest of the first sixteen rows
};

inline constexpr int kFirstSixteenRows = 16;

// mostColor is "#RRGGBB" or empty; its six digits are looked up without regard to case.
std::u16string NameDominantColor(const TColorNames& names, const std::u16string& mostColor,
                                 TRGB rgb, THSV hsv, TNameMode mode);
// The same over the process-wide table.
std::u16string NameDominantColor(const std::u16string& mostColor, TRGB rgb, THSV hsv,
                                 TNameMode mode);

}  // namespace tw
