// TICCInfo: everything the plugin reports for one file, as computed once and then cached.
#pragma once

#include <cstdint>
#include <string>

#include "colour/hsv.h"
#include "imageio/bitmap.h"
#include "imageio/failure.h"

namespace tw {

struct TICCInfo {
  bool HaveICC = false;
  std::u16string Description;
  std::u16string Copyright;
  int32_t Width = 0;
  int32_t Height = 0;
  // Empty until the dominant colour is known, then "#RRGGBB" (upper-case hexadecimal);
  // while it is empty RGB, HSV and MostColorPercent are zero.
  std::u16string MostColor;
  TRGB RGB;
  THSV HSV;
  double MostColorPercent = 0;
  std::u16string InteropIndex;
  // The picture was decoded and gave no colour (unsupported or damaged pixels, more memory
  // than a decode may have): the colour fields stay empty for this file until it changes.
  bool ColorFailed = false;
  // Why, while ColorFailed is set.
  TFailureStatus ColorFailure;

  // Whether a colour request needs no decode: the colour is known or known not to exist.
  bool ColorSettled() const { return !MostColor.empty() || ColorFailed; }
};

}  // namespace tw
