// The sample layouts a TIFF row can come in, and the writers that put one decoded row of each
// layout into a bitmap row (and the alpha mask), converting colours on the way.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/mask.h"

namespace tw {

// Input forms by photometric interpretation (P), samples per pixel (S) and bits (B); the first
// that matches a strip handles all of it.
enum class TTIFFRowForm {
  Jpeg,         // Compression 7: a JPEG stream per strip or tile
  Rgb8,         // P 2, S 3 or 4, B 8
  RgbExtra8,    // P 2, S 5+, extra samples, B 8
  Rgb16,        // P 2, S 3, B 16
  Rgba16,       // P 2, S 4, B 16
  Rgb555,       // P 2, S 1, B 16
  Palette1,     // P 3, B 1
  Palette,      // P 3, B 8 or less (S 2, B 8: index and alpha)
  Gray,         // P 0/1, S 1, B 8, 4, 2, 7
  GrayExtra8,   // P 0/1, S 2+, B 8
  Gray16,       // P 0/1, S 1, B 16
  Gray12,       // P 0/1, S 1, B 12
  Bilevel,      // P 0/1, S 1, B 1
  Cmyk8,        // P 5, S 4, B 8
  CmykExtra8,   // P 5, S 5+, B 8
  Cmyk16,       // P 5, S 4, B 16
  CieLab8,      // P 8, S 3, B 8
  YCbCr2x1,     // P 6, S 3, B 8, subsampling 2 x 1
  Unsupported,  // nothing is written
};

TTIFFRowForm SelectRowForm(const TTIFFVars& vars);

// Where one decoded row goes.
struct TRowTarget {
  uint8_t* pixels = nullptr;  // the bitmap row from the strip's or tile's byte offset
  int width = 0;              // pixels that fit from there
  TImgPixelFormat format = pfNull;
  TImgMask* mask = nullptr;  // nullptr when alpha is ignored
  int maskX = 0;             // mask position of the row's first pixel
  int maskY = 0;
};

// Work done on a decoded row before horizontal differencing is undone: 16-bit CMYK words are
// brought to host order. Returns whether the row's 16-bit words are then big-endian.
bool PrepareRowForPredictor(TTIFFRowForm form, const TTIFFVars& vars, uint8_t* row,
                            int64_t rowLength, int width);

// Writes one decoded row (rowLength valid bytes) of `form`. scratch is reused between rows.
void WriteRowForm(TTIFFRowForm form, const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                  const TRowTarget& target, std::vector<uint8_t>& scratch);

}  // namespace tw
