// How one TIFF image is laid out in memory: the bitmap's pixel format for its samples, the
// bytes of one decoded row, and where strips and tiles land in the bitmap's rows.
#pragma once

#include <cstdint>

#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"

namespace tw {

// The pixel format the image is decoded into. Without nativePixelFormat only pf1g (bilevel
// images) and pf24RGB (everything else) result.
TImgPixelFormat ChooseTIFFPixelFormat(const TTIFFVars& vars, bool nativePixelFormat);

// Bytes of one decoded row of `width` pixels as the file holds it (rows are padded to whole
// bytes): all samples of a pixel for PlanarConfiguration 1, one sample plane for 2.
// YCbCr with 2 x 1 subsampling holds groups of Y0 Y1 Cb Cr for every two pixels.
int64_t TIFFRowBytes(const TTIFFVars& vars, int width);

// Samples in one decoded row once samples of fewer than 8 bits are spread to a byte each.
int64_t TIFFRowSamples(const TTIFFVars& vars, int width);

// The byte offset in a bitmap row of pixel column x, or -1 for a pixel format that tiles
// cannot be placed in (and for pf1g columns that do not start a whole byte).
int64_t TIFFTileByteOffset(TImgPixelFormat format, int x);

// The pixel column a byte offset of a bitmap row stands for.
int TIFFColumnOfByteOffset(TImgPixelFormat format, int64_t byteOffset);

}  // namespace tw
