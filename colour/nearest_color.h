// Nearest-colour search over rows of the colour name table.
#pragma once

#include "colour/color_names.h"
#include "imageio/bitmap.h"

namespace tw {

// The row among 0 .. rowCount - 1 of names whose code is nearest to color by squared
// Euclidean distance in RGB; the lowest row wins a tie. Rows whose code is not six
// hexadecimal digits take no part. -1 when no row qualifies.
int NearestColorRow(const TColorNames& names, int rowCount, TRGB color);

// Reads "RRGGBB" (either case) into a colour; false for anything else.
bool ParseColorCode(std::u16string_view code, TRGB& color);

}  // namespace tw
