// Turns the decoded rows of one strip or tile into bitmap rows: row decoding, horizontal
// differencing and the sample-layout writers, for chunky and for planar data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"

namespace tw {

// Most sample planes a planar strip is read with.
inline constexpr int kTIFFMaxPlanes = 10;

// Decodes `rows` rows of `width` pixels from data[0..dataLength) (the strip's or tile's bytes
// as read; modified in place) and writes them from bitmap row startRow on, from byteOffset of
// each row. A failing row sets progress's abort flag.
void AssembleRows(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                  int rows, int width, size_t dataLength, uint8_t* data, int64_t byteOffset);

// One data block per sample plane of a PlanarConfiguration 2 strip.
struct TPlanarStrip {
  std::array<uint8_t*, kTIFFMaxPlanes> datas{};  // unowned
  std::array<size_t, kTIFFMaxPlanes> sizes{};
  int planes = 0;
};

// Whether planar strips of this image have a writer (RGB and CMYK of 8 bits), and how many
// planes it reads.
int TIFFPlanesUsed(const TTIFFVars& vars);

// The same as AssembleRows for planar strips.
void AssemblePlanarRows(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                        int rows, int width, const TPlanarStrip& strip);

}  // namespace tw
