// The ten coarse colour categories that name a colour missing from the name table.
#pragma once

#include <string>

#include "colour/hsv.h"

namespace tw {

// 0 "Black", 1 "White", 2 "Grey", 3 "Red", 4 "Orange", 5 "Yellow", 6 "Green", 7 "Aqua",
// 8 "Blue", 9 "Purple".
inline constexpr int kCategoryCount = 10;
const std::u16string& CategoryName(int category);

// The category of an HSV triple (H 0..359, S and V 0..99). The thresholds are set on a half-
// degree hue and 0..255 saturation and value, so the triple is rescaled to those first.
int HueCategory(THSV hsv);

}  // namespace tw
