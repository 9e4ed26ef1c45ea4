// Horizontal differencing (TIFF Predictor 2): every sample was stored as the difference to the
// same sample of the pixel before it; this adds the differences back, row by row.
#pragma once

#include <cstdint>

#include "formats/tiff/tiff_vars.h"

namespace tw {

// Undoes horizontal differencing on one decoded row of `width` pixels, when the image uses
// Predictor 2 with LZW or Deflate data. perPlane: the row holds one sample plane. Samples of 8
// and 16 bits are undone for any number of samples per pixel; 16-bit samples are added in the
// byte order the row has (bigEndianWords), modulo 65536. Other sample sizes are left as they
// are. rowLength bounds every access.
void UndoPredictor(const TTIFFVars& vars, uint8_t* row, int64_t rowLength, int width, bool perPlane,
                   bool bigEndianWords);

}  // namespace tw
