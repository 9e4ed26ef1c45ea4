// Old-style JPEG in TIFF (Compression 6, or a JPEGInterchangeFormat tag): the JPEG data is
// found through the interchange-format tags and the strips. EXIF thumbnails are read here.
#pragma once

#include <cstdint>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/img_stream.h"
#include "imageio/progress.h"

namespace tw {

// Whether the image is read as old-style JPEG (rather than by its strips or tiles).
bool TIFFTakesOldJpegPath(const TTIFFVars& vars);

// Decodes the image into bitmap: strip by strip (each with the shared header in front) when
// the image has strip byte counts, otherwise as the single JPEG stream that starts at the
// interchange format (or the first strip). A failed stream sets progress's abort flag.
void ReadOldJPEG(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                 TProgressRec& progress);

// The length of the JPEG stream starting at the stream's position, found by walking its
// markers up to the end of image (or the end of the stream); the position is restored.
int64_t MeasureJpegStream(TImgStream& stream);

}  // namespace tw
