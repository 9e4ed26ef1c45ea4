// Row colour conversions: the forms a reader's rows come in, and the row converter that
// turns them into blue-green-red rows.
#pragma once

#include <cstdint>

namespace tw {

class TIOParamsVals;

enum TImgColorSpace {
  csRGB,
  csBGR,
  csCMYK,
  csCMYK6,
  csCIELab,
  csGray8,
  csRGB48,
  csRGB48_SE,
  csYCBCR,
};

// Converts width pixels of `input` (in inputSpace) into `output` (in outputSpace).
// params is the reader's parameters record, or nullptr.
using TImgConvertColorFunction = void (*)(const uint8_t* input, TImgColorSpace inputSpace,
                                          uint8_t* output, TImgColorSpace outputSpace, int width,
                                          TIOParamsVals* params);

// The default row converter.
void DefConvertColor(const uint8_t* input, TImgColorSpace inputSpace, uint8_t* output,
                     TImgColorSpace outputSpace, int width, TIOParamsVals* params);

}  // namespace tw
