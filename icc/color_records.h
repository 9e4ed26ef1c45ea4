// The 16-bit colour records that row transforms work on: four words per pixel, filled from
// and written back to the row forms of the readers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colourspace/convert_color.h"
#include "icc/lcms_engine.h"

namespace tw {

using TColorRecord = std::array<uint16_t, 4>;

// Bytes one pixel of `form` takes in a row.
int BytesPerPixel(TImgColorSpace form);

// The lcms2 pixel type that reads and writes records of `form`, or 0 when the form has none.
cmsUInt32Number RecordFormat(TImgColorSpace form);

// The colour engine's colour space that rows of `form` belong to; cmsSigYCbCrData stands for
// any three-channel space.
cmsColorSpaceSignature RecordColorSpace(TImgColorSpace form);

// Turns `width` pixels of a row into records (words scaled by 257 from bytes, CMYK inverted
// back to ink amounts, Lab offset to centre a and b).
std::vector<TColorRecord> PackRecords(TImgColorSpace form, const uint8_t* row, int width);

// Writes records back as a row: csBGR takes the high bytes of red, green and blue in the
// order b, g, r; csCMYK the high bytes of the inks, stored as 255 minus the ink. Other forms
// write nothing and answer false.
bool UnpackRecords(TImgColorSpace form, const std::vector<TColorRecord>& records, uint8_t* row);

}  // namespace tw
