// JPEG-compressed TIFF strips and tiles (Compression 7): each is a JPEG stream, possibly
// abbreviated, whose tables may be shared through the JPEGTables tag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"

namespace tw {

// Decodes the JPEG stream data[0..dataLength) of one strip or tile (rows x width pixels) and
// copies it into bitmap at startRow and byteOffset. The JPEG reader works on vars.RefParams;
// the size, resolution and image count it would overwrite are put back afterwards. A stream
// that fails sets progress's abort flag and is not copied.
void AssembleJpegStrip(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                       int rows, int width, const uint8_t* data, size_t dataLength,
                       int64_t byteOffset);

}  // namespace tw
